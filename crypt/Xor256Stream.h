#pragma once

#include "crypt/Cipher.h"
#include "crypt/Rc4Generator.h"

#include <vector>

// The library's own byte stream cipher: each byte is XORed into a one-byte
// chain, then takes a number of XOR-then-add rounds with bytes drawn from
// an ARC4 generator keyed with the 256-byte key. Every byte draws exactly
// two generator bytes per round, so a message may be handed over in pieces
// of any length.
class CXor256Stream : public CCipher
{
public:
    enum { Xor256KeyLength = 256 };

    CXor256Stream();
    ~CXor256Stream() override;

    // Keys the cipher from keyDataLength bytes (at least 1) repeated
    // cyclically to 256, with roundCount (at least 1) rounds a byte.
    // Returns false and leaves the object inert when a check fails.
    bool MakeKey(const uint8_t* key, int32_t keyDataLength, int32_t roundCount);

    bool Signature(uint8_t* out) override;
    bool Encrypt(const uint8_t* in, uint8_t* out, int32_t n) override;
    bool Decrypt(const uint8_t* in, uint8_t* out, int32_t n) override;
    void ResetChain() override;

    int32_t GetRoundCount() const { return m_nRounds; }

private:
    int32_t m_nRounds;
    uint8_t m_key[Xor256KeyLength];
    CRc4Generator m_generator;
    uint8_t m_initialChain;
    uint8_t m_chain;
    std::vector<uint8_t> m_xorBytes;
    std::vector<uint8_t> m_addBytes;
};
