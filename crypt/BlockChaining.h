#pragma once

#include <cstdint>
#include <cstring>

// The three chaining modes shared by every block cipher of the library,
// written once over the cipher's single-block operations. C provides
// EncryptBlock(in, out) and DecryptBlock(in, out) for blocks of blockSize
// bytes. chain is the current chain and is left where the last block left
// it. in and out may be the same buffer: every cipher block is copied
// before the output may overwrite it.
//
//   ECB  X = E(P)             P = D(X)
//   CBC  X = E(P ^ Q); Q = X  P = D(X) ^ Q; Q = X
//   CFB  X = P ^ E(Q); Q = X  P = X ^ E(Q); Q = X   (whole-block feedback)
//
// Any mode value other than CBC or CFB runs as ECB.

namespace vl_crypt {

enum { MaxChainedBlock = 256 };

inline void XorBytes(uint8_t* dst, const uint8_t* a, const uint8_t* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = uint8_t(a[i] ^ b[i]);
}

template <class C>
void ChainEncrypt(const C& cipher, int32_t mode, size_t blockSize, uint8_t* chain,
                  const uint8_t* in, uint8_t* out, size_t blocks)
{
    uint8_t work[MaxChainedBlock];
    for (size_t b = 0; b < blocks; ++b, in += blockSize, out += blockSize) {
        if (mode == 1) {
            XorBytes(work, in, chain, blockSize);
            cipher.EncryptBlock(work, out);
            std::memcpy(chain, out, blockSize);
        } else if (mode == 2) {
            cipher.EncryptBlock(chain, work);
            XorBytes(out, in, work, blockSize);
            std::memcpy(chain, out, blockSize);
        } else {
            cipher.EncryptBlock(in, out);
        }
    }
}

template <class C>
void ChainDecrypt(const C& cipher, int32_t mode, size_t blockSize, uint8_t* chain,
                  const uint8_t* in, uint8_t* out, size_t blocks)
{
    uint8_t work[MaxChainedBlock];
    uint8_t saved[MaxChainedBlock];
    for (size_t b = 0; b < blocks; ++b, in += blockSize, out += blockSize) {
        if (mode == 1) {
            std::memcpy(saved, in, blockSize);
            cipher.DecryptBlock(saved, work);
            XorBytes(out, work, chain, blockSize);
            std::memcpy(chain, saved, blockSize);
        } else if (mode == 2) {
            std::memcpy(saved, in, blockSize);
            cipher.EncryptBlock(chain, work);
            XorBytes(out, saved, work, blockSize);
            std::memcpy(chain, saved, blockSize);
        } else {
            cipher.DecryptBlock(in, out);
        }
    }
}

} // namespace vl_crypt
