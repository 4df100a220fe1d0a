/*
 * Draws all key bytes once, in MakeKey, and then runs every block through passes that read them.
 * Encrypt and Decrypt refuse bad lengths and null pointers, then hand this object and m_chain to
 * the chaining helpers with the number of whole blocks. The key arrays are ordered by pass, then
 * by byte in the order visited, then by step, and EncryptBlock and DecryptBlock must agree on that
 * layout. ResetChain puts the start chain back for a new message.
 */
#include "crypt/Xor256Block.h"

#include "crypt/BlockChaining.h"

#include <cstdio>
#include <cstring>

namespace {

// Beyond this many key pairs a pass/step count is surely a damaged
// parameter, not a cipher anyone keys on purpose.
const int64_t kMaxKeyPairs = int64_t(1) << 24;

} // namespace

CXor256Block::CXor256Block()
    : CCipher(16, Xor256KeyLength), m_nPasses(0), m_nSteps(0)
{
    std::memset(m_key, 0, sizeof(m_key));
    std::memset(m_initialChain, 0, sizeof(m_initialChain));
    std::memset(m_chain, 0, sizeof(m_chain));
}

CXor256Block::~CXor256Block()
{
}

bool CXor256Block::MakeKey(const uint8_t* key, int32_t keyDataLength, const uint8_t* chain,
                           int32_t blockSize, int32_t passCount, int32_t stepCount, int32_t mode,
                           int32_t padding)
{
    // Cleared before the checks, so a failed rekeying also disables an object that was keyed
    // before.
    m_bInitialised = false;
    if (!CheckCommon(key, keyDataLength) || blockSize < 1 || blockSize > MaxBlock ||
        !CheckModeAndPadding(mode, padding) || passCount < 1 || stepCount < 1)
        return false;
    // One XOR byte and one add byte for each pass, step and block byte: 2 passes of 3 steps over
    // 16 bytes take 96 pairs.
    const int64_t pairs = int64_t(passCount) * int64_t(stepCount) * int64_t(blockSize);
    if (pairs > kMaxKeyPairs)
        return false;

    m_nBlockSize = blockSize;
    m_nPasses = passCount;
    m_nSteps = stepCount;
    m_nMode = mode;
    m_nPadding = padding;
    if (chain)
        std::memcpy(m_initialChain, chain, size_t(blockSize));
    else
        std::memset(m_initialChain, 0, sizeof(m_initialChain));
    std::memcpy(m_chain, m_initialChain, sizeof(m_chain));

    ExpandKey(key, keyDataLength, m_key, Xor256KeyLength);
    m_generator.Key(m_key, Xor256KeyLength);
    m_xorKeys.assign(size_t(pairs), 0);
    m_addKeys.assign(size_t(pairs), 0);
    for (size_t k = 0; k < size_t(pairs); ++k) {
        // The XOR byte is drawn before its add byte; swapping the two draws would make existing
        // data undecodable.
        m_xorKeys[k] = m_generator.Next();
        m_addKeys[k] = m_generator.Next();
    }
    m_bInitialised = true;
    return true;
}

void CXor256Block::EncryptBlock(const uint8_t* in, uint8_t* out) const
{
    const int b = m_nBlockSize;
    const int steps = m_nSteps;
    uint8_t block[MaxBlock];
    // Working on a local copy lets in and out be the same buffer.
    std::memcpy(block, in, size_t(b));
    const uint8_t* xorKey = m_xorKeys.data();
    const uint8_t* addKey = m_addKeys.data();
    for (int pass = 0; pass < m_nPasses; ++pass) {
        // The turn of direction lets a change spread both ways: the forward pass carries it to the
        // bytes behind it, the backward pass to those before.
        const bool forward = (pass % 2) == 0;
        const bool last = pass == m_nPasses - 1;
        uint8_t carry = 0;
        for (int t = 0; t < b; ++t) {
            uint8_t& byte = block[forward ? t : b - 1 - t];
            uint8_t x;
            if (last) {
                // In the last pass the carry gathers the input bytes: 1, 2, 4 enter the steps as
                // 1, 3, 7.
                carry ^= byte;
                x = carry;
            } else {
                x = uint8_t(byte ^ carry);
            }
            for (int s = 0; s < steps; ++s)
                x = uint8_t((x ^ xorKey[s]) + addKey[s]);
            xorKey += steps;
            addKey += steps;
            byte = x;
            if (!last)
                carry = x;
        }
    }
    std::memcpy(out, block, size_t(b));
}

void CXor256Block::DecryptBlock(const uint8_t* in, uint8_t* out) const
{
    const int b = m_nBlockSize;
    const int steps = m_nSteps;
    const size_t passPairs = size_t(steps) * size_t(b);
    uint8_t block[MaxBlock];
    std::memcpy(block, in, size_t(b));
    for (int pass = m_nPasses - 1; pass >= 0; --pass) {
        const bool forward = (pass % 2) == 0;
        const bool last = pass == m_nPasses - 1;
        // Passes are undone from the last, so the pointers jump to the start of each: with 3 steps
        // and 16-byte blocks pass 1 begins at pair 48.
        const uint8_t* xorKey = m_xorKeys.data() + size_t(pass) * passPairs;
        const uint8_t* addKey = m_addKeys.data() + size_t(pass) * passPairs;
        uint8_t carry = 0;
        for (int t = 0; t < b; ++t) {
            uint8_t& byte = block[forward ? t : b - 1 - t];
            // Kept because the next byte's carry may need the enciphered value, which is
            // overwritten below.
            const uint8_t z = byte;
            uint8_t x = z;
            for (int s = steps - 1; s >= 0; --s)
                x = uint8_t((x - addKey[s]) ^ xorKey[s]);
            xorKey += steps;
            addKey += steps;
            byte = uint8_t(x ^ carry);
            // In the last pass x is the running XOR itself: from 1, 3, 7 the XOR with the carry
            // gives back 1, 2, 4. In the other passes the carry was the enciphered byte.
            carry = last ? x : z;
        }
    }
    std::memcpy(out, block, size_t(b));
}

bool CXor256Block::Encrypt(const uint8_t* in, uint8_t* out, int32_t n)
{
    if (!AcceptsLength(n) || !in || !out)
        return false;
    vl_crypt::ChainEncrypt(*this, m_nMode, size_t(m_nBlockSize), m_chain, in, out, size_t(n / m_nBlockSize));
    return true;
}

bool CXor256Block::Decrypt(const uint8_t* in, uint8_t* out, int32_t n)
{
    if (!AcceptsLength(n) || !in || !out)
        return false;
    vl_crypt::ChainDecrypt(*this, m_nMode, size_t(m_nBlockSize), m_chain, in, out, size_t(n / m_nBlockSize));
    return true;
}

void CXor256Block::ResetChain()
{
    std::memcpy(m_chain, m_initialChain, sizeof(m_chain));
    m_generator.Reset();
}

bool CXor256Block::Signature(uint8_t* out)
{
    if (!m_bInitialised || !out)
        return false;
    char parameters[80];
    // The order is fixed by the signature: block size 16, 3 steps, 2 passes, mode 1 and padding 0
    // give "163210".
    std::snprintf(parameters, sizeof(parameters), "%d%d%d%d%d", int(m_nBlockSize), int(m_nSteps),
                  int(m_nPasses), int(m_nMode), int(m_nPadding));
    MakeSignature("XOR256BLOCK", m_key, Xor256KeyLength, parameters, out);
    return true;
}
