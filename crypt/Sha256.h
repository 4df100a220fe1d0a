#pragma once

#include <cstdint>

// SHA-256 digest of a byte string. The cipher classes use it to turn their
// name, key and parameters into a 32-byte signature.
class CSha256
{
public:
    enum { DigestSize = 32, BlockSize = 64 };

    CSha256();

    // Starts a new message: standard initial hash values, no bytes seen.
    void Init();

    // Appends length bytes to the message. A length below 1 is ignored.
    void Update(const void* data, int32_t length);

    // Pads the message, writes the 32-byte digest to out and returns 1.
    // An empty message has a digest like any other (e3b0c442...b855).
    // The object must be Init'ed again before the next message.
    int Final(uint8_t* out);

    // One-call digest of a whole buffer.
    static void Digest(const void* data, int32_t length, uint8_t* out);

private:
    void Compress(const uint8_t* block);

    uint32_t m_state[8];
    uint32_t m_bitCount[2];     // low half first
    uint8_t m_buffer[BlockSize];
    int32_t m_buffered;
};
