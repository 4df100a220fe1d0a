/*
 * Wraps Win32 file handles and directory searches. CFile turns its open flags into CreateFile
 * arguments and uses m_hFile as its open or closed state. CFileFind reads one entry ahead: m_next
 * holds the coming match and m_found the current one, so FindFile must be followed by FindNextFile
 * before the getters describe a match.
 */
#include "framework/File.h"

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CFileFind, CObject)

namespace {

int CauseOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND: return CFileException::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return CFileException::badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return CFileException::tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: return CFileException::accessDenied;
    case ERROR_SHARING_VIOLATION: return CFileException::sharingViolation;
    case ERROR_LOCK_VIOLATION: return CFileException::lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return CFileException::diskFull;
    default: return CFileException::genericException;
    }
}

}  // namespace

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // The previous file is closed even if the new open then fails.
    Close();
    DWORD access = 0;
    // The low two bits are a number, not flags; 3 is treated as read and write.
    switch (nOpenFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    default: access = GENERIC_READ | GENERIC_WRITE; break;
    }
    DWORD share = 0;
    // The share mode is also a number: shareDenyRead (0x30) contains the bits of shareExclusive
    // and shareDenyWrite, so the whole field is compared. The remaining values share nothing.
    switch (nOpenFlags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;
    }
    DWORD disposition = OPEN_EXISTING;
    // modeNoTruncate counts only together with modeCreate: then an existing file keeps its
    // contents, while modeCreate alone empties it.
    if (nOpenFlags & modeCreate)
        disposition = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    // Child processes can inherit the handle unless modeNoInherit is given.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, (nOpenFlags & modeNoInherit) ? FALSE : TRUE};
    HANDLE h = ::CreateFileA(lpszFileName, access, share, &sa, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (pError) {
            // Read first, before another call can replace the error code.
            DWORD error = ::GetLastError();
            pError->m_lOsError = static_cast<LONG>(error);
            pError->m_cause = CauseOf(error);
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    m_hFile = h;
    m_strFileName = lpszFileName;
    return TRUE;
}

void CFile::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    DWORD got = 0;
    if (!IsOpen() || !::ReadFile(m_hFile, lpBuf, nCount, &got, nullptr))
        return 0;
    return got;
}

BOOL CFile::Write(const void* lpBuf, UINT nCount)
{
    DWORD written = 0;
    if (!IsOpen() || !::WriteFile(m_hFile, lpBuf, nCount, &written, nullptr))
        return FALSE;
    // A short write means the disk is full.
    return written == nCount;
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER distance;
    distance.QuadPart = lOff;
    LARGE_INTEGER position = {};
    // Any value other than end or current counts from the start.
    DWORD method = nFrom == end ? FILE_END : nFrom == current ? FILE_CURRENT : FILE_BEGIN;
    if (!::SetFilePointerEx(m_hFile, distance, &position, method))
        return static_cast<ULONGLONG>(-1);
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetPosition() const
{
    // Moving by zero from the current place reports the position without changing it.
    LARGE_INTEGER zero = {};
    LARGE_INTEGER position = {};
    ::SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT);
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(m_hFile, &size))
        return 0;
    return static_cast<ULONGLONG>(size.QuadPart);
}

BOOL CFile::SetLength(ULONGLONG dwNewLen)
{
    // SetEndOfFile cuts or extends at the file pointer, so the pointer is moved there and then put
    // back, but not past the new end. From position 500, a length of 200 leaves it at 200 and a
    // length of 800 at 500.
    ULONGLONG position = GetPosition();
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    BOOL ok = ::SetEndOfFile(m_hFile);
    Seek(static_cast<LONGLONG>(position < dwNewLen ? position : dwNewLen), begin);
    return ok;
}

BOOL CFile::Flush() { return IsOpen() && ::FlushFileBuffers(m_hFile); }

CString CFile::GetFileName() const
{
    int slash = m_strFileName.ReverseFind('\\');
    return slash >= 0 ? m_strFileName.Mid(slash + 1) : m_strFileName;
}

BOOL CFileFind::FindFile(LPCSTR pstrName, DWORD)
{
    Close();
    CString pattern = pstrName ? pstrName : "*.*";
    m_hFind = ::FindFirstFileA(pattern, &m_next);
    if (m_hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    m_hasNext = true;
    // The root is the pattern's folder, ending in a backslash.
    int slash = pattern.ReverseFind('\\');
    // The later separator wins: "a/b\*.txt" has the root "a/b\".
    int other = pattern.ReverseFind('/');
    if (other > slash)
        slash = other;
    m_root = slash >= 0 ? pattern.Left(slash + 1) : CString();
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (!m_hasNext)
        return FALSE;
    // With matches a and b, FindFile has read a. The first call makes a current, reads b and
    // returns TRUE; the second makes b current and returns FALSE. Further calls return FALSE and
    // leave b current.
    m_found = m_next;
    m_hasNext = m_hFind != INVALID_HANDLE_VALUE && ::FindNextFileA(m_hFind, &m_next);
    return m_hasNext;
}

void CFileFind::Close()
{
    if (m_hFind != INVALID_HANDLE_VALUE)
        ::FindClose(m_hFind);
    m_hFind = INVALID_HANDLE_VALUE;
    m_hasNext = false;
}

CString CFileFind::GetFilePath() const { return m_root + m_found.cFileName; }

CString CFileFind::GetFileTitle() const
{
    CString name = m_found.cFileName;
    int dot = name.ReverseFind('.');
    // A leading dot does not start an extension: ".profile" stays whole, and "a.tar.gz" becomes
    // "a.tar".
    return dot > 0 ? name.Left(dot) : name;
}

BOOL CFileFind::IsDots() const
{
    const char* n = m_found.cFileName;
    // The characters are tested in order, so a one-letter name is never read past its end, and a
    // folder named "..x" does not match.
    return IsDirectory() && n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}
