/*
 * Builds an enciphered container in memory as a fixed-size header, the header text and the body,
 * and writes such bytes to disk. EncryptContainer enciphers header and text as one run with
 * EncipherHeaderArea, and the payload apart from them with the cipher that the settings select.
 * ResealContainer recovers settings and text from an existing container and hands them to
 * EncryptContainer with a new payload. The result is assembled in a local vector and swapped into
 * out as the last step, so a failure leaves out empty.
 */
#include "crypt/ContainerWriter.h"

#include "crypt/CipherFactory.h"
#include "crypt/ContainerFormat.h"

#include <cstdio>
#include <cstring>
#include <memory>

using namespace vl_container;

namespace {

// Writes value as width decimal digits, zero-filled. The caller has
// checked that it fits.
void PutField(uint8_t* header, size_t offset, size_t width, int64_t value)
{
    // Works from the last digit to the first: 42 in a width of 5 gives "00042". Higher digits that
    // do not fit would be dropped silently, hence the range checks in EncryptContainer.
    for (size_t i = width; i-- > 0;) {
        header[offset + i] = uint8_t('0' + value % 10);
        value /= 10;
    }
}

} // namespace

bool EncryptContainer(const ContainerSettings& settings, const uint8_t* payload, size_t payloadLength,
                      const char* headerText, size_t headerTextLength, std::vector<uint8_t>& out)
{
    out.clear();
    if ((!payload && payloadLength > 0) || (!headerText && headerTextLength > 0))
        return false;
    // The payload length must fit the int32_t that Encrypt takes, and the text length its five
    // decimal digits.
    if (payloadLength >= size_t(INT32_MAX) || headerTextLength > 99999)
        return false;
    const int32_t type = settings.cipherType;
    if (type < 1 || type > 9 || settings.mode < 0 || settings.mode > 9 || settings.padding < 0 ||
        settings.padding > 9 || settings.blockSize < 0 || settings.blockSize > 99 || settings.keyLength < 0 ||
        settings.keyLength > 99)
        return false;

    uint8_t bodyKey[BodyKeySize];
    DeriveBodyKey(settings.keyMaterial, bodyKey);
    // The checks above only make the numbers fit their digits; whether they form a usable cipher
    // is decided here.
    std::unique_ptr<CCipher> cipher(CreateCipher(type, bodyKey, BodyKeySize, settings.keyLength,
                                                 settings.blockSize, settings.mode, settings.padding));
    if (!cipher || !cipher->IsInitialised())
        return false;

    // Only the sizes the body cipher takes from the header are written;
    // the places the others ignore hold zeros.
    const bool blockSizeUsed = type == CipherRijndael || type == CipherXor256Block;
    const bool keyLengthUsed = type == CipherRijndael;

    const size_t textArea = size_t(EncipheredTextSize(int64_t(headerTextLength)));
    const size_t unit = cipher->GetBlockSize() > 0 ? size_t(cipher->GetBlockSize()) : 1;
    // Rounds up to whole blocks: 33 bytes with a unit of 16 give 48, and an empty payload gives no
    // body.
    const size_t bodyLength = (payloadLength + unit - 1) / unit * unit;
    // Rounding can pass the limit checked earlier: 2147483646 bytes become 2147483648 with a unit
    // of 16.
    if (bodyLength > size_t(INT32_MAX))
        return false;

    uint8_t header[HeaderSize];
    std::memset(header, ' ', sizeof(header));
    header[0] = 'V';
    header[1] = 'L';
    PutField(header, FieldModeOffset, FieldModeWidth, settings.mode);
    PutField(header, FieldPaddingOffset, FieldPaddingWidth, settings.padding);
    PutField(header, FieldBlockSizeOffset, FieldBlockSizeWidth, blockSizeUsed ? settings.blockSize : 0);
    std::memcpy(header + FieldKeyMaterialOffset, settings.keyMaterial, KeyMaterialSize);
    PutField(header, FieldKeyLengthOffset, FieldKeyLengthWidth, keyLengthUsed ? settings.keyLength : 0);
    PutField(header, FieldCipherTypeOffset, FieldCipherTypeWidth, type);
    PutField(header, FieldTextLengthOffset, FieldTextLengthWidth, int64_t(headerTextLength));
    PutField(header, FieldPayloadLengthOffset, FieldPayloadLengthWidth, int64_t(payloadLength));

    // Zero-filled, so the gap after the text and the unused end of the last body block need no
    // separate padding step.
    std::vector<uint8_t> file(HeaderSize + textArea + bodyLength, 0);
    std::memcpy(file.data(), header, sizeof(header));
    if (headerTextLength > 0)
        std::memcpy(file.data() + HeaderSize, headerText, headerTextLength);
    if (!EncipherHeaderArea(file.data(), HeaderSize + textArea))
        return false;

    uint8_t* body = file.data() + HeaderSize + textArea;
    if (payloadLength > 0)
        std::memcpy(body, payload, payloadLength);
    // Enciphers in place. The cipher was created in this call, so no earlier data has moved its
    // chain.
    if (bodyLength > 0 && !cipher->Encrypt(body, body, int32_t(bodyLength)))
        return false;

    out.swap(file);
    return true;
}

bool ResealContainer(const uint8_t* original, size_t originalSize, const uint8_t* payload, size_t payloadLength,
                     std::vector<uint8_t>& out)
{
    out.clear();
    if (!original || originalSize < HeaderSize)
        return false;
    uint8_t header[HeaderSize];
    // Deciphering works in place, so it is done on a copy and the caller's bytes stay as they
    // were.
    std::memcpy(header, original, sizeof(header));
    if (!DecipherHeaderArea(header, sizeof(header)))
        return false;
    HeaderFields fields;
    ParseHeader(header, &fields);
    ContainerSettings settings;
    settings.cipherType = fields.cipherType;
    settings.mode = fields.mode;
    settings.padding = fields.padding;
    settings.blockSize = fields.blockSize;
    settings.keyLength = fields.keyLength;
    static_assert(sizeof(settings.keyMaterial) == sizeof(fields.keyMaterial), "one key material size");
    std::memcpy(settings.keyMaterial, fields.keyMaterial, sizeof(settings.keyMaterial));

    // The header text, byte for byte: it continues the header's chain, so
    // the two are deciphered together.
    std::vector<uint8_t> area;
    size_t textLength = 0;
    if (fields.textLength > 0) {
        const int64_t textArea = EncipheredTextSize(fields.textLength);
        // originalSize is at least HeaderSize here, so the subtraction cannot wrap.
        if (textArea > int64_t(originalSize - HeaderSize))
            return false;
        // Starts again from the still enciphered original, not from the header already deciphered
        // above.
        area.assign(original, original + HeaderSize + size_t(textArea));
        if (!DecipherHeaderArea(area.data(), area.size()))
            return false;
        textLength = size_t(fields.textLength);
    }
    return EncryptContainer(settings, payload, payloadLength,
                            textLength ? reinterpret_cast<const char*>(area.data() + HeaderSize) : nullptr, textLength,
                            out);
}

bool WriteContainerBytes(const char* path, const std::vector<uint8_t>& bytes)
{
    if (!path)
        return false;
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts too, and the file is
    // closed even after a short write.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

bool WriteContainerFile(const char* path, const ContainerSettings& settings, const uint8_t* payload,
                        size_t payloadLength, const char* headerText, size_t headerTextLength)
{
    std::vector<uint8_t> bytes;
    return path && EncryptContainer(settings, payload, payloadLength, headerText, headerTextLength, bytes) &&
           WriteContainerBytes(path, bytes);
}
