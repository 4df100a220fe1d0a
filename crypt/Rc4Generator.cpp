/*
 * Produces the ARC4 keystream from a 256-byte permutation and two indices, keeping a copy of the
 * freshly keyed permutation so that Reset can replay the stream without the key.
 */
#include "crypt/Rc4Generator.h"

#include <cstring>

CRc4Generator::CRc4Generator()
    : m_bKeyed(false), m_i(0), m_j(0)
{
    std::memset(m_initial, 0, sizeof(m_initial));
    std::memset(m_state, 0, sizeof(m_state));
}

void CRc4Generator::Key(const uint8_t* key, int32_t length)
{
    if (!key || length < 1)
        return;
    if (length > 256)
        length = 256;
    for (int k = 0; k < 256; ++k)
        m_state[k] = uint8_t(k);
    uint8_t j = 0;
    for (int t = 0; t < 256; ++t) {
        // The key repeats when shorter than 256 bytes: with 5 bytes, step 7 uses key[2].
        j = uint8_t(j + m_state[t] + key[t % length]);
        uint8_t swap = m_state[t];
        m_state[t] = m_state[j];
        m_state[j] = swap;
    }
    std::memcpy(m_initial, m_state, sizeof(m_initial));
    m_i = m_j = 0;
    m_bKeyed = true;
}

uint8_t CRc4Generator::Next()
{
    if (!m_bKeyed)
        return 0;
    // The indices are uint8_t, so they wrap from 255 to 0 and stay inside the table.
    m_i = uint8_t(m_i + 1);
    m_j = uint8_t(m_j + m_state[m_i]);
    uint8_t swap = m_state[m_i];
    m_state[m_i] = m_state[m_j];
    m_state[m_j] = swap;
    return m_state[uint8_t(m_state[m_i] + m_state[m_j])];
}

void CRc4Generator::Reset()
{
    if (!m_bKeyed)
        return;
    std::memcpy(m_state, m_initial, sizeof(m_state));
    m_i = m_j = 0;
}
