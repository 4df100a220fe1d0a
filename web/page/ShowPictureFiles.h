// CShowPictureFiles: the plain JPEG copies of library photos that a show
// page is given, one at a time, in a temporary folder of the show's own,
// never beside the library's files. A new copy never takes a name in use;
// the previous copy goes when the next is written; whatever the browser
// still held is removed later, and the rest when the show ends.
#pragma once

#include <string>
#include <vector>

#include "framework/CString.h"

class CShowPictureFiles {
public:
    // folderName: the folder under the system's temporary folder.
    explicit CShowPictureFiles(const char* folderName);
    ~CShowPictureFiles();
    CShowPictureFiles(const CShowPictureFiles&) = delete;
    CShowPictureFiles& operator=(const CShowPictureFiles&) = delete;

    // The folder, ending in a backslash; empty when the system has none.
    const CString& GetFolder() const { return m_strFolder; }
    // Writes the picture under a new name after removing the previous one;
    // the path, or empty when it could not be written.
    CString Write(const std::string& bytes);
    // Every copy made, and the folder itself once empty.
    void RemoveAll();
    // Copies an earlier run left behind (a crash, a file the browser held).
    void RemoveLeftovers();
    const CString& GetLast() const { return m_strLast; }
    // The copy last written (kept for later when the browser holds it).
    void RemoveLast();

private:
    CString m_strFolder;
    CString m_strLast;
    std::vector<CString> m_undeleted;
};

// A stored photo's picture: the plain file when it is there, else the
// deciphered container; empty when neither can be read.
std::string ReadStoredPicture(const char* plainPath, const char* containerPath);
