/*
 * Gives tests a scratch folder and whole-file text access; off Windows, paths are held with
 * backslashes and turned back to slashes just before the file system sees them.
 */
#include "AppTestUtil.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

CTempFolder::CTempFolder()
{
    std::random_device seed;
    std::mt19937 random(seed());
    fs::path base = fs::temp_directory_path();
    // create_directory returns false when the folder is already there, so another number is drawn;
    // a folder this object did not create is not adopted and later deleted.
    for (;;) {
        fs::path candidate = base / ("vl-app-test-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            m_path = candidate.string();
            break;
        }
    }
#ifndef _WIN32
    // The helpers under test read backslashes as separators too; keep the
    // paths in the program's own form.
    for (char& c : m_path)
        if (c == '/')
            c = '\\';
#endif
}

CTempFolder::~CTempFolder()
{
    std::string path = m_path;
#ifndef _WIN32
    for (char& c : path)
        if (c == '\\')
            c = '/';
#endif
    std::error_code error;
    // Read-only files must not keep the folder.
    for (auto& entry : fs::recursive_directory_iterator(path, error))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path, error);
}

namespace {
std::string Native(std::string path)
{
#ifndef _WIN32
    for (char& c : path)
        if (c == '\\')
            c = '/';
#endif
    return path;
}
}  // namespace

void WriteTextFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps "\n" as one byte on Windows too; an existing file is overwritten.
    std::ofstream out(Native(path), std::ios::binary);
    out << text;
}

std::string ReadTextFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(Native(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
