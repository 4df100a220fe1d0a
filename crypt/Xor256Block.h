#pragma once

#include "crypt/Cipher.h"
#include "crypt/Rc4Generator.h"

#include <vector>

// The library's own byte-oriented block cipher with blocks of 1 to 256
// bytes. Each block goes through a number of passes; every byte of a pass
// takes several XOR-then-add steps with key bytes drawn once, at keying,
// from an ARC4 generator keyed with the 256-byte key. All passes but the
// last chain each byte to the previous output byte, the last to the XOR of
// all input bytes so far; passes alternate direction.
class CXor256Block : public CCipher
{
public:
    enum { Xor256KeyLength = 256, MaxBlock = 256 };

    CXor256Block();
    ~CXor256Block() override;

    // Keys the cipher: blockSize 1..256, passCount and stepCount at least 1
    // (and together no more than 2^24 key pairs), mode 0 ECB, 1 CBC, 2 CFB,
    // padding 0..2, at least one byte of key data, repeated cyclically to 256.
    // chain gives blockSize bytes (null: zeros). Returns false and leaves the
    // object inert when a check fails.
    bool MakeKey(const uint8_t* key, int32_t keyDataLength, const uint8_t* chain, int32_t blockSize,
                 int32_t passCount, int32_t stepCount, int32_t mode, int32_t padding);

    bool Signature(uint8_t* out) override;
    bool Encrypt(const uint8_t* in, uint8_t* out, int32_t n) override;
    bool Decrypt(const uint8_t* in, uint8_t* out, int32_t n) override;
    void ResetChain() override;

    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;

private:
    int32_t m_nPasses;
    int32_t m_nSteps;
    uint8_t m_key[Xor256KeyLength];
    std::vector<uint8_t> m_xorKeys;
    std::vector<uint8_t> m_addKeys;
    uint8_t m_initialChain[MaxBlock];
    uint8_t m_chain[MaxBlock];
    CRc4Generator m_generator;
};
