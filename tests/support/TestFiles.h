// Files and folders of the tests: temporary folders removed with all they
// hold, paths of the build machine as the program under test sees them,
// whole files read and written, and waiting for a condition with a
// deadline instead of a fixed sleep.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes. Its path is in the program's own form
// (backslashes), which the helpers under test read on every platform.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Removes the folder and all it holds, in one pass: what cannot go (a file
// another handle holds) stays, and the test goes on to report. The
// standard removal tries such a file again for good under Wine, which
// lists a file whose deleting waits for the last handle on it.
void RemoveFolderTree(const std::filesystem::path& path);

// A path of the build machine (source or build tree) as the test program
// reaches it: under Wine the Linux file system is drive Z:.
std::string HostPath(const std::string& buildPath);
// A fresh path in a scratch folder of this test process (removed at exit).
std::string TempPath(const std::string& name);

// Whole files; a missing file reads as empty. Paths may use either
// separator.
std::vector<unsigned char> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);
std::string ReadTextFile(const std::string& path);
void WriteTextFile(const std::string& path, const std::string& text);

// Calls done() until it holds or timeoutMs pass; true when it held.
bool PollUntil(const std::function<bool()>& done, int timeoutMs);
