#pragma once

#include "crypt/FixedBlockCipher.h"

// Blowfish: 8-byte blocks, 16 rounds, a 56-byte key. Block halves are
// big-endian.
class CBlowfish : public CFixedBlockCipher<CBlowfish, 8, 56>
{
public:
    enum { BlowfishBlockSize = 8, BlowfishKeyLength = 56, Rounds = 16 };

    CBlowfish();
    ~CBlowfish() override;

    // Keys the cipher from keyDataLength bytes repeated cyclically to 56.
    // mode 0 ECB, 1 CBC, 2 CFB; padding 0..2; chain: 8 bytes (null: zeros).
    // Returns false and leaves the object inert when a check fails.
    bool MakeKey(const uint8_t* key, int32_t keyDataLength, const uint8_t* chain, int32_t mode,
                 int32_t padding);

    bool Signature(uint8_t* out) override { return SignAs("BLOWFISH", out); }

    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;

private:
    uint32_t F(uint32_t x) const;
    void EncryptWords(uint32_t& left, uint32_t& right) const;
    void DecryptWords(uint32_t& left, uint32_t& right) const;

    uint32_t m_p[Rounds + 2];
    uint32_t m_s[4][256];
};
