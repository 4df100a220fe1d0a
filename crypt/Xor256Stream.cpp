/*
 * Enciphers byte by byte with key bytes drawn from the generator as it goes. The generator's
 * position and m_chain are the running state, and every byte moves both on. Decryption therefore
 * has to start from the same state, after MakeKey or ResetChain, and take the bytes in the same
 * order.
 */
#include "crypt/Xor256Stream.h"

#include <cstdio>
#include <cstring>

namespace {

// Far more rounds than any caller keys with; the limit keeps a damaged
// parameter from making a single byte cost billions of generator steps.
const int32_t kMaxRounds = 1 << 16;

} // namespace

CXor256Stream::CXor256Stream()
    : CCipher(-1, Xor256KeyLength), m_nRounds(0), m_initialChain(0), m_chain(0)
{
    std::memset(m_key, 0, sizeof(m_key));
}

CXor256Stream::~CXor256Stream()
{
}

bool CXor256Stream::MakeKey(const uint8_t* key, int32_t keyDataLength, int32_t roundCount)
{
    m_bInitialised = false;
    if (!CheckCommon(key, keyDataLength) || roundCount < 1 || roundCount > kMaxRounds)
        return false;
    m_nRounds = roundCount;
    ExpandKey(key, keyDataLength, m_key, Xor256KeyLength);
    m_generator.Key(m_key, Xor256KeyLength);
    // The first generator byte becomes the start chain, so the rounds begin with the second.
    m_initialChain = m_chain = m_generator.Next();
    m_xorBytes.assign(size_t(roundCount), 0);
    m_addBytes.assign(size_t(roundCount), 0);
    m_bInitialised = true;
    return true;
}

bool CXor256Stream::Encrypt(const uint8_t* in, uint8_t* out, int32_t n)
{
    if (!AcceptsLength(n) || !in || !out)
        return false;
    for (int32_t k = 0; k < n; ++k) {
        m_chain ^= in[k];
        uint8_t x = m_chain;
        for (int32_t r = 0; r < m_nRounds; ++r) {
            // Drawn in a statement of its own, because C++ does not fix the order of two calls
            // within one expression and Decrypt expects the XOR byte first.
            uint8_t a = m_generator.Next();
            x = uint8_t((x ^ a) + m_generator.Next());
        }
        out[k] = x;
    }
    return true;
}

bool CXor256Stream::Decrypt(const uint8_t* in, uint8_t* out, int32_t n)
{
    if (!AcceptsLength(n) || !in || !out)
        return false;
    for (int32_t k = 0; k < n; ++k) {
        // The rounds are undone from the last, but their bytes come from the generator first round
        // first, so they are collected before use.
        for (int32_t r = 0; r < m_nRounds; ++r) {
            m_xorBytes[size_t(r)] = m_generator.Next();
            m_addBytes[size_t(r)] = m_generator.Next();
        }
        uint8_t x = in[k];
        for (int32_t r = m_nRounds - 1; r >= 0; --r)
            x = uint8_t((x - m_addBytes[size_t(r)]) ^ m_xorBytes[size_t(r)]);
        out[k] = uint8_t(x ^ m_chain);
        // x equals the chain that encryption held after this byte. With chain 5 and plain byte 3,
        // encryption moves the chain to 6; here x is 6, and 6 ^ 5 gives 3.
        m_chain = x;
    }
    return true;
}

void CXor256Stream::ResetChain()
{
    m_generator.Reset();
    // The first generator byte became the chain at keying; skip it again.
    m_generator.Next();
    m_chain = m_initialChain;
}

bool CXor256Stream::Signature(uint8_t* out)
{
    if (!m_bInitialised || !out)
        return false;
    char parameters[32];
    std::snprintf(parameters, sizeof(parameters), "%d", int(m_nRounds));
    MakeSignature("XOR256STREAM", m_key, Xor256KeyLength, parameters, out);
    return true;
}
