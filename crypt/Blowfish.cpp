#include "crypt/Blowfish.h"

#include "crypt/BlockChaining.h"
#include "crypt/BlowfishTables.h"

#include <cstdio>
#include <cstring>

namespace {

inline uint32_t LoadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

inline void StoreBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

} // namespace

CBlowfish::CBlowfish()
    : CCipher(BlowfishBlockSize, BlowfishKeyLength)
{
    std::memset(m_key, 0, sizeof(m_key));
    std::memcpy(m_p, kBlowfishInitialP, sizeof(m_p));
    std::memcpy(m_s, kBlowfishInitialS, sizeof(m_s));
    std::memset(m_initialChain, 0, sizeof(m_initialChain));
    std::memset(m_chain, 0, sizeof(m_chain));
}

CBlowfish::~CBlowfish()
{
}

bool CBlowfish::MakeKey(const uint8_t* key, int32_t keyDataLength, const uint8_t* chain, int32_t mode,
                        int32_t padding)
{
    m_bInitialised = false;
    if (!CheckCommon(key, keyDataLength) || !CheckModeAndPadding(mode, padding))
        return false;
    m_nMode = mode;
    m_nPadding = padding;
    ExpandKey(key, keyDataLength, m_key, BlowfishKeyLength);
    if (chain)
        std::memcpy(m_initialChain, chain, sizeof(m_initialChain));
    else
        std::memset(m_initialChain, 0, sizeof(m_initialChain));
    std::memcpy(m_chain, m_initialChain, sizeof(m_chain));

    std::memcpy(m_p, kBlowfishInitialP, sizeof(m_p));
    std::memcpy(m_s, kBlowfishInitialS, sizeof(m_s));
    int k = 0;
    for (int i = 0; i < Rounds + 2; ++i) {
        uint32_t word = 0;
        for (int b = 0; b < 4; ++b) {
            word = (word << 8) | m_key[k];
            k = (k + 1) % BlowfishKeyLength;
        }
        m_p[i] ^= word;
    }
    uint32_t left = 0, right = 0;
    for (int i = 0; i < Rounds + 2; i += 2) {
        EncryptWords(left, right);
        m_p[i] = left;
        m_p[i + 1] = right;
    }
    for (int box = 0; box < 4; ++box) {
        for (int i = 0; i < 256; i += 2) {
            EncryptWords(left, right);
            m_s[box][i] = left;
            m_s[box][i + 1] = right;
        }
    }
    m_bInitialised = true;
    return true;
}

inline uint32_t CBlowfish::F(uint32_t x) const
{
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xff]) ^ m_s[2][(x >> 8) & 0xff]) + m_s[3][x & 0xff];
}

void CBlowfish::EncryptWords(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    for (int i = 0; i < Rounds; i += 2) {
        l ^= m_p[i];
        r ^= F(l);
        r ^= m_p[i + 1];
        l ^= F(r);
    }
    l ^= m_p[Rounds];
    r ^= m_p[Rounds + 1];
    left = r;
    right = l;
}

void CBlowfish::DecryptWords(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    for (int i = Rounds + 1; i > 1; i -= 2) {
        l ^= m_p[i];
        r ^= F(l);
        r ^= m_p[i - 1];
        l ^= F(r);
    }
    l ^= m_p[1];
    r ^= m_p[0];
    left = r;
    right = l;
}

void CBlowfish::EncryptBlock(const uint8_t* in, uint8_t* out) const
{
    uint32_t left = LoadBE32(in), right = LoadBE32(in + 4);
    EncryptWords(left, right);
    StoreBE32(out, left);
    StoreBE32(out + 4, right);
}

void CBlowfish::DecryptBlock(const uint8_t* in, uint8_t* out) const
{
    uint32_t left = LoadBE32(in), right = LoadBE32(in + 4);
    DecryptWords(left, right);
    StoreBE32(out, left);
    StoreBE32(out + 4, right);
}

bool CBlowfish::Encrypt(const uint8_t* in, uint8_t* out, int32_t n)
{
    if (!AcceptsLength(n) || !in || !out)
        return false;
    vl_crypt::ChainEncrypt(*this, m_nMode, BlowfishBlockSize, m_chain, in, out, size_t(n / BlowfishBlockSize));
    return true;
}

bool CBlowfish::Decrypt(const uint8_t* in, uint8_t* out, int32_t n)
{
    if (!AcceptsLength(n) || !in || !out)
        return false;
    vl_crypt::ChainDecrypt(*this, m_nMode, BlowfishBlockSize, m_chain, in, out, size_t(n / BlowfishBlockSize));
    return true;
}

void CBlowfish::ResetChain()
{
    std::memcpy(m_chain, m_initialChain, sizeof(m_chain));
}

bool CBlowfish::Signature(uint8_t* out)
{
    if (!m_bInitialised || !out)
        return false;
    char parameters[32];
    std::snprintf(parameters, sizeof(parameters), "%d%d", int(m_nMode), int(m_nPadding));
    MakeSignature("BLOWFISH", m_key, BlowfishKeyLength, parameters, out);
    return true;
}
