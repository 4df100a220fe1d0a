#include "crypt/Tea.h"

#include "crypt/BlockChaining.h"

#include <cstdio>
#include <cstring>

namespace {

const uint32_t kDelta = 0x9E3779B9;
const int kCycles = 32;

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

CTea::CTea()
    : CCipher(TeaBlockSize, TeaKeyLength)
{
    std::memset(m_key, 0, sizeof(m_key));
    std::memset(m_keyWords, 0, sizeof(m_keyWords));
    std::memset(m_initialChain, 0, sizeof(m_initialChain));
    std::memset(m_chain, 0, sizeof(m_chain));
}

CTea::~CTea()
{
}

bool CTea::MakeKey(const uint8_t* key, int32_t keyDataLength, const uint8_t* chain, int32_t mode,
                   int32_t padding)
{
    m_bInitialised = false;
    if (!CheckCommon(key, keyDataLength) || !CheckModeAndPadding(mode, padding))
        return false;
    m_nMode = mode;
    m_nPadding = padding;
    ExpandKey(key, keyDataLength, m_key, TeaKeyLength);
    for (int i = 0; i < 4; ++i)
        m_keyWords[i] = LoadBE32(m_key + 4 * i);
    if (chain)
        std::memcpy(m_initialChain, chain, sizeof(m_initialChain));
    else
        std::memset(m_initialChain, 0, sizeof(m_initialChain));
    std::memcpy(m_chain, m_initialChain, sizeof(m_chain));
    m_bInitialised = true;
    return true;
}

void CTea::EncryptBlock(const uint8_t* in, uint8_t* out) const
{
    uint32_t v0 = LoadBE32(in), v1 = LoadBE32(in + 4);
    uint32_t sum = 0;
    for (int i = 0; i < kCycles; ++i) {
        v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + m_keyWords[sum & 3]);
        sum += kDelta;
        v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + m_keyWords[(sum >> 11) & 3]);
    }
    StoreBE32(out, v0);
    StoreBE32(out + 4, v1);
}

void CTea::DecryptBlock(const uint8_t* in, uint8_t* out) const
{
    uint32_t v0 = LoadBE32(in), v1 = LoadBE32(in + 4);
    uint32_t sum = kDelta * uint32_t(kCycles);
    for (int i = 0; i < kCycles; ++i) {
        v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + m_keyWords[(sum >> 11) & 3]);
        sum -= kDelta;
        v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + m_keyWords[sum & 3]);
    }
    StoreBE32(out, v0);
    StoreBE32(out + 4, v1);
}

bool CTea::Encrypt(const uint8_t* in, uint8_t* out, int32_t n)
{
    if (!AcceptsLength(n) || !in || !out)
        return false;
    vl_crypt::ChainEncrypt(*this, m_nMode, TeaBlockSize, m_chain, in, out, size_t(n / TeaBlockSize));
    return true;
}

bool CTea::Decrypt(const uint8_t* in, uint8_t* out, int32_t n)
{
    if (!AcceptsLength(n) || !in || !out)
        return false;
    vl_crypt::ChainDecrypt(*this, m_nMode, TeaBlockSize, m_chain, in, out, size_t(n / TeaBlockSize));
    return true;
}

void CTea::ResetChain()
{
    std::memcpy(m_chain, m_initialChain, sizeof(m_chain));
}

bool CTea::Signature(uint8_t* out)
{
    if (!m_bInitialised || !out)
        return false;
    char parameters[32];
    std::snprintf(parameters, sizeof(parameters), "%d%d", int(m_nMode), int(m_nPadding));
    MakeSignature("TEA", m_key, TeaKeyLength, parameters, out);
    return true;
}
