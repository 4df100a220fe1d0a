// The native build's store primitives (backslashes read as separators).
#include "library/PhotoStore.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {
std::filesystem::path Native(const char* path)
{
    std::string p(path ? path : "");
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return std::filesystem::path(p);
}
}  // namespace

bool RemoveStoreFile(const char* path)
{
    std::error_code error;
    std::filesystem::remove(Native(path), error);
    return !std::filesystem::exists(Native(path), error);
}

bool StoreFileRemovable(const char*)
{
    // An open file does not keep its name here.
    return true;
}

bool RemoveStoreFolder(const char* folder)
{
    std::error_code error;
    std::filesystem::remove_all(Native(folder), error);
    return !std::filesystem::exists(Native(folder), error);
}

bool CopyStoreFile(const char* from, const char* to)
{
    std::error_code error;
    return std::filesystem::copy_file(Native(from), Native(to), std::filesystem::copy_options::overwrite_existing,
                                      error) &&
           !error;
}

bool MoveStoreFile(const char* from, const char* to)
{
    std::error_code error;
    std::filesystem::rename(Native(from), Native(to), error);
    if (!error)
        return true;
    // Across volumes: copy, then remove the source only after a good copy.
    if (!CopyStoreFile(from, to))
        return false;
    std::filesystem::remove(Native(from), error);
    return !error;
}
