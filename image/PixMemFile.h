// CPixMemFile: a CPixFile over a growable memory buffer.
//
// Built over a caller's buffer it reads that buffer in place and never frees
// it; after Open it owns a buffer that grows in steps of 4096 bytes. A write
// past the end of a caller's buffer copies the data into an owned buffer
// first, since the caller's block cannot be reallocated.
#pragma once

#include "image/PixFile.h"

#include <cstdint>

class CPixMemFile : public CPixFile {
public:
    explicit CPixMemFile(uint8_t* buffer = nullptr, uint32_t size = 0);
    ~CPixMemFile() override;
    CPixMemFile(const CPixMemFile&) = delete;
    CPixMemFile& operator=(const CPixMemFile&) = delete;

    bool Open();
    // With detach the caller takes the buffer over (free it with
    // CPixImage::FreeMemory) and Close leaves it alone.
    uint8_t* GetBuffer(bool bDetachBuffer = true);

    bool Close() override;
    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    bool Seek(int32_t offset, int origin) override;
    int32_t Tell() override;
    int32_t Size() override;
    bool Flush() override;
    bool Eof() override;
    int32_t Error() override;
    bool PutC(unsigned char c) override;
    int32_t GetC() override;

    int32_t GetCapacity() const { return m_Edge; }

protected:
    bool Alloc(uint64_t needed);
    void Free();
    // Makes the bytes up to `end` valid for writing: grows the buffer and
    // zeroes any gap a seek past the end left between the data and `end`.
    bool Reserve(uint64_t end);

    uint8_t* m_pBuffer;
    uint32_t m_Size;
    bool m_bFreeOnClose;
    int32_t m_Position;
    int32_t m_Edge;
};
