#pragma once

#include "crypt/BlockChaining.h"
#include "crypt/Cipher.h"

#include <cstdio>
#include <cstring>

// What the ciphers of one fixed block and key size (XTEA, Blowfish) share:
// the expanded key, the chain and its starting value, the chaining modes
// over Derived's EncryptBlock/DecryptBlock, and the signature.
template <class Derived, int BlockSize, int KeyLength>
class CFixedBlockCipher : public CCipher
{
public:
    bool Encrypt(const uint8_t* in, uint8_t* out, int32_t n) override
    {
        if (!AcceptsLength(n) || !in || !out)
            return false;
        vl_crypt::ChainEncrypt(static_cast<const Derived&>(*this), m_nMode, BlockSize, m_chain, in, out,
                               size_t(n / BlockSize));
        return true;
    }

    bool Decrypt(const uint8_t* in, uint8_t* out, int32_t n) override
    {
        if (!AcceptsLength(n) || !in || !out)
            return false;
        vl_crypt::ChainDecrypt(static_cast<const Derived&>(*this), m_nMode, BlockSize, m_chain, in, out,
                               size_t(n / BlockSize));
        return true;
    }

    void ResetChain() override { std::memcpy(m_chain, m_initialChain, sizeof(m_chain)); }

protected:
    CFixedBlockCipher() : CCipher(BlockSize, KeyLength)
    {
        std::memset(m_key, 0, sizeof(m_key));
        std::memset(m_initialChain, 0, sizeof(m_initialChain));
        std::memset(m_chain, 0, sizeof(m_chain));
    }

    // The starting chain (zeros when none is given), and the chain reset to it.
    void SetInitialChain(const uint8_t* chain)
    {
        if (chain)
            std::memcpy(m_initialChain, chain, sizeof(m_initialChain));
        else
            std::memset(m_initialChain, 0, sizeof(m_initialChain));
        ResetChain();
    }

    bool SignAs(const char* name, uint8_t* out)
    {
        if (!m_bInitialised || !out)
            return false;
        char parameters[32];
        std::snprintf(parameters, sizeof(parameters), "%d%d", int(m_nMode), int(m_nPadding));
        MakeSignature(name, m_key, KeyLength, parameters, out);
        return true;
    }

    uint8_t m_key[KeyLength];
    uint8_t m_initialChain[BlockSize];
    uint8_t m_chain[BlockSize];
};
