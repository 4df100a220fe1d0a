/*
 * Makes temporary folders, reads and writes whole files and removes folder trees. CTempFolder
 * keeps its path with backslashes, and its destructor and the file functions turn it back into the
 * platform's form before they touch the disk; on Windows both conversions change nothing.
 */
#include "tests/support/TestFiles.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The program's form of a path (backslashes) back to this platform's.
std::string Native(std::string path)
{
#ifndef _WIN32
    for (char& c : path)
        if (c == '\\')
            c = '/';
#endif
    return path;
}

std::string ProgramForm(std::string path)
{
#ifndef _WIN32
    // The helpers under test read backslashes as separators too; keep the
    // paths in the program's own form.
    for (char& c : path)
        if (c == '/')
            c = '\\';
#endif
    return path;
}

fs::path MakeFreshFolder(const std::string& prefix)
{
    std::random_device seed;
    std::mt19937 random(seed());
    const fs::path base = fs::temp_directory_path();
    for (;;) {
        fs::path candidate = base / (prefix + std::to_string(random()));
        // A folder that already exists gives false and leads to another random name, so two
        // processes never share one. Other errors throw and end the loop.
        if (fs::create_directory(candidate))
            return candidate;
    }
}

void RemoveFolder(const fs::path& path)
{
    std::error_code error;
    // Read-only files must not keep the folder.
    for (auto& entry : fs::recursive_directory_iterator(path, error))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    RemoveFolderTree(path);
}

// The process's scratch folder, made on first use and removed at exit.
struct ScratchFolder {
    fs::path path = MakeFreshFolder("vl-scratch-");
    ~ScratchFolder() { RemoveFolder(path); }
};

}  // namespace

void RemoveFolderTree(const std::filesystem::path& path)
{
    std::error_code error;
    // The entries are listed before the first is removed, so the folder does not change while it
    // is being read.
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    for (const fs::path& entry : entries) {
        // The link itself is examined, not its target: a link to a folder is removed as an entry
        // and the folder behind it keeps its contents.
        if (fs::is_directory(fs::symlink_status(entry, error)))
            RemoveFolderTree(entry);
        else
            fs::remove(entry, error);
    }
    fs::remove(path, error);
}

CTempFolder::CTempFolder() : m_path(ProgramForm(MakeFreshFolder("vl-test-").string())) {}

CTempFolder::~CTempFolder() { RemoveFolder(Native(m_path)); }

std::string HostPath(const std::string& buildPath)
{
#if defined(_WIN32)
    // "/src/a.jpg" becomes "Z:/src/a.jpg"; a path that starts with a drive letter stays as it is.
    if (!buildPath.empty() && buildPath[0] == '/')
        return "Z:" + buildPath;
#endif
    return buildPath;
}

// Makes only the path, not the file. The same name gives the same path throughout the process.
std::string TempPath(const std::string& name)
{
    static ScratchFolder scratch;
    return (scratch.path / name).string();
}

std::vector<unsigned char> ReadFileBytes(const std::string& path)
{
    // Opened at its end so that tellg gives the size, which is why the position goes back to 0
    // before reading.
    std::ifstream in(Native(path), std::ios::binary | std::ios::ate);
    std::vector<unsigned char> bytes;
    if (!in)
        return bytes;
    bytes.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(Native(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(Native(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(Native(path), std::ios::binary);
    out << text;
}

bool PollUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Tested before the deadline, so done() runs at least once even with a timeout of 0, and
        // once more after the last sleep.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
