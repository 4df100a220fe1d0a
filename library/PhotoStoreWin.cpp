// The store primitives on the Windows file functions.
#include "library/PhotoStore.h"

#include <windows.h>

#include "base/FileHelpers.h"

bool RemoveStoreFile(const char* path)
{
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    return DeleteFileA(path) || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES;
}

bool StoreFileRemovable(const char* path)
{
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return true;
    // The delete's own access and sharing: a handle that does not share
    // deleting (a player, another program) refuses it as it would the
    // delete.
    HANDLE file = CreateFileA(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    CloseHandle(file);
    return true;
}

bool RemoveStoreFolder(const char* folder)
{
    return DeleteFolderRecursive(folder, false);
}

bool CopyStoreFile(const char* from, const char* to)
{
    return CopyFileA(from, to, FALSE) != 0;
}

bool MoveStoreFile(const char* from, const char* to)
{
    // A clip just written or read by the system's media filters can stay
    // open in them for a moment after their graph is let go; the move waits
    // for that briefly rather than failing at once.
    const DWORD start = GetTickCount();
    for (;;) {
        if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
            return true;
        const DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) || GetTickCount() - start >= 3000)
            return false;
        Sleep(50);
    }
}
