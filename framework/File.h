// CFile and CFileFind: the framework's file and directory-search classes.
//
// CFile behaves as the framework's documented binary file: Open returns
// FALSE on failure (filling the optional CFileException), sizes and
// positions are 64-bit, the destructor closes a file still open. The
// framework reports Read/Write failures with exceptions; here Write
// returns FALSE and Read returns the bytes actually read, so callers see
// every failure without exception handling.
//
// CFileFind behaves as the documented search: FindFile starts it (default
// "*.*"), each FindNextFile moves to the next match and returns FALSE on
// the last one (which is then current); the getters describe the current
// match.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/CString.h"
#include "framework/Object.h"

class CFileException {
public:
    enum { none = 0, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied, invalidFile,
           removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation, lockViolation, diskFull, endOfFile };
    int m_cause = none;
    LONG m_lOsError = 0;
    CString m_strFileName;
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002,
        shareCompat = 0x0000, shareExclusive = 0x0010, shareDenyWrite = 0x0020, shareDenyRead = 0x0030,
        shareDenyNone = 0x0040, modeNoInherit = 0x0080, modeCreate = 0x1000, modeNoTruncate = 0x2000,
        typeText = 0x4000, typeBinary = 0x8000
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(LPCSTR lpszFileName, UINT nOpenFlags) { Open(lpszFileName, nOpenFlags); }
    ~CFile() override { Close(); }

    HANDLE m_hFile = INVALID_HANDLE_VALUE;

    virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    virtual void Close();
    BOOL IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    // Bytes read; 0 at the end or on failure.
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual BOOL Write(const void* lpBuf, UINT nCount);
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG GetPosition() const;
    ULONGLONG GetLength() const;
    BOOL SetLength(ULONGLONG dwNewLen);
    BOOL Flush();
    const CString& GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;

    // FALSE when the file could not be removed or renamed.
    static BOOL Remove(LPCSTR lpszFileName) { return ::DeleteFileA(lpszFileName); }
    static BOOL Rename(LPCSTR lpszOldName, LPCSTR lpszNewName) { return ::MoveFileA(lpszOldName, lpszNewName); }

protected:
    CString m_strFileName;
};

class CFileFind : public CObject {
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind() = default;
    ~CFileFind() override { Close(); }

    BOOL FindFile(LPCSTR pstrName = nullptr, DWORD dwUnused = 0);
    BOOL FindNextFile();
    void Close();

    CString GetFileName() const { return m_found.cFileName; }
    CString GetFilePath() const;
    CString GetFileTitle() const;
    CString GetRoot() const { return m_root; }
    ULONGLONG GetLength() const
    {
        return (static_cast<ULONGLONG>(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow;
    }
    BOOL GetLastWriteTime(FILETIME* pTimeStamp) const
    {
        *pTimeStamp = m_found.ftLastWriteTime;
        return TRUE;
    }
    BOOL MatchesMask(DWORD dwMask) const { return (m_found.dwFileAttributes & dwMask) != 0; }
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    // "." and "..".
    BOOL IsDots() const;

private:
    HANDLE m_hFind = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA m_found = {};
    WIN32_FIND_DATAA m_next = {};
    bool m_hasNext = false;
    CString m_root;
};
