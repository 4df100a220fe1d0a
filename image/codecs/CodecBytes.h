// Little-endian fields of file headers, read from and written to byte
// arrays, so no codec depends on the compiler's structure packing.
#pragma once

#include "image/PixFile.h"

#include <cstdint>
#include <cstdio>

inline uint16_t GetLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutLE16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLE32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Bytes left between the stream's position and its end; -1 when the
// stream cannot tell.
inline int64_t StreamBytesLeft(CPixFile* f)
{
    int32_t pos = f->Tell(), size = f->Size();
    if (pos < 0 || size < 0 || size < pos)
        return -1;
    return static_cast<int64_t>(size) - pos;
}

// Bytes left between the stream's position and its end (0 when unknown).
inline uint64_t BytesLeft(CPixFile* f)
{
    int32_t pos = f->Tell(), size = f->Size();
    if (pos < 0 || size < 0 || size < pos)
        return 0;
    return static_cast<uint64_t>(size - pos);
}
