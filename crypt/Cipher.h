#pragma once

#include <cstdint>

// Common interface of the library's symmetric ciphers. Each class keys itself
// once through its own MakeKey; until a MakeKey accepted its parameters the
// object stays inert and every operation leaves its output untouched.
//
// Block ciphers work on whole blocks only and never pad: a length that is
// not a whole number of blocks is refused. The chain runs on across calls,
// so one message may be handed over in pieces; ResetChain starts the next
// message from the initial chain.
class CCipher
{
public:
    enum { SignatureSize = 32 };
    enum Mode { ModeEcb = 0, ModeCbc = 1, ModeCfb = 2 };

    virtual ~CCipher();

    // Writes the 32-byte SHA-256 digest of the class name, the expanded key
    // and the parameters to out. Returns false (writing nothing) when the
    // object has no key.
    virtual bool Signature(uint8_t* out) = 0;

    // Transforms n bytes of in into out (they may be the same buffer).
    // Returns false, writing nothing, when the object has no key, n is not
    // positive, or n is not a whole number of blocks.
    virtual bool Encrypt(const uint8_t* in, uint8_t* out, int32_t n) = 0;
    virtual bool Decrypt(const uint8_t* in, uint8_t* out, int32_t n) = 0;

    // Back to the state right after MakeKey.
    virtual void ResetChain() = 0;

    bool IsInitialised() const { return m_bInitialised; }
    // Bytes per block; -1 for the stream cipher, which takes any length.
    int32_t GetBlockSize() const { return m_nBlockSize; }
    int32_t GetKeyLength() const { return m_nKeyLength; }
    int32_t GetMode() const { return m_nMode; }
    int32_t GetPadding() const { return m_nPadding; }

protected:
    CCipher(int32_t blockSize, int32_t keyLength);

    // The checks every MakeKey starts with.
    static bool CheckCommon(const uint8_t* key, int32_t keyDataLength);
    static bool CheckModeAndPadding(int32_t mode, int32_t padding);
    // key[i] = keyData[i mod keyDataLength] for i < keyLength.
    static void ExpandKey(const uint8_t* keyData, int32_t keyDataLength, uint8_t* key, int32_t keyLength);
    // Digest of name + key bytes + parameter text, taken up to the first
    // zero byte (so a zero key byte ends the hashed text there).
    static void MakeSignature(const char* name, const uint8_t* key, int32_t keyLength,
                              const char* parameters, uint8_t* out);
    // Whether n is positive and a whole number of blocks.
    bool AcceptsLength(int32_t n) const;

    bool m_bInitialised;
    int32_t m_nBlockSize;
    int32_t m_nKeyLength;
    int32_t m_nMode;
    int32_t m_nPadding;
};
