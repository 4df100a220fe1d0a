#pragma once

#include "crypt/FixedBlockCipher.h"

// XTEA: 8-byte blocks, 16-byte key, 32 cycles. Key words and block halves
// are big-endian.
class CTea : public CFixedBlockCipher<CTea, 8, 16>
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

    bool Signature(uint8_t* out) override { return SignAs("TEA", out); }

    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;

private:
    uint32_t m_keyWords[4];
};
