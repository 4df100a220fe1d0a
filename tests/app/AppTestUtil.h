// Helpers of the application core's tests: temporary folders and files.
#pragma once

#include <string>

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes. Its path uses the platform's separators.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

void WriteTextFile(const std::string& path, const std::string& text);
std::string ReadTextFile(const std::string& path);
