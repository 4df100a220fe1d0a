/*
 * Holds the parameter checks, key expansion, signature hashing and length test that the ciphers
 * share. A MakeKey such as CBlowfish's runs the checks before ExpandKey and sets m_bInitialised
 * last, and until then AcceptsLength refuses every length.
 */
#include "crypt/Cipher.h"

#include "crypt/Sha256.h"

#include <cstring>

CCipher::CCipher(int32_t blockSize, int32_t keyLength)
    : m_bInitialised(false), m_nBlockSize(blockSize), m_nKeyLength(keyLength), m_nMode(0), m_nPadding(0)
{
}

CCipher::~CCipher()
{
}

bool CCipher::CheckCommon(const uint8_t* key, int32_t keyDataLength)
{
    // The minimum of 1 also keeps ExpandKey from taking a remainder by zero.
    return key != nullptr && keyDataLength >= 1;
}

bool CCipher::CheckModeAndPadding(int32_t mode, int32_t padding)
{
    return mode >= 0 && mode <= 2 && padding >= 0 && padding <= 2;
}

void CCipher::ExpandKey(const uint8_t* keyData, int32_t keyDataLength, uint8_t* key, int32_t keyLength)
{
    for (int32_t i = 0; i < keyLength; ++i)
        key[i] = keyData[i % keyDataLength];
}

void CCipher::MakeSignature(const char* name, const uint8_t* key, int32_t keyLength,
                            const char* parameters, uint8_t* out)
{
    // Large enough for the longest name, a 256-byte key and five numbers.
    char text[512];
    std::memset(text, 0, sizeof(text));
    size_t nameLength = std::strlen(name);
    size_t paramLength = std::strlen(parameters);
    // Refusing equality keeps at least one zero byte behind the text, which the strlen below
    // relies on; a longer text leaves out untouched.
    if (nameLength + size_t(keyLength) + paramLength >= sizeof(text))
        return;
    std::memcpy(text, name, nameLength);
    std::memcpy(text + nameLength, key, size_t(keyLength));
    std::memcpy(text + nameLength + size_t(keyLength), parameters, paramLength);
    CSha256::Digest(text, int32_t(std::strlen(text)), out);
}

bool CCipher::AcceptsLength(int32_t n) const
{
    if (!m_bInitialised || n <= 0)
        return false;
    // A block size of -1, as the stream cipher has, accepts any positive n.
    return m_nBlockSize <= 0 || n % m_nBlockSize == 0;
}
