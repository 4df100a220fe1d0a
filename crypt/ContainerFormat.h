#pragma once

#include <cstddef>
#include <cstdint>

// The layout shared by the ".vlw" photo containers and the ".vlh" page
// templates:
//
//   offset 0        64 bytes   header, enciphered under the header cipher
//   offset 64       T bytes    header text, T = 32 x ceil(L / 32), same
//                              cipher, its CBC chain continuing the header's
//   offset 64 + T   the rest   body: payload under the body cipher, whole
//                              body blocks, at least N bytes
//
// The header cipher is fixed: Rijndael, 32-byte key and block, CBC, zero
// initial chain. The plain header holds ASCII decimal fields read the way
// atoi reads them, and the raw key material of the body key.
namespace vl_container {

enum
{
    HeaderSize = 64,
    TextBlockSize = 32,
    KeyMaterialSize = 32,
    BodyKeySize = 32,
};

// Field positions in the plain header: offset and width.
enum
{
    FieldModeOffset = 2, FieldModeWidth = 1,
    FieldPaddingOffset = 3, FieldPaddingWidth = 1,
    FieldBlockSizeOffset = 4, FieldBlockSizeWidth = 2,
    FieldKeyMaterialOffset = 6,
    FieldKeyLengthOffset = 38, FieldKeyLengthWidth = 2,
    FieldCipherTypeOffset = 40, FieldCipherTypeWidth = 1,
    FieldTextLengthOffset = 41, FieldTextLengthWidth = 5,
    FieldPayloadLengthOffset = 51, FieldPayloadLengthWidth = 12,
};

// The header key every container is enciphered with.
extern const uint8_t kHeaderKey[32];

// Body key byte i = low byte of multiplier i x key material byte i. The
// multipliers are odd, so every body key has exactly one key material.
extern const uint32_t kKeyMultipliers[32];

struct HeaderFields
{
    int32_t mode;
    int32_t padding;
    int32_t blockSize;
    int32_t keyLength;
    int32_t cipherType;
    int64_t textLength;     // L; 0 or less: no header text
    int64_t payloadLength;  // N
    uint8_t keyMaterial[KeyMaterialSize];
};

// Reads width characters as atoi would: leading white space, one sign,
// then digits up to the first non-digit; no digits give 0.
int64_t ParseDecimalField(const uint8_t* field, size_t width);

// Takes the fields out of a deciphered 64-byte header.
void ParseHeader(const uint8_t* plainHeader, HeaderFields* fields);

// Derives the 32-byte body key from the key material.
void DeriveBodyKey(const uint8_t* keyMaterial, uint8_t* bodyKey);

// Bytes the enciphered header text occupies: 32 x ceil(L / 32), 0 for L <= 0.
int64_t EncipheredTextSize(int64_t textLength);

// Enciphers or deciphers, in place, the header and the header text that
// follows it as the one CBC stream they form. n must be 64 plus a multiple
// of 32. Returns false for any other n.
bool EncipherHeaderArea(uint8_t* data, size_t n);
bool DecipherHeaderArea(uint8_t* data, size_t n);

} // namespace vl_container
