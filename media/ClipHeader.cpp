#include "media/ClipHeader.h"

#include <windows.h>

#include <cstring>

namespace {

uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

bool Is(const uint8_t* p, const char* fourCc) { return std::memcmp(p, fourCc, 4) == 0; }

// An AVI needs its header list whole and the start of its frame list: a
// file cut off later still plays up to where it ends.
ClipHeader CheckAvi(uint64_t fileSize, const ClipReader& read)
{
    bool headersWhole = false;
    uint64_t pos = 12;
    // Top-level chunks before the frames are few (headers, info, junk);
    // the bound keeps a forged file from walking long.
    for (int chunk = 0; chunk < 256 && pos + 12 <= fileSize; ++chunk) {
        uint8_t head[12];
        if (read(pos, head, sizeof(head)) != sizeof(head))
            break;
        const uint64_t size = Le32(head + 4);
        if (Is(head, "LIST") && Is(head + 8, "hdrl"))
            headersWhole = pos + 8 + size <= fileSize;
        else if (Is(head, "LIST") && Is(head + 8, "movi"))
            return headersWhole ? ClipHeader::kPlayable : ClipHeader::kDamaged;
        pos += 8 + size + (size & 1);
    }
    return ClipHeader::kDamaged;
}

bool HasMpegStartCode(const uint8_t* head, size_t size)
{
    // A program stream's pack header or a video sequence header, within the
    // first bytes (some streams start with padding).
    for (size_t i = 0; i + 4 <= size; ++i)
        if (head[i] == 0 && head[i + 1] == 0 && head[i + 2] == 1 && (head[i + 3] == 0xBA || head[i + 3] == 0xB3))
            return true;
    return false;
}

bool IsOtherContainer(const uint8_t* head, size_t size)
{
    static const uint8_t kAsf[4] = {0x30, 0x26, 0xB2, 0x75};
    static const uint8_t kMatroska[4] = {0x1A, 0x45, 0xDF, 0xA3};
    if (size < 12)
        return false;
    if (std::memcmp(head, kAsf, 4) == 0 || std::memcmp(head, kMatroska, 4) == 0 || Is(head, "OggS") ||
        std::memcmp(head, "FLV", 3) == 0 || Is(head, "RIFF"))
        return true;
    // A transport stream: sync bytes one packet apart.
    if (head[0] == 0x47 && size > 188 && head[188] == 0x47)
        return true;
    // QuickTime and MPEG-4: the first atom's type.
    return Is(head + 4, "ftyp") || Is(head + 4, "moov") || Is(head + 4, "mdat") || Is(head + 4, "free") ||
           Is(head + 4, "wide") || Is(head + 4, "skip");
}

}  // namespace

ClipHeader CheckClipHeader(uint64_t fileSize, const ClipReader& read)
{
    uint8_t head[2048];
    const size_t got = read(0, head, static_cast<size_t>(fileSize < sizeof(head) ? fileSize : sizeof(head)));
    if (got >= 12 && Is(head, "RIFF") && Is(head + 8, "AVI "))
        return CheckAvi(fileSize, read);
    if (HasMpegStartCode(head, got) || IsOtherContainer(head, got))
        return ClipHeader::kPlayable;
    return ClipHeader::kDamaged;
}

ClipHeader CheckClipHeader(const wchar_t* path)
{
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ClipHeader::kUnreadable;
    LARGE_INTEGER size;
    ClipHeader result = ClipHeader::kUnreadable;
    if (::GetFileSizeEx(file, &size)) {
        result = CheckClipHeader(static_cast<uint64_t>(size.QuadPart), [file](uint64_t offset, void* buffer,
                                                                             size_t count) -> size_t {
            LARGE_INTEGER at;
            at.QuadPart = static_cast<LONGLONG>(offset);
            DWORD read = 0;
            if (!::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
                !::ReadFile(file, buffer, static_cast<DWORD>(count), &read, nullptr))
                return 0;
            return read;
        });
    }
    ::CloseHandle(file);
    return result;
}
