/*
 * Loads a picture file into memory, turns the picture and swaps the newly encoded bytes in for the
 * old file. TurnPhotoFile checks the code, reads the file and goes one of two ways: a container is
 * decrypted, its body decoded, turned, encoded and sealed again with the original bytes at hand,
 * while a plain JPEG needs no sealing. Both ways fill one output buffer, which ReplaceFile puts in
 * place as the last step that can fail.
 */
#include "browser/PhotoTurn.h"

#include <cstring>
#include <vector>

#include "base/FileHelpers.h"
#include "crypt/ContainerFile.h"
#include "crypt/ContainerWriter.h"
#include "framework/Afx.h"
#include "image/PixMemFile.h"
#include "image/codecs/PixImageJPG.h"

namespace {

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    bytes.clear();
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    // fread gives 0 both at the end and on an error, so the stream is asked which it was before it
    // is closed. An empty file counts as read, with no bytes.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool ApplyTurn(CPixImageJPG& picture, const char* code)
{
    if (std::strcmp(code, "LR") == 0)
        return picture.RotateLeft();
    if (std::strcmp(code, "RR") == 0)
        return picture.RotateRight();
    if (std::strcmp(code, "HR") == 0)
        return picture.Mirror();
    if (std::strcmp(code, "VR") == 0)
        return picture.Flip();
    return false;
}

bool DecodeJpeg(uint8_t* data, size_t length, CPixImageJPG& picture)
{
    // Also catches a negative length from the decryption: -1 cast to size_t is far above
    // 0x7FFFFFFF. What passes fits the 32-bit cast below.
    if (length == 0 || length > 0x7FFFFFFF)
        return false;
    CPixMemFile memory(data, static_cast<uint32_t>(length));
    return picture.Decode(&memory) && picture.IsValid();
}

bool EncodeJpeg(CPixImageJPG& picture, std::vector<uint8_t>& bytes)
{
    CPixMemFile memory;
    if (!memory.Open() || !picture.Encode(&memory))
        return false;
    const int32_t size = memory.Size();
    uint8_t* buffer = memory.GetBuffer(false);
    if (size <= 0 || !buffer)
        return false;
    bytes.assign(buffer, buffer + size);
    return true;
}

// Writes bytes to a file beside path and puts it in path's place; the
// photo is untouched unless the whole new file is there.
bool ReplaceFile(const CString& path, const std::vector<uint8_t>& bytes)
{
    // A photo the user made read-only is not written over, whatever the
    // file system would let a rename do.
    const DWORD attributes = ::GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    // The same folder keeps both names on one volume, which the move below needs because it is not
    // allowed to copy.
    const CString fresh = path + ".turn";
    ::DeleteFileA(fresh);
    FILE* file = std::fopen(fresh, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only in fclose, so a full disk can show here first. The
    // file must also be closed before it is moved.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || !::MoveFileExA(fresh, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileA(fresh);
        return false;
    }
    return true;
}

}  // namespace

PhotoTurnResult TurnPhotoFile(const CString& path, const char* code, std::unique_ptr<CPixImageJPG>* turned)
{
    if (!code || (std::strcmp(code, "LR") && std::strcmp(code, "RR") && std::strcmp(code, "HR") &&
                  std::strcmp(code, "VR")))
        return PhotoTurnResult::kUnknownCode;
    std::vector<uint8_t> file;
    if (!IsExistingFile(path) || !ReadWholeFile(path, file))
        return PhotoTurnResult::kUnreadable;
    auto picture = std::make_unique<CPixImageJPG>();
    std::vector<uint8_t> output;
    if (IsContainerFileName(path)) {
        int32_t length = 0;
        uint8_t* body = DecryptContainerMemory(file.data(), file.size(), &length, nullptr, false);
        const bool decoded = body && DecodeJpeg(body, static_cast<size_t>(length), *picture);
        // Freed before the result is looked at, so both outcomes release it; delete[] on null does
        // nothing.
        delete[] body;
        if (!decoded)
            return PhotoTurnResult::kUnreadable;
        std::vector<uint8_t> jpeg;
        if (!ApplyTurn(*picture, code) || !EncodeJpeg(*picture, jpeg) ||
            !ResealContainer(file.data(), file.size(), jpeg.data(), jpeg.size(), output))
            return PhotoTurnResult::kUnwritable;
    } else {
        if (!DecodeJpeg(file.data(), file.size(), *picture))
            return PhotoTurnResult::kUnreadable;
        if (!ApplyTurn(*picture, code) || !EncodeJpeg(*picture, output))
            return PhotoTurnResult::kUnwritable;
    }
    if (!ReplaceFile(path, output))
        return PhotoTurnResult::kUnwritable;
    // Handed over only after the swap, so with any other result the caller's pointer keeps its old
    // value.
    if (turned)
        *turned = std::move(picture);
    return PhotoTurnResult::kTurned;
}
