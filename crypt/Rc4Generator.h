#pragma once

#include <cstdint>

// ARC4 keystream generator that can return to its keyed state. The XOR256
// ciphers draw their key bytes from it.
class CRc4Generator
{
public:
    CRc4Generator();

    // Runs the ARC4 key schedule over length key bytes (1..256; larger
    // lengths use the first 256). Does nothing for a length below 1.
    void Key(const uint8_t* key, int32_t length);

    // The next keystream byte; 0 while the generator has no key.
    uint8_t Next();

    // Back to the state right after Key; does nothing before Key.
    void Reset();

    bool IsKeyed() const { return m_bKeyed; }

private:
    bool m_bKeyed;
    uint8_t m_initial[256];
    uint8_t m_state[256];
    uint8_t m_i;
    uint8_t m_j;
};
