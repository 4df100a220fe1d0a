#pragma once

#include "crypt/Cipher.h"

// XTEA: 8-byte blocks, 16-byte key, 32 cycles. Key words and block halves
// are big-endian.
class CTea : public CCipher
{
public:
    enum { TeaBlockSize = 8, TeaKeyLength = 16 };

    CTea();
    ~CTea() override;

    // Keys the cipher from keyDataLength bytes repeated cyclically to 16.
    // mode 0 ECB, 1 CBC, 2 CFB; padding 0..2; chain: 8 bytes (null: zeros).
    // Returns false and leaves the object inert when a check fails.
    bool MakeKey(const uint8_t* key, int32_t keyDataLength, const uint8_t* chain, int32_t mode,
                 int32_t padding);

    bool Signature(uint8_t* out) override;
    bool Encrypt(const uint8_t* in, uint8_t* out, int32_t n) override;
    bool Decrypt(const uint8_t* in, uint8_t* out, int32_t n) override;
    void ResetChain() override;

    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;

private:
    uint8_t m_key[TeaKeyLength];
    uint32_t m_keyWords[4];
    uint8_t m_initialChain[TeaBlockSize];
    uint8_t m_chain[TeaBlockSize];
};
