#pragma once

#include "crypt/Cipher.h"

// Type codes of CreateCipher.
enum CipherType
{
    CipherRijndael = 1,
    CipherTea = 2,
    CipherBlowfish = 3,
    CipherXor256Block = 4,
    CipherXor256Stream = 5,
};

// Makes a cipher of the given type keyed from keyDataLength bytes of key,
// with an all-zero initial chain. Parameters a class does not take are
// ignored. Returns null for an unknown type; an object whose MakeKey refused
// the parameters is returned uninitialised. The caller deletes the object.
CCipher* CreateCipher(int32_t type, const uint8_t* key, int32_t keyDataLength, int32_t keyLength,
                      int32_t blockSize, int32_t mode, int32_t padding);
