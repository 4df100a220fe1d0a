/*
 * Runs XTEA on single 8-byte blocks. MakeKey has to succeed first, since it loads the four
 * big-endian key words that both block functions read; each function undoes the other only under
 * the same words.
 */
#include "crypt/Tea.h"

#include "crypt/BlockChaining.h"
#include "crypt/ByteOrder.h"

#include <cstdio>
#include <cstring>

namespace {

const uint32_t kDelta = 0x9E3779B9;
const int kCycles = 32;

} // namespace

CTea::CTea()
{
    std::memset(m_keyWords, 0, sizeof(m_keyWords));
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
    SetInitialChain(chain);
    m_bInitialised = true;
    return true;
}

void CTea::EncryptBlock(const uint8_t* in, uint8_t* out) const
{
    uint32_t v0 = LoadBE32(in), v1 = LoadBE32(in + 4);
    uint32_t sum = 0;
    for (int i = 0; i < kCycles; ++i) {
        // The running sum picks the key word: the first cycle takes word 0 here (sum 0), then word
        // 3 below, as bits 11 and 12 of kDelta are both set.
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
    // Decryption starts from the sum encryption ended with, 32 * kDelta modulo 2^32 = 0xC6EF3720,
    // and steps back to 0.
    uint32_t sum = kDelta * uint32_t(kCycles);
    for (int i = 0; i < kCycles; ++i) {
        v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + m_keyWords[(sum >> 11) & 3]);
        sum -= kDelta;
        v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + m_keyWords[sum & 3]);
    }
    StoreBE32(out, v0);
    StoreBE32(out + 4, v1);
}

