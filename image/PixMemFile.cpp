/*
 * Serves stream reads and writes from one block of memory, tracked by a position, a data size and
 * a capacity (m_Edge). A non-null m_pBuffer is what marks the stream open, and m_bFreeOnClose says
 * whether the stream owns that block. Write and PutC both go through Reserve, which calls Alloc
 * for room and zeroes any gap, before they store bytes and raise the size. A stream built without
 * a buffer needs Open before use.
 */
#include "image/PixMemFile.h"

#include <cstdlib>
#include <cstring>

namespace {
// Positions and sizes are 32-bit signed in the stream interface.
const uint64_t kMaxStreamBytes = 0x7FFFFFFF;
}

CPixMemFile::CPixMemFile(uint8_t* buffer, uint32_t size)
    : m_pBuffer(buffer), m_Size(size), m_bFreeOnClose(buffer == nullptr), m_Position(0),
      m_Edge(static_cast<int32_t>(size))
{
}

CPixMemFile::~CPixMemFile() { Close(); }

bool CPixMemFile::Open()
{
    if (m_pBuffer)
        return false;
    m_Position = 0;
    m_Size = 0;
    m_Edge = 0;
    // One byte gives a non-null pointer, which marks the stream open. m_Edge stays 0, so the first
    // write still goes through Alloc.
    m_pBuffer = static_cast<uint8_t*>(malloc(1));
    m_bFreeOnClose = true;
    return m_pBuffer != nullptr;
}

// The stream goes on using the block after a detach. The pointer holds only until a write outgrows
// the capacity, since Alloc then switches to another block.
uint8_t* CPixMemFile::GetBuffer(bool bDetachBuffer)
{
    // Only a detach changes ownership: asking for a caller's buffer without
    // detaching must not make the stream free memory it never owned.
    if (bDetachBuffer)
        m_bFreeOnClose = false;
    return m_pBuffer;
}

bool CPixMemFile::Close()
{
    if (m_pBuffer && m_bFreeOnClose) {
        free(m_pBuffer);
        // Cleared so that the destructor's Close, after an explicit one, does not free the block
        // twice.
        m_pBuffer = nullptr;
        m_Size = 0;
    }
    return true;
}

void CPixMemFile::Free() { Close(); }

size_t CPixMemFile::Read(void* buffer, size_t size, size_t count)
{
    if (!buffer || !m_pBuffer || m_Position < 0 || static_cast<uint32_t>(m_Position) >= m_Size)
        return 0;
    uint64_t want = static_cast<uint64_t>(size) * count;
    if (want == 0 || size == 0)
        return 0;
    uint64_t left = m_Size - static_cast<uint32_t>(m_Position);
    size_t n = static_cast<size_t>(want < left ? want : left);
    memcpy(buffer, m_pBuffer + m_Position, n);
    m_Position += static_cast<int32_t>(n);
    // Only whole elements are counted, though a partial last one is copied and passed over: with
    // 10 bytes left, size 4 and count 3, 10 bytes are copied and 2 is returned.
    return n / size;
}

bool CPixMemFile::Alloc(uint64_t needed)
{
    if (needed <= static_cast<uint64_t>(m_Edge))
        return true;
    // Rounds up to the next 4096 boundary, strictly above the need: 1 gives 4096, 4096 gives 8192.
    uint64_t capacity = ((needed >> 12) + 1) << 12;
    if (capacity > kMaxStreamBytes + 1)
        return false;
    uint8_t* grown;
    if (m_pBuffer && !m_bFreeOnClose) {
        // A caller's buffer (or a detached one) is not ours to reallocate.
        grown = static_cast<uint8_t*>(malloc(static_cast<size_t>(capacity)));
        if (grown && m_Size)
            memcpy(grown, m_pBuffer, m_Size);
    } else {
        grown = static_cast<uint8_t*>(realloc(m_pBuffer, static_cast<size_t>(capacity)));
    }
    // The old block is still intact here, because a failed realloc does not free it.
    if (!grown)
        return false;
    m_pBuffer = grown;
    m_bFreeOnClose = true;
    // The largest capacity, 0x80000000, does not fit an int32_t, so the recorded edge stops one
    // byte short.
    m_Edge = static_cast<int32_t>(capacity > kMaxStreamBytes ? kMaxStreamBytes : capacity);
    return true;
}

bool CPixMemFile::Reserve(uint64_t end)
{
    if (end > kMaxStreamBytes)
        return false;
    if (end > static_cast<uint64_t>(m_Edge) && !Alloc(end))
        return false;
    // Bytes skipped by a seek past the end are defined as zero rather than
    // left as whatever the allocator handed back.
    if (static_cast<uint64_t>(m_Position) > m_Size)
        memset(m_pBuffer + m_Size, 0, static_cast<size_t>(m_Position - m_Size));
    return true;
}

size_t CPixMemFile::Write(const void* buffer, size_t size, size_t count)
{
    if (!m_pBuffer || !buffer)
        return 0;
    uint64_t n = static_cast<uint64_t>(size) * count;
    // A product that wrapped past 64 bits does not divide back to count, so it is refused.
    if (n == 0 || (size && n / size != count))
        return 0;
    uint64_t end = static_cast<uint64_t>(m_Position) + n;
    if (!Reserve(end))
        return 0;
    memcpy(m_pBuffer + m_Position, buffer, static_cast<size_t>(n));
    m_Position = static_cast<int32_t>(end);
    if (static_cast<uint32_t>(m_Position) > m_Size)
        m_Size = static_cast<uint32_t>(m_Position);
    return count;
}

// A target before the start becomes 0: size 100, origin 2, offset -150 gives -50, then 0. A target
// past the end is accepted and allocates nothing until a write.
bool CPixMemFile::Seek(int32_t offset, int origin)
{
    if (!m_pBuffer)
        return false;
    int64_t base;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = m_Position; break;
    case 2: base = m_Size; break;
    default: return false;
    }
    int64_t pos = base + offset;
    if (pos < 0)
        pos = 0;
    if (pos > static_cast<int64_t>(kMaxStreamBytes))
        return false;
    m_Position = static_cast<int32_t>(pos);
    return true;
}

int32_t CPixMemFile::Tell() { return m_pBuffer ? m_Position : -1; }

int32_t CPixMemFile::Size() { return m_pBuffer ? static_cast<int32_t>(m_Size) : -1; }

bool CPixMemFile::Flush() { return m_pBuffer != nullptr; }

bool CPixMemFile::Eof()
{
    if (!m_pBuffer)
        return true;
    return static_cast<int64_t>(m_Position) >= static_cast<int64_t>(m_Size);
}

// A position exactly at the end is Eof but no error; only one beyond it returns 1.
int32_t CPixMemFile::Error()
{
    if (!m_pBuffer)
        return -1;
    return static_cast<int64_t>(m_Position) > static_cast<int64_t>(m_Size) ? 1 : 0;
}

bool CPixMemFile::PutC(unsigned char c)
{
    if (!m_pBuffer)
        return false;
    if (!Reserve(static_cast<uint64_t>(m_Position) + 1))
        return false;
    // m_pBuffer is read after Reserve, which may have moved the block.
    m_pBuffer[m_Position++] = c;
    if (static_cast<uint32_t>(m_Position) > m_Size)
        m_Size = static_cast<uint32_t>(m_Position);
    return true;
}

int32_t CPixMemFile::GetC()
{
    // Eof is also true without a buffer, so this one test covers the null pointer.
    if (Eof())
        return -1;
    return m_pBuffer[m_Position++];
}
