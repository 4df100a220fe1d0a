// flvmdi.exe "<file.flv>" /x: gives an FLV file its onMetaData tag, with
// the key frame index a Flash player seeks by (CFlvMetaWriter). The file is
// replaced in one step by a rewritten copy; a file that is not FLV is left
// as it was.
#include "platform/converters/ConverterFilesWin.h"
#include "platform/converters/FlvFile.h"
#include "platform/converters/FlvMetaWriter.h"
#include "platform/process/HiddenProcessWin.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

const char kProgram[] = "flvmdi";

// Fills *bytes with the file's full content, or returns false with the reason in *error. An empty
// file counts as read: the loop never runs, and CFlvFile::Parse gets zero bytes to judge.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error)
{
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = "cannot open \"" + path + "\": " + SystemErrorText(::GetLastError());
        return false;
    }
    LARGE_INTEGER size = {};
    bool ok = ::GetFileSizeEx(file, &size) != 0;
    if (ok)
        bytes->resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (ok && done < bytes->size()) {
        // ReadFile takes a 32-bit count, so the file comes in steps of at most 16 MiB. A 40 MiB
        // file takes three: 16, 16 and 8. A step that delivers less than asked ends the loop as a
        // failure.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes->size() - done, 1u << 24));
        DWORD read = 0;
        ok = ::ReadFile(file, bytes->data() + done, chunk, &read, nullptr) && read == chunk;
        done += read;
    }
    if (!ok)
        *error = "cannot read \"" + path + "\": " + SystemErrorText(::GetLastError());
    ::CloseHandle(file);
    return ok;
}

// Collects the writer's small pieces into large writes.
class CBufferedFile {
public:
    // The handle stays the caller's: this class neither closes it nor flushes when destroyed, so
    // the last pieces reach the file only through a final Flush().
    explicit CBufferedFile(HANDLE file) : m_file(file) { m_buffer.reserve(kSize); }
    bool Put(const uint8_t* bytes, size_t count)
    {
        // Flushing before anything else keeps the bytes in order. A piece larger than the whole
        // buffer always gets here too, so the direct write below finds the buffer already emptied.
        if (m_buffer.size() + count > kSize && !Flush())
            return false;
        if (count > kSize)
            return WriteAll(bytes, count);
        m_buffer.insert(m_buffer.end(), bytes, bytes + count);
        return true;
    }
    bool Flush()
    {
        // With an empty buffer WriteAll makes no call and reports success, so an extra Flush()
        // does no harm.
        const bool ok = WriteAll(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }

private:
    static constexpr size_t kSize = 1 << 20;
    bool WriteAll(const uint8_t* bytes, size_t count)
    {
        while (count > 0) {
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count, 1u << 24));
            DWORD written = 0;
            if (!::WriteFile(m_file, bytes, chunk, &written, nullptr) || written != chunk)
                return false;
            bytes += chunk;
            count -= chunk;
        }
        return true;
    }
    HANDLE m_file;
    std::vector<uint8_t> m_buffer;
};

bool WriteNewFile(const CFlvMetaWriter& writer, const std::string& path, std::string* error)
{
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = "cannot write \"" + path + "\": " + SystemErrorText(::GetLastError());
        return false;
    }
    CBufferedFile out(file);
    // The three steps depend on their order: the writer hands over its pieces, Flush() passes on
    // what is still buffered, and FlushFileBuffers pushes it to the disk before Run puts the file
    // in the old one's place.
    bool ok = writer.Write([&out](const uint8_t* bytes, size_t count) { return out.Put(bytes, count); }) &&
              out.Flush() && ::FlushFileBuffers(file);
    if (!ok)
        *error = "cannot write \"" + path + "\": " + SystemErrorText(::GetLastError());
    // The handle is closed on success and failure alike. A failed close counts only when nothing
    // failed earlier, so the first reason is kept.
    if (!::CloseHandle(file) && ok) {
        *error = "cannot write \"" + path + "\": " + SystemErrorText(::GetLastError());
        ok = false;
    }
    return ok;
}

int Run(const std::string& path)
{
    std::string error;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes, &error))
        return Report(kProgram, error);
    CFlvFile flv;
    if (!flv.Parse(bytes.data(), bytes.size()))
        return Report(kProgram, "\"" + path + "\" is not an FLV file: " + flv.Error());
    // The writer refers to flv and to the bytes behind it, so both stay alive and unchanged until
    // WriteNewFile is done.
    const CFlvMetaWriter writer(flv);
    if (!writer.Error().empty())
        return Report(kProgram, "\"" + path + "\": " + writer.Error());
    const std::string temp = MakeTempFileIn(FolderOf(path), &error);
    if (temp.empty())
        return Report(kProgram, error);
    // The move is tried only after a complete write, so a failed write leaves the file at path as
    // it was. Either failure removes the temporary copy.
    if (!WriteNewFile(writer, temp, &error) || !MoveIntoPlace(temp, path, &error)) {
        ::DeleteFileA(temp.c_str());
        return Report(kProgram, error);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "/x") != 0 && std::strcmp(argv[2], "/X") != 0))
        return Report(kProgram, "usage: flvmdi.exe \"<file.flv>\" /x");
    // The whole clip is held in memory, so a large one can exhaust it. The exception is turned
    // into an ordinary report here.
    try {
        return Run(argv[1]);
    } catch (const std::bad_alloc&) {
        return Report(kProgram, std::string("not enough memory for \"") + argv[1] + "\"");
    }
}
