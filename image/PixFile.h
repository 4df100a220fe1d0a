// CPixFile: the byte stream every codec reads and writes through, so one
// decoder serves a disk file, a caller's FILE* and a block of memory.
#pragma once

#include <cstddef>
#include <cstdint>

class CPixFile {
public:
    virtual ~CPixFile() = default;
    virtual bool Close() = 0;
    // Number of whole items read or written.
    virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t size, size_t count) = 0;
    // origin: 0 from the start, 1 from the current position, 2 from the end.
    virtual bool Seek(int32_t offset, int origin) = 0;
    virtual int32_t Tell() = 0;
    virtual int32_t Size() = 0;
    virtual bool Flush() = 0;
    virtual bool Eof() = 0;
    virtual int32_t Error() = 0;
    virtual bool PutC(unsigned char c) { return Write(&c, 1, 1) == 1; }
    // The byte 0..255, or -1.
    virtual int32_t GetC() = 0;
};
