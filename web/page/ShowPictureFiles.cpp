/*
 * Keeps plain picture copies in a temporary folder for a show, and reads stored photos into
 * memory. Write first removes the preceding copy, then creates a new file and remembers it in
 * m_strLast; a copy that will not go moves to m_undeleted and is tried again at each later Write.
 * RemoveAll, which the destructor also runs, makes the last attempt at both. An empty m_strFolder
 * turns writing off.
 */
#include "web/page/ShowPictureFiles.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "base/FileHelpers.h"
#include "crypt/ContainerFile.h"

namespace {
bool WriteNewFile(const CString& path, const std::string& bytes)
{
    // CREATE_NEW: a name in use is never overwritten.
    HANDLE file = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    ::CloseHandle(file);
    // A short write counts as a failure too, and no partial picture stays behind.
    if (!ok)
        ::DeleteFileA(path);
    return ok;
}

bool IsGone(const CString& path)
{
    // The second test covers a file that was already missing: the delete fails, but there is
    // nothing left to retry.
    return ::DeleteFileA(path) || ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES;
}
}  // namespace

CShowPictureFiles::CShowPictureFiles(const char* folderName)
{
    char temp[MAX_PATH] = {0};
    if (::GetTempPathA(sizeof(temp), temp) && folderName && *folderName) {
        m_strFolder = JoinPath(temp, folderName);
        m_strFolder += "\\";
    }
}

CShowPictureFiles::~CShowPictureFiles()
{
    RemoveAll();
}

void CShowPictureFiles::RemoveLast()
{
    if (m_strLast.IsEmpty())
        return;
    if (!IsGone(m_strLast))
        m_undeleted.push_back(m_strLast);
    m_strLast.Empty();
}

CString CShowPictureFiles::Write(const std::string& bytes)
{
    RemoveLast();
    // erase returns the entry after the removed one, so the iterator moves on by itself only when
    // the entry stays.
    for (auto it = m_undeleted.begin(); it != m_undeleted.end();)
        it = IsGone(*it) ? m_undeleted.erase(it) : it + 1;
    if (m_strFolder.IsEmpty() || bytes.empty() || !CreateDirectoryRecursive(m_strFolder))
        return CString();
    CString path;
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Tick count 51234 and random number 77 give "51234-77.jpg". A failed attempt, for
        // whatever reason, draws another name, up to 20 times.
        path.Format("%s%lu-%d.jpg", static_cast<const char*>(m_strFolder), static_cast<unsigned long>(::GetTickCount()),
                    std::rand() % 32768);
        if (WriteNewFile(path, bytes)) {
            m_strLast = path;
            return path;
        }
    }
    return CString();
}

void CShowPictureFiles::RemoveAll()
{
    RemoveLast();
    for (const CString& path : m_undeleted)
        ::DeleteFileA(path);
    m_undeleted.clear();
    if (!m_strFolder.IsEmpty())
        ::RemoveDirectoryA(m_strFolder);  // only when empty: another show may be running
}

void CShowPictureFiles::RemoveLeftovers()
{
    if (m_strFolder.IsEmpty())
        return;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(m_strFolder + "*.jpg", &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // A directory whose name ends in .jpg is passed over.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ::DeleteFileA(m_strFolder + found.cFileName);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
}

std::string ReadStoredPicture(const char* plainPath, const char* containerPath)
{
    std::string bytes;
    // The plain file takes precedence: if it exists but cannot be opened, the result is empty and
    // the container is not tried.
    if (plainPath && IsExistingFile(plainPath)) {
        FILE* file = std::fopen(plainPath, "rb");
        if (!file)
            return bytes;
        char buffer[65536];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            bytes.append(buffer, got);
        std::fclose(file);
        return bytes;
    }
    if (!containerPath)
        return bytes;
    int32_t length = 0;
    char* header = nullptr;
    uint8_t* body = DecryptContainerFile(containerPath, &length, &header, true);
    delete[] header;
    if (body && length > 0)
        bytes.assign(reinterpret_cast<const char*>(body), static_cast<size_t>(length));
    delete[] body;
    return bytes;
}
