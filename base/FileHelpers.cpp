/*
 * Builds, tests and splits path texts by plain character work, and leaves the disk to the filesys
 * primitives and the IsExisting tests that the platform builds supply. Both separators are
 * accepted when trimming and splitting, while JoinPath writes the platform's own.
 * CreateDirectoryRecursive walks up to the nearest existing parent and creates folders as the
 * recursion returns.
 */
#include "base/FileHelpers.h"

#include <cstring>

namespace {
inline bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }
}

CString JoinPath(const char* folder, const char* name)
{
#ifdef _WIN32
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    CString path(folder);
    // Trailing separators of the folder and leading ones of the name both go, so "a//" and "/b"
    // join as "a/b" off Windows. A root "/" trims to nothing and gets its separator back below.
    while (!path.IsEmpty() && IsSeparator(path[path.GetLength() - 1]))
        path.Delete(path.GetLength() - 1);
    const char* rest = name ? name : "";
    while (IsSeparator(*rest))
        ++rest;
    path += separator;
    path += rest;
    return path;
}

int PathExistsOrCreate(const char* path, bool create)
{
    if (IsExistingFile(path) || IsExistingFolder(path))
        return 1;
    if (create)
        filesys::MakeFolder(path);
    return 0;
}

bool CreateDirectoryRecursive(const char* path)
{
    if (!path || !*path)
        return false;
    if (IsExistingFolder(path))
        return true;
    if (IsExistingFile(path)) {
        // A file stands where the folder belongs: keep it under another name
        // and report the clash; the next call creates the folder.
        CString backup(path);
        backup += ".bk";
        if (filesys::RenamePath(path, backup))
            filesys::SetLastErrorCode(filesys::kErrorFileExists);
        // Either way there is no folder yet: never report one.
        return false;
    }
    CString folder(path);
    while (folder.GetLength() > 1 && IsSeparator(folder[folder.GetLength() - 1]))
        folder.Delete(folder.GetLength() - 1);
    int cut = -1;
    for (int i = folder.GetLength() - 1; i >= 0; --i) {
        if (IsSeparator(folder[i])) {
            cut = i;
            break;
        }
    }
    // Without a separator cut stays -1, and a leading one gives 0; neither leaves a parent to
    // make. For "C:\a\b" cut is 4 and the parent is "C:\a".
    if (cut > 0) {
        CString parent = folder.Left(cut);
        // "C:" and "/" are roots: they exist or nothing can be made.
        const bool isRoot = parent.GetLength() == 2 && parent[1] == ':';
        if (!isRoot && !IsExistingFolder(parent) && !CreateDirectoryRecursive(parent))
            return false;
    }
    // MakeFolder fails on a folder that already exists, so the second test still reports success
    // when another process made it in between.
    return filesys::MakeFolder(folder) || IsExistingFolder(folder);
}

CString GetFileExtension(const char* path)
{
    CString text(path);
    const int dot = text.ReverseFind('.');
    if (dot < 0 || dot == text.GetLength() - 1)
        return CString();
    return text.Mid(dot + 1);
}

namespace {
bool EndsWithNoCase(const char* text, const char* ending)
{
    const size_t length = text ? std::strlen(text) : 0;
    const size_t endLength = std::strlen(ending);
    return length >= endLength && CString(text + length - endLength).CompareNoCase(ending) == 0;
}
}  // namespace

bool IsJpegFileName(const char* path) { return EndsWithNoCase(path, ".jpg") || EndsWithNoCase(path, ".jpeg"); }

bool IsContainerFileName(const char* path) { return EndsWithNoCase(path, ".vlw"); }

bool IsPathInside(const char* folder, const char* path)
{
    const size_t folderLength = folder ? std::strlen(folder) : 0;
    // A strictly longer path guarantees a character at folderLength. Folder "C:\a" has length 4,
    // so "C:\ab" fails on the 'b' there while "C:\a\b" passes.
    if (!path || std::strlen(path) <= folderLength)
        return false;
    CString head(path, static_cast<int>(folderLength));
    return head.CompareNoCase(folder ? folder : "") == 0 && path[folderLength] == '\\';
}
