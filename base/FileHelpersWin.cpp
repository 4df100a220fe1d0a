/*
 * Answers the file questions through the Win32 ANSI calls and hands renames and moves to the
 * shell. The folder walks share one pattern: FindFirstFileA opens a search, IsDotEntry filters the
 * folder's links to itself and its parent, and FindClose ends it. Deleting and measuring recurse
 * into sub-folders. ShellRenameFile and ShellMoveFile do their own checks first and then meet in
 * ShellFileOperation.
 */
#include "base/FileHelpers.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

int64_t GetFileLength(const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return 0;
    // The size arrives as two 32-bit halves: high 1 and low 5 make 4294967301. The cast must come
    // before the shift, since a 32-bit value cannot be shifted by 32.
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool IsExistingFolder(const char* path)
{
    const DWORD attributes = path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    // The failure value has all bits set, the folder bit among them, so it has to be ruled out
    // before the bit is tested.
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

namespace {
bool IsDotEntry(const WIN32_FIND_DATAA& entry)
{
    return std::strcmp(entry.cFileName, ".") == 0 || std::strcmp(entry.cFileName, "..") == 0;
}

// The shell's file operation wants a list ended by two zeros.
std::vector<char> DoubleTerminated(const char* path)
{
    std::vector<char> list(path, path + std::strlen(path));
    list.push_back('\0');
    list.push_back('\0');
    return list;
}

bool ShellFileOperation(UINT operation, const char* from, const char* to, bool quiet)
{
    // Both lists must live until the call returns, because op holds bare pointers into them.
    std::vector<char> fromList = DoubleTerminated(from);
    std::vector<char> toList = DoubleTerminated(to);
    SHFILEOPSTRUCTA op = {};
    op.wFunc = operation;
    op.pFrom = fromList.data();
    op.pTo = toList.data();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOERRORUI | FOF_SILENT;
    if (quiet)
        op.fFlags |= FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR;
    // The shell can return zero although the user cancelled part of the work, so the abort flag is
    // checked as well.
    return SHFileOperationA(&op) == 0 && !op.fAnyOperationsAborted;
}
}  // namespace

bool DeleteFolderRecursive(const char* folder, bool filesOnly)
{
    // A missing folder, or a null one, counts as already deleted.
    if (!IsExistingFolder(folder))
        return true;
    CString pattern;
    pattern.Format("%s\\*.*", folder);
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(pattern, &entry);
    bool ok = true;
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // Following "." would enter the same folder without end, and ".." would climb out of
            // it. The continue still runs the loop condition, so the search moves on.
            if (IsDotEntry(entry))
                continue;
            CString child;
            child.Format("%s\\%s", folder, entry.cFileName);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // The first failure ends the loop with ok false; what was deleted before it stays
                // deleted. The flag goes down too, so with filesOnly the sub-folders are emptied
                // but kept.
                ok = DeleteFolderRecursive(child, filesOnly);
            } else {
                // DeleteFileA refuses a read-only file, so the attribute is cleared first and the
                // others are kept.
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                    SetFileAttributesA(child, entry.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
                ok = DeleteFileA(child) != FALSE;
            }
        } while (ok && FindNextFileA(find, &entry));
        // Closed before RemoveDirectoryA below, because an open search can keep the folder from
        // being removed.
        FindClose(find);
    }
    if (!ok)
        return false;
    return filesOnly || RemoveDirectoryA(folder) != FALSE;
}

int64_t GetFolderSize(const char* folder)
{
    CString pattern;
    pattern.Format("%s\\*.*", folder);
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(pattern, &entry);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    int64_t total = 0;
    do {
        if (IsDotEntry(entry))
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CString child;
            child.Format("%s\\%s", folder, entry.cFileName);
            // A sub-folder that cannot be listed adds 0, so the total covers what could be read.
            total += GetFolderSize(child);
        } else {
            total += (static_cast<int64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
        }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return total;
}

int64_t GetFreeDiskSpace(const char* path)
{
    // The three numbers of the query; only the caller's share is used.
    struct DiskSpace {
        ULARGE_INTEGER freeForCaller;
        ULARGE_INTEGER total;
        ULARGE_INTEGER totalFree;
    } space = {};
    if (!GetDiskFreeSpaceExA(path, &space.freeForCaller, &space.total, &space.totalFree))
        return 0;
    return static_cast<int64_t>(space.freeForCaller.QuadPart);
}

int FindFileKind(const char* pattern)
{
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(pattern, &entry);
    if (find == INVALID_HANDLE_VALUE)
        return kFindNothing;
    // A file settles the answer at once, while a folder only raises it provisionally, since a file
    // may still follow. An empty folder searched with "*.*" yields just the dot entries and stays
    // kFindNothing.
    int kind = kFindNothing;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            kind = kFindFile;
            break;
        }
        if (!IsDotEntry(entry))
            kind = kFindOnlyFolders;
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return kind;
}

bool ShellRenameFile(const char* from, const char* to, bool quiet)
{
    if (IsExistingFolder(from)) {
        SetLastError(0x10000000);
        return false;
    }
    return ShellFileOperation(FO_RENAME, from, to, quiet);
}

bool ShellMoveFile(const char* from, const char* to, bool quiet)
{
    // A process cannot move the folder it stands in: step out first.
    char current[MAX_PATH] = {0};
    // The current folder is read again on each pass until it is outside the source. Moving
    // "C:\a\b" while standing in "C:\a\b\c" steps to "C:\a\b", then to "C:\a", where both tests
    // fail and the loop ends.
    while (GetCurrentDirectoryA(sizeof(current), current) &&
           (CString(current).CompareNoCase(from) == 0 || IsPathInside(from, current))) {
        CString parent(current);
        const int cut = parent.ReverseFind('\\');
        // A drive root such as "C:\" has three characters and no parent, so the climb stops there.
        if (cut < 0 || parent.GetLength() <= 3)
            break;
        parent = parent.Left(cut == 2 ? 3 : cut);  // "C:\\x" steps up to "C:\\"
        if (!SetCurrentDirectoryA(parent))
            break;
    }
    return ShellFileOperation(FO_MOVE, from, to, quiet);
}
