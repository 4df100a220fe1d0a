// The native build's file primitives: backslashes read as separators.
#include "base/FileHelpers.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Kept per thread, like the Windows last error, so one thread's failure does not overwrite
// another's. A successful MakeFolder leaves the old value in place.
thread_local uint32_t t_lastError = 0;

// Works on a copy, so the caller's text keeps its backslashes. Null becomes an empty path, which
// the system calls reject.
std::string Native(const char* path)
{
    std::string p(path ? path : "");
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}
}  // namespace

int64_t GetFileLength(const char* path)
{
    struct stat st;
    if (!path || stat(Native(path).c_str(), &st) != 0)
        return 0;
    return static_cast<int64_t>(st.st_size);
}

bool IsExistingFolder(const char* path)
{
    struct stat st;
    return path && stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsExistingFile(const char* path)
{
    struct stat st;
    // Whatever exists and is not a folder counts as a file, devices and pipes included.
    return path && stat(Native(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

CString GetSpecialFolderPath(int folderId, const char* suffix)
{
    const char* home = std::getenv("HOME");
    if (!home || folderId != kFolderPersonal)
        return CString();
    // The suffix is converted too: with HOME "/home/u", "\Vellumar" gives
    // "/home/u/Documents/Vellumar".
    CString path(Native((std::string(home) + "/Documents" + (suffix ? suffix : "")).c_str()));
    return path;
}

namespace filesys {
bool MakeFolder(const char* path)
{
    if (mkdir(Native(path).c_str(), 0777) == 0)
        return true;
    // Only the clash is mapped to the code shared with Windows; other failures keep their errno
    // number.
    t_lastError = errno == EEXIST ? kErrorFileExists : static_cast<uint32_t>(errno);
    return false;
}
bool RenamePath(const char* from, const char* to) { return std::rename(Native(from).c_str(), Native(to).c_str()) == 0; }
void SetLastErrorCode(uint32_t code) { t_lastError = code; }
uint32_t GetLastErrorCode() { return t_lastError; }
}  // namespace filesys
