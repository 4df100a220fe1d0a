/*
 * Turns the enciphered front of a container into usable values. A reader passes the header through
 * DecipherHeaderArea, takes the fields out with ParseHeader, sizes the text with
 * EncipheredTextSize and gets the body key from DeriveBodyKey. Both directions run through
 * TransformHeaderArea, which keys a new cipher on each call, so no chain lasts from one call to
 * the next.
 */
#include "crypt/ContainerFormat.h"

#include "crypt/Rijndael.h"

namespace vl_container {

const uint8_t kHeaderKey[32] = {
    0x5e, 0xa1, 0xc0, 0x7d, 0x93, 0xf2, 0x48, 0x6b, 0x0d, 0x7e, 0x21, 0xa9, 0xc4, 0xb6, 0xf3, 0x58,
    0x0e, 0x9d, 0x72, 0xa1, 0xb4, 0xc6, 0x3f, 0x05, 0xd8, 0xe1, 0x9a, 0x7b, 0x2c, 0x40, 0xf6, 0xe3,
};

// DeriveBodyKey uses only the low byte of each entry.
const uint32_t kKeyMultipliers[32] = {
    0x28737FF7, 0xD86E9FF7, 0x4BE18E65, 0x8DC448CD,
    0x864FA583, 0x78E34493, 0x145B2CD1, 0xEB59A4C9,
    0x01D697CF, 0xE1F396EF, 0xD88E45FD, 0xAACEC485,
    0x7DC862DB, 0x6B0CB30B, 0xB877C5E9, 0x02BC2401,
    0x96D9D2A7, 0xAB5174E7, 0xD4F75895, 0x20C5FF3D,
    0x2E407333, 0x1F367883, 0x5B3B6A01, 0xEE985239,
    0x10FE907F, 0x8BDE19DF, 0xDAED262D, 0x2AA2D8F5,
    0xC7EF368B, 0x3C3474FB, 0xD31C7919, 0x50950F71,
};

namespace {

bool IsBlank(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int32_t ParseSmallField(const uint8_t* header, size_t offset, size_t width)
{
    // Fields of up to 5 characters always fit 32 bits.
    return int32_t(ParseDecimalField(header + offset, width));
}

bool TransformHeaderArea(uint8_t* data, size_t n, bool encipher)
{
    // The test against HeaderSize comes before the subtraction, which is unsigned and would wrap
    // for a smaller n. The upper limit keeps the casts to int32_t below exact.
    if (!data || n < HeaderSize || (n - HeaderSize) % TextBlockSize != 0 || n > 0x7fffffff)
        return false;
    static const uint8_t zeroChain[32] = {};
    CRijndael cipher;
    // Mode 1 is CBC. Because the chain starts from zero here, header and text have to arrive in
    // one buffer: text deciphered without the header before it would get a wrong first block.
    cipher.MakeKey(kHeaderKey, 32, zeroChain, 32, 32, 1, 2);
    return encipher ? cipher.Encrypt(data, data, int32_t(n)) : cipher.Decrypt(data, data, int32_t(n));
}

} // namespace

// A field holding a space and then 42x7 gives 42, and an all-blank field gives 0.
int64_t ParseDecimalField(const uint8_t* field, size_t width)
{
    size_t i = 0;
    // A zero byte ends the text as it would end a C string.
    while (i < width && field[i] != 0 && IsBlank(field[i]))
        ++i;
    bool negative = false;
    if (i < width && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    int64_t value = 0;
    // At most 18 digits are read, so the value never overflows.
    for (size_t digits = 0; i < width && field[i] >= '0' && field[i] <= '9' && digits < 18; ++i, ++digits)
        value = value * 10 + (field[i] - '0');
    return negative ? -value : value;
}

void ParseHeader(const uint8_t* plainHeader, HeaderFields* fields)
{
    // Values are stored without a range check, so callers must test them: this five-character
    // field can give anything from -9999 to 99999.
    fields->textLength = ParseDecimalField(plainHeader + FieldTextLengthOffset, FieldTextLengthWidth);
    fields->mode = ParseSmallField(plainHeader, FieldModeOffset, FieldModeWidth);
    fields->padding = ParseSmallField(plainHeader, FieldPaddingOffset, FieldPaddingWidth);
    fields->blockSize = ParseSmallField(plainHeader, FieldBlockSizeOffset, FieldBlockSizeWidth);
    for (int i = 0; i < KeyMaterialSize; ++i)
        fields->keyMaterial[i] = plainHeader[FieldKeyMaterialOffset + i];
    fields->keyLength = ParseSmallField(plainHeader, FieldKeyLengthOffset, FieldKeyLengthWidth);
    fields->cipherType = ParseSmallField(plainHeader, FieldCipherTypeOffset, FieldCipherTypeWidth);
    fields->payloadLength = ParseDecimalField(plainHeader + FieldPayloadLengthOffset, FieldPayloadLengthWidth);
}

void DeriveBodyKey(const uint8_t* keyMaterial, uint8_t* bodyKey)
{
    // The product is cut to 8 bits: multiplier byte 0xF7 times material byte 2 is 0x1EE, which
    // gives 0xEE.
    for (int i = 0; i < BodyKeySize; ++i)
        bodyKey[i] = uint8_t((kKeyMultipliers[i] & 0xff) * keyMaterial[i]);
}

int64_t EncipheredTextSize(int64_t textLength)
{
    if (textLength <= 0)
        return 0;
    // Integer division rounds up to whole blocks: 33 becomes 64 / 32 * 32 = 64, while 32 becomes
    // 63 / 32 * 32 = 32.
    return (textLength + TextBlockSize - 1) / TextBlockSize * TextBlockSize;
}

bool EncipherHeaderArea(uint8_t* data, size_t n)
{
    return TransformHeaderArea(data, n, true);
}

bool DecipherHeaderArea(uint8_t* data, size_t n)
{
    return TransformHeaderArea(data, n, false);
}

} // namespace vl_container
