/*
 * Computes SHA-256 over data that may arrive in pieces. Update counts the bits, completes a partly
 * filled buffer first, compresses whole blocks directly from the caller's memory and keeps the
 * remainder. Final pads that remainder, compresses it and writes out the state. Between calls
 * m_buffered stays below BlockSize, which both methods rely on. After Final, Init must run before
 * the object can hash another message; Digest does the whole sequence on a local object.
 */
#include "crypt/Sha256.h"

#include "crypt/ByteOrder.h"

#include <cstring>

namespace {

const uint32_t kInitialState[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// n must be 1 to 31, as the left shift by 32 - n is undefined for 0.
inline uint32_t Ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
// Takes each bit from y where x has a 1 and from z where it has a 0.
inline uint32_t Ch(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
// Each result bit is the value that at least two of the three inputs share.
inline uint32_t Maj(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (z & (x | y)); }
inline uint32_t Sigma0(uint32_t x) { return Ror(x, 2) ^ Ror(x, 13) ^ Ror(x, 22); }
inline uint32_t Sigma1(uint32_t x) { return Ror(x, 6) ^ Ror(x, 11) ^ Ror(x, 25); }
// The last term is a plain shift, not a rotation, here and in Gamma1.
inline uint32_t Gamma0(uint32_t x) { return Ror(x, 7) ^ Ror(x, 18) ^ (x >> 3); }
inline uint32_t Gamma1(uint32_t x) { return Ror(x, 17) ^ Ror(x, 19) ^ (x >> 10); }

} // namespace

CSha256::CSha256()
{
    Init();
}

void CSha256::Init()
{
    std::memcpy(m_state, kInitialState, sizeof(m_state));
    // The buffer itself needs no clearing: with m_buffered at 0 its old bytes are overwritten
    // before they are used.
    m_bitCount[0] = m_bitCount[1] = 0;
    m_buffered = 0;
}

// The 64 rounds are written out: the message schedule lives in a 16-word
// window, each round expanding the word it needs in place.
#define VL_SHA_W(i) (w[(i) & 15] += Gamma1(w[((i) - 2) & 15]) + w[((i) - 7) & 15] + Gamma0(w[((i) - 15) & 15]))
// Writes only d and h; the calls rename the variables instead of moving eight values. The argument
// wi must appear just once in the body, because VL_SHA_W changes the window each time it is
// evaluated.
#define VL_SHA_ROUND(a, b, c, d, e, f, g, h, i, k, wi)          \
    do {                                                        \
        uint32_t t1 = h + Sigma1(e) + Ch(e, f, g) + (k) + (wi); \
        uint32_t t2 = Sigma0(a) + Maj(a, b, c);                 \
        d += t1;                                                \
        h = t1 + t2;                                            \
    } while (0)
#define VL_SHA_R0(a, b, c, d, e, f, g, h, i, k) VL_SHA_ROUND(a, b, c, d, e, f, g, h, i, k, w[i])
// From round 16 on, the word is expanded as it is used, so the rounds must run in order without
// gaps.
#define VL_SHA_R1(a, b, c, d, e, f, g, h, i, k) VL_SHA_ROUND(a, b, c, d, e, f, g, h, i, k, VL_SHA_W(i))

void CSha256::Compress(const uint8_t* block)
{
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBE32(block + 4 * i);

    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];

    // The arguments move one place to the right at each round, so after eight rounds the names are
    // back in their first positions.
    VL_SHA_R0(a, b, c, d, e, f, g, h, 0, 0x428a2f98);
    VL_SHA_R0(h, a, b, c, d, e, f, g, 1, 0x71374491);
    VL_SHA_R0(g, h, a, b, c, d, e, f, 2, 0xb5c0fbcf);
    VL_SHA_R0(f, g, h, a, b, c, d, e, 3, 0xe9b5dba5);
    VL_SHA_R0(e, f, g, h, a, b, c, d, 4, 0x3956c25b);
    VL_SHA_R0(d, e, f, g, h, a, b, c, 5, 0x59f111f1);
    VL_SHA_R0(c, d, e, f, g, h, a, b, 6, 0x923f82a4);
    VL_SHA_R0(b, c, d, e, f, g, h, a, 7, 0xab1c5ed5);
    VL_SHA_R0(a, b, c, d, e, f, g, h, 8, 0xd807aa98);
    VL_SHA_R0(h, a, b, c, d, e, f, g, 9, 0x12835b01);
    VL_SHA_R0(g, h, a, b, c, d, e, f, 10, 0x243185be);
    VL_SHA_R0(f, g, h, a, b, c, d, e, 11, 0x550c7dc3);
    VL_SHA_R0(e, f, g, h, a, b, c, d, 12, 0x72be5d74);
    VL_SHA_R0(d, e, f, g, h, a, b, c, 13, 0x80deb1fe);
    VL_SHA_R0(c, d, e, f, g, h, a, b, 14, 0x9bdc06a7);
    VL_SHA_R0(b, c, d, e, f, g, h, a, 15, 0xc19bf174);
    // Round 16 updates w[0] from w[14], w[9] and w[1]; w[0] still holds the word of 16 rounds
    // earlier, which the += brings in.
    VL_SHA_R1(a, b, c, d, e, f, g, h, 16, 0xe49b69c1);
    VL_SHA_R1(h, a, b, c, d, e, f, g, 17, 0xefbe4786);
    VL_SHA_R1(g, h, a, b, c, d, e, f, 18, 0x0fc19dc6);
    VL_SHA_R1(f, g, h, a, b, c, d, e, 19, 0x240ca1cc);
    VL_SHA_R1(e, f, g, h, a, b, c, d, 20, 0x2de92c6f);
    VL_SHA_R1(d, e, f, g, h, a, b, c, 21, 0x4a7484aa);
    VL_SHA_R1(c, d, e, f, g, h, a, b, 22, 0x5cb0a9dc);
    VL_SHA_R1(b, c, d, e, f, g, h, a, 23, 0x76f988da);
    VL_SHA_R1(a, b, c, d, e, f, g, h, 24, 0x983e5152);
    VL_SHA_R1(h, a, b, c, d, e, f, g, 25, 0xa831c66d);
    VL_SHA_R1(g, h, a, b, c, d, e, f, 26, 0xb00327c8);
    VL_SHA_R1(f, g, h, a, b, c, d, e, 27, 0xbf597fc7);
    VL_SHA_R1(e, f, g, h, a, b, c, d, 28, 0xc6e00bf3);
    VL_SHA_R1(d, e, f, g, h, a, b, c, 29, 0xd5a79147);
    VL_SHA_R1(c, d, e, f, g, h, a, b, 30, 0x06ca6351);
    VL_SHA_R1(b, c, d, e, f, g, h, a, 31, 0x14292967);
    VL_SHA_R1(a, b, c, d, e, f, g, h, 32, 0x27b70a85);
    VL_SHA_R1(h, a, b, c, d, e, f, g, 33, 0x2e1b2138);
    VL_SHA_R1(g, h, a, b, c, d, e, f, 34, 0x4d2c6dfc);
    VL_SHA_R1(f, g, h, a, b, c, d, e, 35, 0x53380d13);
    VL_SHA_R1(e, f, g, h, a, b, c, d, 36, 0x650a7354);
    VL_SHA_R1(d, e, f, g, h, a, b, c, 37, 0x766a0abb);
    VL_SHA_R1(c, d, e, f, g, h, a, b, 38, 0x81c2c92e);
    VL_SHA_R1(b, c, d, e, f, g, h, a, 39, 0x92722c85);
    VL_SHA_R1(a, b, c, d, e, f, g, h, 40, 0xa2bfe8a1);
    VL_SHA_R1(h, a, b, c, d, e, f, g, 41, 0xa81a664b);
    VL_SHA_R1(g, h, a, b, c, d, e, f, 42, 0xc24b8b70);
    VL_SHA_R1(f, g, h, a, b, c, d, e, 43, 0xc76c51a3);
    VL_SHA_R1(e, f, g, h, a, b, c, d, 44, 0xd192e819);
    VL_SHA_R1(d, e, f, g, h, a, b, c, 45, 0xd6990624);
    VL_SHA_R1(c, d, e, f, g, h, a, b, 46, 0xf40e3585);
    VL_SHA_R1(b, c, d, e, f, g, h, a, 47, 0x106aa070);
    VL_SHA_R1(a, b, c, d, e, f, g, h, 48, 0x19a4c116);
    VL_SHA_R1(h, a, b, c, d, e, f, g, 49, 0x1e376c08);
    VL_SHA_R1(g, h, a, b, c, d, e, f, 50, 0x2748774c);
    VL_SHA_R1(f, g, h, a, b, c, d, e, 51, 0x34b0bcb5);
    VL_SHA_R1(e, f, g, h, a, b, c, d, 52, 0x391c0cb3);
    VL_SHA_R1(d, e, f, g, h, a, b, c, 53, 0x4ed8aa4a);
    VL_SHA_R1(c, d, e, f, g, h, a, b, 54, 0x5b9cca4f);
    VL_SHA_R1(b, c, d, e, f, g, h, a, 55, 0x682e6ff3);
    VL_SHA_R1(a, b, c, d, e, f, g, h, 56, 0x748f82ee);
    VL_SHA_R1(h, a, b, c, d, e, f, g, 57, 0x78a5636f);
    VL_SHA_R1(g, h, a, b, c, d, e, f, 58, 0x84c87814);
    VL_SHA_R1(f, g, h, a, b, c, d, e, 59, 0x8cc70208);
    VL_SHA_R1(e, f, g, h, a, b, c, d, 60, 0x90befffa);
    VL_SHA_R1(d, e, f, g, h, a, b, c, 61, 0xa4506ceb);
    VL_SHA_R1(c, d, e, f, g, h, a, b, 62, 0xbef9a3f7);
    VL_SHA_R1(b, c, d, e, f, g, h, a, 63, 0xc67178f2);

    // Adding to the previous state, rather than replacing it, links each block to those before it.
    m_state[0] += a; m_state[1] += b; m_state[2] += c; m_state[3] += d;
    m_state[4] += e; m_state[5] += f; m_state[6] += g; m_state[7] += h;
}

#undef VL_SHA_R1
#undef VL_SHA_R0
#undef VL_SHA_ROUND
#undef VL_SHA_W

void CSha256::Update(const void* data, int32_t length)
{
    if (length < 1 || !data)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(data);

    // The shift drops the top three bits of the length; they are added to the high word below. For
    // 536870912 bytes, bits is 0 and the high word grows by 1.
    uint32_t bits = uint32_t(length) << 3;
    m_bitCount[0] += bits;
    // An unsigned sum smaller than one of its addends has wrapped, so a carry is due.
    if (m_bitCount[0] < bits)
        ++m_bitCount[1];
    m_bitCount[1] += uint32_t(length) >> 29;

    if (m_buffered > 0) {
        int32_t take = BlockSize - m_buffered;
        if (take > length)
            take = length;
        std::memcpy(m_buffer + m_buffered, p, size_t(take));
        m_buffered += take;
        p += take;
        length -= take;
        // Still not a full block: the input is used up and waits for the next Update or Final.
        if (m_buffered < BlockSize)
            return;
        Compress(m_buffer);
        m_buffered = 0;
    }
    while (length >= BlockSize) {
        Compress(p);
        p += BlockSize;
        length -= BlockSize;
    }
    // The buffer is empty at this point and fewer than BlockSize bytes remain, so they go to its
    // start.
    if (length > 0) {
        std::memcpy(m_buffer, p, size_t(length));
        m_buffered = length;
    }
}

int CSha256::Final(uint8_t* out)
{
    uint8_t lengthBytes[8];
    // The length is stored high word first. Padding goes straight into the buffer, not through
    // Update, so it does not alter the count.
    StoreBE32(lengthBytes, m_bitCount[1]);
    StoreBE32(lengthBytes + 4, m_bitCount[0]);

    // A 1 bit, zeros up to 56 bytes into the last block, then the length.
    m_buffer[m_buffered++] = 0x80;
    // The length needs the last 8 bytes. With 55 bytes buffered the marker makes 56 and one block
    // is enough; with 56 it makes 57, so this block is filled with zeros and the length goes into
    // another.
    if (m_buffered > BlockSize - 8) {
        std::memset(m_buffer + m_buffered, 0, size_t(BlockSize - m_buffered));
        Compress(m_buffer);
        m_buffered = 0;
    }
    std::memset(m_buffer + m_buffered, 0, size_t(BlockSize - 8 - m_buffered));
    std::memcpy(m_buffer + BlockSize - 8, lengthBytes, sizeof(lengthBytes));
    Compress(m_buffer);
    m_buffered = 0;

    // Writes 32 bytes, each state word with its most significant byte first.
    for (int i = 0; i < 8; ++i)
        StoreBE32(out + 4 * i, m_state[i]);
    return 1;
}

void CSha256::Digest(const void* data, int32_t length, uint8_t* out)
{
    CSha256 sha;
    // Update ignores null data or a length below 1, so the result is then the digest of an empty
    // message.
    sha.Update(data, length);
    sha.Final(out);
}
