#pragma once

#include "crypt/Cipher.h"

// Rijndael with block and key lengths of 16, 24 or 32 bytes each. With a
// 16-byte block it is AES; the container header uses 32-byte blocks.
class CRijndael : public CCipher
{
public:
    enum { MaxBlockSize = 32, MaxKeyLength = 32, MaxRounds = 14 };

    CRijndael();
    ~CRijndael() override;

    // Keys the cipher. keyLength and blockSize must each be 16, 24 or 32,
    // mode (0 ECB, 1 CBC, 2 CFB) and padding 0..2, key non-null with at
    // least one byte of key data, which is repeated cyclically to keyLength
    // bytes. chain gives blockSize bytes of initial chain (null: zeros).
    // Returns false and leaves the object inert when a check fails.
    bool MakeKey(const uint8_t* key, int32_t keyDataLength, const uint8_t* chain,
                 int32_t keyLength, int32_t blockSize, int32_t mode, int32_t padding);

    bool Signature(uint8_t* out) override;
    bool Encrypt(const uint8_t* in, uint8_t* out, int32_t n) override;
    bool Decrypt(const uint8_t* in, uint8_t* out, int32_t n) override;
    void ResetChain() override;

    // One block under the current key, outside any chain; in and out may be
    // the same buffer.
    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;

    int32_t GetRounds() const { return m_nRounds; }

private:
    void EncryptBlock16(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock16(const uint8_t* in, uint8_t* out) const;
    void EncryptBlockGeneral(const uint8_t* in, uint8_t* out) const;
    void DecryptBlockGeneral(const uint8_t* in, uint8_t* out) const;

    int32_t m_nRounds;
    int32_t m_nColumns;  // block size in 32-bit words
    uint8_t m_key[MaxKeyLength];
    uint8_t m_initialChain[MaxBlockSize];
    uint8_t m_chain[MaxBlockSize];
    uint32_t m_encryptKey[(MaxRounds + 1) * 8];
    uint32_t m_decryptKey[(MaxRounds + 1) * 8];
};
