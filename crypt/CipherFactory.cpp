#include "crypt/CipherFactory.h"

#include "crypt/Blowfish.h"
#include "crypt/Rijndael.h"
#include "crypt/Tea.h"
#include "crypt/Xor256Block.h"
#include "crypt/Xor256Stream.h"

namespace {

// The factory's ciphers always start from an all-zero chain; 256 bytes
// cover the largest block.
const uint8_t kZeroChain[256] = {};

// Pass and step counts the factory gives the XOR256 block cipher, and the
// round count of the stream cipher.
const int32_t kXorPasses = 4;
const int32_t kXorSteps = 4;
const int32_t kXorRounds = 4;

} // namespace

CCipher* CreateCipher(int32_t type, const uint8_t* key, int32_t keyDataLength, int32_t keyLength,
                      int32_t blockSize, int32_t mode, int32_t padding)
{
    switch (type) {
    case CipherRijndael: {
        CRijndael* cipher = new CRijndael;
        cipher->MakeKey(key, keyDataLength, kZeroChain, keyLength, blockSize, mode, padding);
        return cipher;
    }
    case CipherTea: {
        CTea* cipher = new CTea;
        cipher->MakeKey(key, keyDataLength, kZeroChain, mode, padding);
        return cipher;
    }
    case CipherBlowfish: {
        CBlowfish* cipher = new CBlowfish;
        cipher->MakeKey(key, keyDataLength, kZeroChain, mode, padding);
        return cipher;
    }
    case CipherXor256Block: {
        CXor256Block* cipher = new CXor256Block;
        cipher->MakeKey(key, keyDataLength, kZeroChain, blockSize, kXorPasses, kXorSteps, mode, padding);
        return cipher;
    }
    case CipherXor256Stream: {
        CXor256Stream* cipher = new CXor256Stream;
        cipher->MakeKey(key, keyDataLength, kXorRounds);
        return cipher;
    }
    default:
        return nullptr;
    }
}
