/*
 * Enciphers and deciphers single 8-byte blocks with tables held in the object. MakeKey has to
 * succeed first: it mixes the key into m_p, then replaces m_p and m_s with output of EncryptWords.
 * EncryptBlock and DecryptBlock convert between bytes and words around EncryptWords and
 * DecryptWords, which only read those tables.
 */
#include "crypt/Blowfish.h"

#include "crypt/BlockChaining.h"
#include "crypt/BlowfishTables.h"
#include "crypt/ByteOrder.h"

#include <cstdio>
#include <cstring>

CBlowfish::CBlowfish()
{
    std::memcpy(m_p, kBlowfishInitialP, sizeof(m_p));
    std::memcpy(m_s, kBlowfishInitialS, sizeof(m_s));
}

CBlowfish::~CBlowfish()
{
}

bool CBlowfish::MakeKey(const uint8_t* key, int32_t keyDataLength, const uint8_t* chain, int32_t mode,
                        int32_t padding)
{
    // Cleared before the checks, so a refused re-keying leaves the object inert even if it held a
    // key before.
    m_bInitialised = false;
    if (!CheckCommon(key, keyDataLength) || !CheckModeAndPadding(mode, padding))
        return false;
    m_nMode = mode;
    m_nPadding = padding;
    ExpandKey(key, keyDataLength, m_key, BlowfishKeyLength);
    SetInitialChain(chain);

    // An earlier MakeKey has overwritten both tables, so keying starts again from the initial
    // values.
    std::memcpy(m_p, kBlowfishInitialP, sizeof(m_p));
    std::memcpy(m_s, kBlowfishInitialS, sizeof(m_s));
    int k = 0;
    for (int i = 0; i < Rounds + 2; ++i) {
        uint32_t word = 0;
        for (int b = 0; b < 4; ++b) {
            word = (word << 8) | m_key[k];
            // The 18 words take 72 bytes, so k wraps after 14 words and m_p[14] starts again at
            // key byte 0.
            k = (k + 1) % BlowfishKeyLength;
        }
        m_p[i] ^= word;
    }
    uint32_t left = 0, right = 0;
    for (int i = 0; i < Rounds + 2; i += 2) {
        // left and right carry over from call to call, and each call already uses the entries
        // replaced so far, so the order of these loops is part of the key schedule.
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
    // Each pass above does two rounds with the halves trading roles instead of being swapped, so
    // they are crossed once here.
    left = r;
    right = l;
}

void CBlowfish::DecryptWords(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    // The same network with m_p taken backwards: i runs 17, 15 and so on to 3, which leaves m_p[1]
    // and m_p[0] for the end.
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

