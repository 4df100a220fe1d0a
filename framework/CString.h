// CString: the program's counted 8-bit string.
//
// Behaves as the framework's multibyte string class: texts are stored in the
// program's ANSI code page unchanged, and every search, replacement, trim and
// case change walks the text character by character, treating a lead byte of
// the active code page's double-byte characters and the byte after it as
// one character. So under code page 936 a search for "\\" never matches the
// trail byte of a Chinese character, and case changes leave double-byte
// characters alone; under a single-byte code page (1252) every byte, "é"
// included, is a character of its own.
//
// Portable: it builds natively as well as for Windows.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

class CString {
public:
    CString() = default;
    CString(const char* text) : m_str(text ? text : "") {}
    CString(const char* text, int length);
    CString(char ch, int repeat = 1);
    CString(const std::string& text) : m_str(text) {}

    // Length in bytes, not characters, as the framework counts it.
    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    operator const char*() const { return m_str.c_str(); }
    const char* GetString() const { return m_str.c_str(); }
    const std::string& str() const { return m_str; }

    char GetAt(int index) const;
    char operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char ch);

    CString& operator=(const char* text);
    CString& operator+=(const CString& text) { m_str += text.m_str; return *this; }
    CString& operator+=(const char* text) { if (text) m_str += text; return *this; }
    CString& operator+=(char ch) { m_str += ch; return *this; }

    // printf-style formatting; arguments must be plain values (pass a
    // CString as (const char*) text).
    void Format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // Comparison: Compare is byte-wise; CompareNoCase folds single-byte
    // letters only. Both return <0, 0 or >0.
    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;

    // Extraction by byte counts; counts are clamped to the text.
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;
    // Next token from *position, skipping leading delimiters; empty and
    // *position = -1 when none is left.
    CString Tokenize(const char* delimiters, int& position) const;

    // Searches return the byte index of the match, or -1.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* set) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& TrimLeft();
    CString& TrimLeft(char target);
    CString& TrimLeft(const char* targets);
    CString& TrimRight();
    CString& TrimRight(char target);
    CString& TrimRight(const char* targets);
    CString& Trim() { TrimRight(); return TrimLeft(); }
    CString& Trim(char target) { TrimRight(target); return TrimLeft(target); }
    CString& Trim(const char* targets) { TrimRight(targets); return TrimLeft(targets); }

    // Return the number of replacements or removals made.
    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    // Return the new length.
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    // Direct access: GetBuffer grows the buffer to at least minLength bytes
    // (plus the terminator) and returns it; ReleaseBuffer sets the length to
    // newLength, or to the terminator's position when newLength is -1.
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

#ifdef _WIN32
    // The text of string resource nID of the program; false (and empty)
    // when there is none. windows.h makes LoadString a macro for
    // LoadStringA, so the member carries that name and both spellings work.
    bool LoadStringA(unsigned int nID);
#ifndef LoadString
    bool LoadString(unsigned int nID) { return LoadStringA(nID); }
#endif
#endif

private:
    std::string m_str;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
inline bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }

// The code page whose double-byte characters strings walk as one: 0 (the
// default) is the process's active ANSI code page on Windows and the
// single-byte 1252 elsewhere; tests set another (936, 1252, ...).
void SetStringCodePage(unsigned codePage);
unsigned GetStringCodePage();
// True for a byte that starts a double-byte character in that code page.
bool IsStringLeadByte(unsigned char ch);
// Natively: the lead bytes of the double-byte code pages this program
// meets (932, 936, 949, 950); none for any other. Windows asks the system.
void GetCodePageLeadBytes(unsigned codePage, bool lead[256]);
