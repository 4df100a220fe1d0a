/*
 * Answers size and existence from Win32 file attributes, asks the shell for special folders, and
 * wraps single system calls in filesys. The three path queries treat null as missing.
 */
#include "app/FileHelpers.h"

#include <windows.h>
#include <shlobj.h>

int GetFileLength(const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return 0;
    return static_cast<int>(data.nFileSizeLow);
}

bool IsExistingFolder(const char* path)
{
    const DWORD attributes = path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled
    // out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsExistingFile(const char* path)
{
    const DWORD attributes = path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString GetSpecialFolderPath(int folderId, const char* suffix)
{
    char buffer[MAX_PATH] = {0};
    if (!SHGetSpecialFolderPathA(nullptr, buffer, folderId, FALSE))
        return CString();
    CString path(buffer);
    // The suffix is joined as it stands, so it must bring its own leading backslash.
    if (suffix)
        path += suffix;
    return path;
}

namespace filesys {
bool MakeFolder(const char* path) { return CreateDirectoryA(path, nullptr) != FALSE; }
bool RenamePath(const char* from, const char* to) { return MoveFileA(from, to) != FALSE; }
void SetLastErrorCode(uint32_t code) { SetLastError(code); }
uint32_t GetLastErrorCode() { return GetLastError(); }
}  // namespace filesys
