/*
 * Implements Rijndael with lookup tables that merge byte substitution and column mixing. MakeKey
 * must succeed first: it stores the parameters, expands the key into encryption round keys and
 * derives the decryption round keys from them. Encrypt and Decrypt pass whole blocks to the shared
 * chaining code, which is given this object as its block cipher and m_chain as the running chain.
 * Blocks of four columns take an unrolled path, while six and eight columns share templates.
 */
#include "crypt/Rijndael.h"

#include "crypt/BlockChaining.h"
#include "crypt/ByteOrder.h"

#include <cstdio>
#include <cstring>

namespace {

// The S-boxes and the combined substitution/column-mixing round tables are
// computed by the compiler from the field arithmetic, so no hand-typed
// table can carry a typo.
struct RijndaelTables
{
    uint8_t sbox[256];
    uint8_t inverseSbox[256];
    // Table r is table 0 rotated right by 8 * r bits, one table for each byte position in a
    // column.
    uint32_t encrypt[4][256];
    uint32_t decrypt[4][256];
};

// Multiplies by 2 in the cipher's byte field: a bit shifted out at the top is folded back as 0x1b,
// so 0x80 gives 0x1b.
constexpr uint8_t XTime(uint8_t x)
{
    return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0x00));
}

// Shift-and-add multiplication where adding is XOR. For 3 times 3, result becomes 3, a doubles to
// 6, and 3 ^ 6 gives 5.
constexpr uint8_t Multiply(uint8_t a, uint8_t b)
{
    uint8_t result = 0;
    while (b) {
        if (b & 1)
            result ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return result;
}

constexpr uint8_t Rotl8(uint8_t x, int n)
{
    return uint8_t((x << n) | (x >> (8 - n)));
}

// n must be 1 to 31; with 0 the left shift would be by 32 bits, which is undefined.
constexpr uint32_t Ror32(uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

constexpr RijndaelTables MakeTables()
{
    RijndaelTables t{};
    uint8_t power[256] = {};
    uint8_t logarithm[256] = {};
    uint8_t x = 1;
    // The powers of 3 run through the 255 non-zero bytes once each, so these two arrays turn
    // inversion into a subtraction of logarithms.
    for (int i = 0; i < 255; ++i) {
        power[i] = x;
        logarithm[x] = uint8_t(i);
        x = Multiply(x, 3);
    }
    for (int a = 0; a < 256; ++a) {
        // Zero has no inverse and maps to 0. The modulo matters for a = 1, whose logarithm is 0:
        // index 255 wraps to 0 and gives the inverse 1.
        uint8_t inverse = a ? power[(255 - logarithm[a]) % 255] : 0;
        uint8_t s = uint8_t(inverse ^ Rotl8(inverse, 1) ^ Rotl8(inverse, 2) ^ Rotl8(inverse, 3) ^
                            Rotl8(inverse, 4) ^ 0x63);
        t.sbox[a] = s;
        t.inverseSbox[s] = uint8_t(a);
    }
    // Needs a loop of its own: the one above fills inverseSbox in scattered order, so it is
    // complete only now.
    for (int a = 0; a < 256; ++a) {
        uint8_t s = t.sbox[a];
        // Holds one column of the mixing matrix times s, top byte first. For a = 0, s is 0x63 and
        // e becomes 0xc66363a5.
        uint32_t e = (uint32_t(Multiply(s, 2)) << 24) | (uint32_t(s) << 16) | (uint32_t(s) << 8) |
                     Multiply(s, 3);
        uint8_t si = t.inverseSbox[a];
        uint32_t d = (uint32_t(Multiply(si, 14)) << 24) | (uint32_t(Multiply(si, 9)) << 16) |
                     (uint32_t(Multiply(si, 13)) << 8) | Multiply(si, 11);
        for (int r = 0; r < 4; ++r) {
            // r = 0 skips Ror32, whose shift by 32 would not be a constant expression.
            t.encrypt[r][a] = r ? Ror32(e, 8 * r) : e;
            t.decrypt[r][a] = r ? Ror32(d, 8 * r) : d;
        }
    }
    return t;
}

constexpr RijndaelTables kTables = MakeTables();

const uint32_t* const Te0 = kTables.encrypt[0];
const uint32_t* const Te1 = kTables.encrypt[1];
const uint32_t* const Te2 = kTables.encrypt[2];
const uint32_t* const Te3 = kTables.encrypt[3];
const uint32_t* const Td0 = kTables.decrypt[0];
const uint32_t* const Td1 = kTables.decrypt[1];
const uint32_t* const Td2 = kTables.decrypt[2];
const uint32_t* const Td3 = kTables.decrypt[3];
const uint8_t* const Sbox = kTables.sbox;
const uint8_t* const InverseSbox = kTables.inverseSbox;

inline uint32_t SubWord(uint32_t w)
{
    return (uint32_t(Sbox[w >> 24]) << 24) | (uint32_t(Sbox[(w >> 16) & 0xff]) << 16) |
           (uint32_t(Sbox[(w >> 8) & 0xff]) << 8) | Sbox[w & 0xff];
}

// The Td tables undo the S-box before mixing. Looking up through Sbox first cancels that, leaving
// the inverse column mix alone.
inline uint32_t InverseMixColumn(uint32_t w)
{
    return Td0[Sbox[w >> 24]] ^ Td1[Sbox[(w >> 16) & 0xff]] ^ Td2[Sbox[(w >> 8) & 0xff]] ^
           Td3[Sbox[w & 0xff]];
}

bool IsRijndaelSize(int32_t n)
{
    return n == 16 || n == 24 || n == 32;
}

} // namespace

CRijndael::CRijndael()
    : CCipher(16, 16), m_nRounds(0), m_nColumns(4)
{
    std::memset(m_key, 0, sizeof(m_key));
    std::memset(m_initialChain, 0, sizeof(m_initialChain));
    std::memset(m_chain, 0, sizeof(m_chain));
    std::memset(m_encryptKey, 0, sizeof(m_encryptKey));
    std::memset(m_decryptKey, 0, sizeof(m_decryptKey));
}

CRijndael::~CRijndael()
{
}

bool CRijndael::MakeKey(const uint8_t* key, int32_t keyDataLength, const uint8_t* chain,
                        int32_t keyLength, int32_t blockSize, int32_t mode, int32_t padding)
{
    // Cleared before the checks and set again only at the end, so after a failed re-key the object
    // does not pass as ready under its earlier key.
    m_bInitialised = false;
    if (!CheckCommon(key, keyDataLength) || !IsRijndaelSize(keyLength) || !IsRijndaelSize(blockSize) ||
        !CheckModeAndPadding(mode, padding))
        return false;

    m_nKeyLength = keyLength;
    m_nBlockSize = blockSize;
    m_nMode = mode;
    m_nPadding = padding;
    m_nColumns = blockSize / 4;
    const int keyWords = keyLength / 4;
    // The longer of key and block decides: a 16-byte key with a 32-byte block gives 8 + 6 = 14
    // rounds, the most the key arrays hold.
    m_nRounds = (keyWords > m_nColumns ? keyWords : m_nColumns) + 6;

    ExpandKey(key, keyDataLength, m_key, keyLength);
    if (chain)
        std::memcpy(m_initialChain, chain, size_t(blockSize));
    else
        std::memset(m_initialChain, 0, sizeof(m_initialChain));
    std::memcpy(m_chain, m_initialChain, size_t(blockSize));

    // Encryption round keys: the standard expansion for any key length.
    const int total = m_nColumns * (m_nRounds + 1);
    // The first words are the key itself. One block of words is needed for each round plus one
    // before the first: 44 for a 16-byte key and block, 120 at most.
    for (int i = 0; i < keyWords; ++i)
        m_encryptKey[i] = LoadBE32(m_key + 4 * i);
    uint32_t rcon = 0x01;
    for (int i = keyWords; i < total; ++i) {
        uint32_t temp = m_encryptKey[i - 1];
        if (i % keyWords == 0) {
            // Rotates the word left by one byte, substitutes its bytes and puts the round constant
            // into the top byte.
            temp = SubWord((temp << 8) | (temp >> 24)) ^ (rcon << 24);
            // Doubling in the field keeps the constant within a byte: 0x80 is followed by 0x1b. A
            // short key with a large block goes well past that point.
            rcon = XTime(uint8_t(rcon));
        } else if (keyWords > 6 && i % keyWords == 4) {
            // Reached only with 32-byte keys, which get an extra substitution halfway through each
            // group of eight words.
            temp = SubWord(temp);
        }
        m_encryptKey[i] = m_encryptKey[i - keyWords] ^ temp;
    }

    // Decryption round keys for the equivalent inverse cipher: rounds in
    // reverse order, inner rounds passed through InvMixColumns.
    for (int r = 0; r <= m_nRounds; ++r) {
        for (int j = 0; j < m_nColumns; ++j) {
            uint32_t w = m_encryptKey[(m_nRounds - r) * m_nColumns + j];
            // The first and last keys stay plain because no column mixing comes between them and
            // the ends of the cipher. The inner ones must be mixed because the Td lookups mix the
            // state before the key is added.
            m_decryptKey[r * m_nColumns + j] = (r == 0 || r == m_nRounds) ? w : InverseMixColumn(w);
        }
    }

    m_bInitialised = true;
    return true;
}

void CRijndael::EncryptBlock(const uint8_t* in, uint8_t* out) const
{
    if (m_nColumns == 4)
        EncryptBlock16(in, out);
    else
        EncryptBlockGeneral(in, out);
}

void CRijndael::DecryptBlock(const uint8_t* in, uint8_t* out) const
{
    if (m_nColumns == 4)
        DecryptBlock16(in, out);
    else
        DecryptBlockGeneral(in, out);
}

void CRijndael::EncryptBlock16(const uint8_t* in, uint8_t* out) const
{
    const uint32_t* rk = m_encryptKey;
    // The whole block is loaded before anything is stored, which is what lets in and out be the
    // same buffer.
    uint32_t s0 = LoadBE32(in) ^ rk[0];
    uint32_t s1 = LoadBE32(in + 4) ^ rk[1];
    uint32_t s2 = LoadBE32(in + 8) ^ rk[2];
    uint32_t s3 = LoadBE32(in + 12) ^ rk[3];
    for (int r = 1; r < m_nRounds; ++r) {
        rk += 4;
        // Each lookup substitutes a byte and spreads it over the column. Taking the bytes from
        // columns 0, 1, 2 and 3 performs the row shift in the same step.
        uint32_t t0 = Te0[s0 >> 24] ^ Te1[(s1 >> 16) & 0xff] ^ Te2[(s2 >> 8) & 0xff] ^ Te3[s3 & 0xff] ^ rk[0];
        uint32_t t1 = Te0[s1 >> 24] ^ Te1[(s2 >> 16) & 0xff] ^ Te2[(s3 >> 8) & 0xff] ^ Te3[s0 & 0xff] ^ rk[1];
        uint32_t t2 = Te0[s2 >> 24] ^ Te1[(s3 >> 16) & 0xff] ^ Te2[(s0 >> 8) & 0xff] ^ Te3[s1 & 0xff] ^ rk[2];
        uint32_t t3 = Te0[s3 >> 24] ^ Te1[(s0 >> 16) & 0xff] ^ Te2[(s1 >> 8) & 0xff] ^ Te3[s2 & 0xff] ^ rk[3];
        // Replaced together, since each new word reads all four old ones.
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
// The last round has no column mixing, so it uses the plain S-box and places the bytes by
// shifting.
#define VL_FINAL(a, b, c, d, k)                                                                      \
    ((uint32_t(Sbox[(a) >> 24]) << 24) ^ (uint32_t(Sbox[((b) >> 16) & 0xff]) << 16) ^                \
     (uint32_t(Sbox[((c) >> 8) & 0xff]) << 8) ^ uint32_t(Sbox[(d) & 0xff]) ^ (k))
    StoreBE32(out, VL_FINAL(s0, s1, s2, s3, rk[0]));
    StoreBE32(out + 4, VL_FINAL(s1, s2, s3, s0, rk[1]));
    StoreBE32(out + 8, VL_FINAL(s2, s3, s0, s1, rk[2]));
    StoreBE32(out + 12, VL_FINAL(s3, s0, s1, s2, rk[3]));
#undef VL_FINAL
}

void CRijndael::DecryptBlock16(const uint8_t* in, uint8_t* out) const
{
    const uint32_t* rk = m_decryptKey;
    uint32_t s0 = LoadBE32(in) ^ rk[0];
    uint32_t s1 = LoadBE32(in + 4) ^ rk[1];
    uint32_t s2 = LoadBE32(in + 8) ^ rk[2];
    uint32_t s3 = LoadBE32(in + 12) ^ rk[3];
    for (int r = 1; r < m_nRounds; ++r) {
        rk += 4;
        // Same scheme as encryption, but the bytes come from columns 0, 3, 2 and 1, which shifts
        // the rows back.
        uint32_t t0 = Td0[s0 >> 24] ^ Td1[(s3 >> 16) & 0xff] ^ Td2[(s2 >> 8) & 0xff] ^ Td3[s1 & 0xff] ^ rk[0];
        uint32_t t1 = Td0[s1 >> 24] ^ Td1[(s0 >> 16) & 0xff] ^ Td2[(s3 >> 8) & 0xff] ^ Td3[s2 & 0xff] ^ rk[1];
        uint32_t t2 = Td0[s2 >> 24] ^ Td1[(s1 >> 16) & 0xff] ^ Td2[(s0 >> 8) & 0xff] ^ Td3[s3 & 0xff] ^ rk[2];
        uint32_t t3 = Td0[s3 >> 24] ^ Td1[(s2 >> 16) & 0xff] ^ Td2[(s1 >> 8) & 0xff] ^ Td3[s0 & 0xff] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
#define VL_FINAL(a, b, c, d, k)                                                                      \
    ((uint32_t(InverseSbox[(a) >> 24]) << 24) ^ (uint32_t(InverseSbox[((b) >> 16) & 0xff]) << 16) ^  \
     (uint32_t(InverseSbox[((c) >> 8) & 0xff]) << 8) ^ uint32_t(InverseSbox[(d) & 0xff]) ^ (k))
    StoreBE32(out, VL_FINAL(s0, s3, s2, s1, rk[0]));
    StoreBE32(out + 4, VL_FINAL(s1, s0, s3, s2, rk[1]));
    StoreBE32(out + 8, VL_FINAL(s2, s1, s0, s3, rk[2]));
    StoreBE32(out + 12, VL_FINAL(s3, s2, s1, s0, rk[3]));
#undef VL_FINAL
}

// The 24- and 32-byte block paths, one instance per column count so the
// compiler unrolls the columns and folds the row-shift indices.
template <int NB>
void EncryptColumns(const uint32_t* rk, int rounds, const uint8_t* in, uint8_t* out)
{
    // Row offsets depend on the block size: 1, 2, 3 for six columns, but 1, 3, 4 for eight.
    constexpr int c1 = 1, c2 = NB == 8 ? 3 : 2, c3 = NB == 8 ? 4 : 3;
    uint32_t s[NB], t[NB];
    for (int j = 0; j < NB; ++j)
        s[j] = LoadBE32(in + 4 * j) ^ rk[j];
    for (int r = 1; r < rounds; ++r) {
        rk += NB;
        for (int j = 0; j < NB; ++j)
            t[j] = Te0[s[j] >> 24] ^ Te1[(s[(j + c1) % NB] >> 16) & 0xff] ^ Te2[(s[(j + c2) % NB] >> 8) & 0xff] ^
                   Te3[s[(j + c3) % NB] & 0xff] ^ rk[j];
        for (int j = 0; j < NB; ++j)
            s[j] = t[j];
    }
    rk += NB;
    for (int j = 0; j < NB; ++j) {
        uint32_t w = (uint32_t(Sbox[s[j] >> 24]) << 24) ^ (uint32_t(Sbox[(s[(j + c1) % NB] >> 16) & 0xff]) << 16) ^
                     (uint32_t(Sbox[(s[(j + c2) % NB] >> 8) & 0xff]) << 8) ^ uint32_t(Sbox[s[(j + c3) % NB] & 0xff]);
        StoreBE32(out + 4 * j, w ^ rk[j]);
    }
}

template <int NB>
void DecryptColumns(const uint32_t* rk, int rounds, const uint8_t* in, uint8_t* out)
{
    // The encryption offsets subtracted from NB: 5, 4, 3 for six columns and 7, 5, 4 for eight.
    // Adding these modulo NB steps backwards without a negative index.
    constexpr int c1 = NB - 1, c2 = NB == 8 ? NB - 3 : NB - 2, c3 = NB == 8 ? NB - 4 : NB - 3;
    uint32_t s[NB], t[NB];
    for (int j = 0; j < NB; ++j)
        s[j] = LoadBE32(in + 4 * j) ^ rk[j];
    for (int r = 1; r < rounds; ++r) {
        rk += NB;
        for (int j = 0; j < NB; ++j)
            t[j] = Td0[s[j] >> 24] ^ Td1[(s[(j + c1) % NB] >> 16) & 0xff] ^ Td2[(s[(j + c2) % NB] >> 8) & 0xff] ^
                   Td3[s[(j + c3) % NB] & 0xff] ^ rk[j];
        for (int j = 0; j < NB; ++j)
            s[j] = t[j];
    }
    rk += NB;
    for (int j = 0; j < NB; ++j) {
        uint32_t w = (uint32_t(InverseSbox[s[j] >> 24]) << 24) ^
                     (uint32_t(InverseSbox[(s[(j + c1) % NB] >> 16) & 0xff]) << 16) ^
                     (uint32_t(InverseSbox[(s[(j + c2) % NB] >> 8) & 0xff]) << 8) ^
                     uint32_t(InverseSbox[s[(j + c3) % NB] & 0xff]);
        StoreBE32(out + 4 * j, w ^ rk[j]);
    }
}

void CRijndael::EncryptBlockGeneral(const uint8_t* in, uint8_t* out) const
{
    // MakeKey admits 4, 6 or 8 columns and EncryptBlock has taken the case of 4, so the other
    // branch means 8.
    if (m_nColumns == 6)
        EncryptColumns<6>(m_encryptKey, m_nRounds, in, out);
    else
        EncryptColumns<8>(m_encryptKey, m_nRounds, in, out);
}

void CRijndael::DecryptBlockGeneral(const uint8_t* in, uint8_t* out) const
{
    if (m_nColumns == 6)
        DecryptColumns<6>(m_decryptKey, m_nRounds, in, out);
    else
        DecryptColumns<8>(m_decryptKey, m_nRounds, in, out);
}

bool CRijndael::Encrypt(const uint8_t* in, uint8_t* out, int32_t n)
{
    if (!AcceptsLength(n) || !in || !out)
        return false;
    // m_chain is not reset here, so successive calls carry on one message; call ResetChain before
    // starting another.
    vl_crypt::ChainEncrypt(*this, m_nMode, size_t(m_nBlockSize), m_chain, in, out, size_t(n / m_nBlockSize));
    return true;
}

bool CRijndael::Decrypt(const uint8_t* in, uint8_t* out, int32_t n)
{
    if (!AcceptsLength(n) || !in || !out)
        return false;
    vl_crypt::ChainDecrypt(*this, m_nMode, size_t(m_nBlockSize), m_chain, in, out, size_t(n / m_nBlockSize));
    return true;
}

void CRijndael::ResetChain()
{
    // Goes back to the chain given to MakeKey; the round keys stay as they are.
    std::memcpy(m_chain, m_initialChain, sizeof(m_chain));
}

bool CRijndael::Signature(uint8_t* out)
{
    if (!m_bInitialised || !out)
        return false;
    char parameters[64];
    // The numbers are joined without separators: block 16, key 32, mode 1 and padding 0 give
    // "163210". The order is part of the signature, and the starting chain does not enter it.
    std::snprintf(parameters, sizeof(parameters), "%d%d%d%d", int(m_nBlockSize), int(m_nKeyLength),
                  int(m_nMode), int(m_nPadding));
    MakeSignature("RIJNDAEL", m_key, m_nKeyLength, parameters, out);
    return true;
}
