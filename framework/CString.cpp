/*
 * Implements the string class over a std::string of bytes, in which a character may take two bytes
 * in some code pages. Searches and case changes walk from the front by CharLen, which asks
 * IsStringLeadByte, so the second byte of a character is not taken for a letter or a backslash.
 * The lead-byte table behind this is shared by the whole process and follows SetStringCodePage.
 * Indexes and lengths count bytes, not characters, and cutting and inserting clamp them to the
 * string instead of failing.
 */
#include "framework/CString.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The lead-byte table of the code page in use, built on first use. A new
// code page fills the other of two tables, so a reader never sees one
// half-written.
struct LeadTable {
    bool lead[256];
};
LeadTable g_leadTables[2];
int g_nextTable = 0;
std::mutex g_leadLock;
std::atomic<const LeadTable*> g_leadTable{nullptr};
std::atomic<unsigned> g_codePage{0};

// Fills the table that was not filled last and then publishes it. The lock makes builders take
// turns, since they share g_nextTable.
const LeadTable* BuildLeadTable()
{
    std::lock_guard<std::mutex> guard(g_leadLock);
    LeadTable& table = g_leadTables[g_nextTable];
    g_nextTable ^= 1;
    GetCodePageLeadBytes(g_codePage.load(), table.lead);
    // Pairs with the acquire load in IsStringLeadByte: a reader that sees the new pointer also
    // sees the entries written before it.
    g_leadTable.store(&table, std::memory_order_release);
    return &table;
}

}  // namespace

void SetStringCodePage(unsigned codePage)
{
    // Stored first because BuildLeadTable reads it. Existing strings are not converted; their
    // bytes are just read by the new table from now on.
    g_codePage.store(codePage);
    BuildLeadTable();
}

unsigned GetStringCodePage()
{
    return g_codePage.load();
}

bool IsStringLeadByte(unsigned char ch)
{
    const LeadTable* table = g_leadTable.load(std::memory_order_acquire);
    // Null until the first build, so a program that never sets a code page gets the table for page
    // 0.
    if (!table)
        table = BuildLeadTable();
    return table->lead[ch];
}

#ifndef _WIN32
// Stands in where Windows cannot be asked. In page 932, for example, 0x83 starts a two-byte
// character while 0xB1 is a character by itself.
void GetCodePageLeadBytes(unsigned codePage, bool lead[256])
{
    for (int i = 0; i < 256; ++i) {
        switch (codePage) {
        case 932:  // Japanese: 0x81-0x9F and 0xE0-0xFC
            lead[i] = (i >= 0x81 && i <= 0x9F) || (i >= 0xE0 && i <= 0xFC);
            break;
        case 936:  // Chinese (simplified), Korean and Chinese (traditional)
        case 949:
        case 950:
            lead[i] = i >= 0x81 && i <= 0xFE;
            break;
        default:  // 0 (no system to ask) and the single-byte pages
            lead[i] = false;
            break;
        }
    }
}
#endif

namespace {

// Length in bytes of the character that starts at index i.
inline size_t CharLen(const std::string& s, size_t i)
{
    // A lead byte at the very end counts as one byte, so stepping by this length never goes past
    // the end of the string.
    if (IsStringLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size())
        return 2;
    return 1;
}

// strchr also finds the terminator of the set, so without the first test a zero byte would belong
// to every set.
inline bool InSet(char ch, const char* set) { return ch != '\0' && std::strchr(set, ch) != nullptr; }

inline bool IsSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

// Changes A to Z only and ignores the locale; bytes above 0x7F stay as they are.
inline char FoldAscii(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

// Copies exactly `length` bytes, zero bytes included, so `text` must have that many. Null text or
// a length of 0 or less gives an empty string.
CString::CString(const char* text, int length)
{
    if (text && length > 0)
        m_str.assign(text, static_cast<size_t>(length));
}

CString::CString(char ch, int repeat)
{
    if (repeat > 0)
        m_str.assign(static_cast<size_t>(repeat), ch);
}

CString& CString::operator=(const char* text)
{
    // Self-assignment through a pointer into our own buffer must survive.
    std::string copy(text ? text : "");
    m_str.swap(copy);
    return *this;
}

char CString::GetAt(int index) const
{
    // Any index outside the string reads as a zero byte, while SetAt ignores such an index.
    if (index < 0 || index >= GetLength())
        return '\0';
    return m_str[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch)
{
    if (index >= 0 && index < GetLength())
        m_str[static_cast<size_t>(index)] = ch;
}

// Formats twice: once to measure, once to write. For "%d" with 42 the first pass returns 2, the
// buffer gets 3 bytes for the terminator, and is then cut to 2. The old text is replaced last, so
// an argument may point into this very string.
void CString::FormatV(const char* format, va_list args)
{
    va_list copy;
    // Measuring uses up an argument list, so it runs on a copy and leaves `args` for the second
    // pass.
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A format that cannot be carried out leaves the string empty.
    if (needed < 0) {
        m_str.clear();
        return;
    }
    std::string out(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), format, args);
    out.resize(static_cast<size_t>(needed));
    m_str.swap(out);
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...)
{
    // Formatting into a separate string keeps arguments that point into this one valid until the
    // append.
    CString tail;
    va_list args;
    va_start(args, format);
    tail.FormatV(format, args);
    va_end(args);
    m_str += tail.m_str;
}

int CString::Compare(const char* text) const
{
    return std::strcmp(m_str.c_str(), text ? text : "");
}

int CString::CompareNoCase(const char* text) const
{
    const std::string other(text ? text : "");
    size_t i = 0;
    for (;;) {
        // Past the end both sides read as 0, so the shorter string sorts first: "ab" against "abc"
        // gives 0 - 99 = -99.
        const unsigned char a = i < m_str.size() ? static_cast<unsigned char>(m_str[i]) : 0;
        const unsigned char b = i < other.size() ? static_cast<unsigned char>(other[i]) : 0;
        if (a == 0 || b == 0)
            return static_cast<int>(a) - static_cast<int>(b);
        if (IsStringLeadByte(a) || IsStringLeadByte(b)) {
            // Double-byte characters compare as they are, both bytes.
            if (a != b)
                return static_cast<int>(a) - static_cast<int>(b);
            if (i + 1 < m_str.size() && i + 1 < other.size()) {
                const unsigned char a2 = static_cast<unsigned char>(m_str[i + 1]);
                const unsigned char b2 = static_cast<unsigned char>(other[i + 1]);
                if (a2 != b2)
                    return static_cast<int>(a2) - static_cast<int>(b2);
                i += 2;
                continue;
            }
            // One of the strings ends in the middle of a character; the next round meets that end
            // and decides.
            ++i;
            continue;
        }
        // Folding is to lower case, which matters for the order: '_' (95) sorts before 'A', which
        // counts as 97.
        const char fa = FoldAscii(static_cast<char>(a));
        const char fb = FoldAscii(static_cast<char>(b));
        if (fa != fb)
            return static_cast<int>(static_cast<unsigned char>(fa)) - static_cast<int>(static_cast<unsigned char>(fb));
        ++i;
    }
}

CString CString::Left(int count) const
{
    count = Clamp(count, 0, GetLength());
    return CString(m_str.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const
{
    count = Clamp(count, 0, GetLength());
    return CString(m_str.substr(m_str.size() - static_cast<size_t>(count)));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // `first` has to be clamped before `count`, whose limit depends on it: Mid(2, 5) of "abc"
    // becomes first 2, count 1 and gives "c".
    first = Clamp(first, 0, GetLength());
    count = Clamp(count, 0, GetLength() - first);
    return CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::SpanIncluding(const char* set) const
{
    size_t i = 0;
    while (i < m_str.size() && InSet(m_str[i], set))
        ++i;
    return CString(m_str.substr(0, i));
}

CString CString::SpanExcluding(const char* set) const
{
    int at = FindOneOf(set);
    return at < 0 ? *this : Left(at);
}

// The caller keeps `position`, starting at 0, and calls until it becomes -1. For "a,,b" split at
// "," the first call returns "a" and leaves 2, the second skips the other comma, returns "b" and
// leaves 5, and the third sets -1. Tokens are never empty, because runs of delimiters are skipped
// first.
CString CString::Tokenize(const char* delimiters, int& position) const
{
    if (position < 0 || position >= GetLength()) {
        position = -1;
        return CString();
    }
    size_t i = static_cast<size_t>(position);
    while (i < m_str.size() && InSet(m_str[i], delimiters))
        i += CharLen(m_str, i);
    if (i >= m_str.size()) {
        position = -1;
        return CString();
    }
    const size_t start = i;
    while (i < m_str.size() && !InSet(m_str[i], delimiters))
        i += CharLen(m_str, i);
    // The framework moves past the one delimiter that ended the token.
    position = static_cast<int>(std::min(i + 1, m_str.size() + 1));
    return CString(m_str.substr(start, i - start));
}

int CString::Find(char ch, int start) const
{
    if (start < 0)
        start = 0;
    // Walks from the front even for a later `start`, because only the bytes before it tell whether
    // a byte begins a character. In page 932 the pair 0x83 0x5C is one character, so its 0x5C is
    // not found as a backslash.
    for (size_t i = 0; i < m_str.size(); i += CharLen(m_str, i)) {
        if (static_cast<int>(i) >= start && m_str[i] == ch)
            return static_cast<int>(i);
    }
    return -1;
}

int CString::Find(const char* sub, int start) const
{
    if (!sub)
        return -1;
    const size_t n = std::strlen(sub);
    if (start < 0)
        start = 0;
    if (start > GetLength())
        return -1;
    // An empty `sub` matches at the first character boundary at or after `start`, the end of the
    // string included.
    for (size_t i = 0; i + n <= m_str.size(); i += CharLen(m_str, i)) {
        if (static_cast<int>(i) >= start && m_str.compare(i, n, sub, n) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Goes forwards and remembers the last match, since character boundaries cannot be told reliably
// from the end.
int CString::ReverseFind(char ch) const
{
    int found = -1;
    for (size_t i = 0; i < m_str.size(); i += CharLen(m_str, i)) {
        if (m_str[i] == ch)
            found = static_cast<int>(i);
    }
    return found;
}

int CString::FindOneOf(const char* set) const
{
    for (size_t i = 0; i < m_str.size(); i += CharLen(m_str, i)) {
        if (InSet(m_str[i], set))
            return static_cast<int>(i);
    }
    return -1;
}

CString& CString::MakeUpper()
{
    for (size_t i = 0; i < m_str.size(); i += CharLen(m_str, i)) {
        char& c = m_str[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return *this;
}

CString& CString::MakeLower()
{
    for (size_t i = 0; i < m_str.size(); i += CharLen(m_str, i))
        m_str[i] = FoldAscii(m_str[i]);
    return *this;
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && IsSpace(m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char target)
{
    // A zero target makes an empty set, so nothing is trimmed.
    const char set[2] = {target, '\0'};
    return TrimLeft(set);
}

CString& CString::TrimLeft(const char* targets)
{
    size_t i = 0;
    // The length test keeps a two-byte character whole even when its first byte occurs in the set.
    while (i < m_str.size() && CharLen(m_str, i) == 1 && InSet(m_str[i], targets))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    // Walk forward so a trail byte that looks like a blank is never cut.
    size_t keep = 0;
    for (size_t i = 0; i < m_str.size(); i += CharLen(m_str, i)) {
        if (!(CharLen(m_str, i) == 1 && IsSpace(m_str[i])))
            keep = i + CharLen(m_str, i);
    }
    m_str.resize(keep);
    return *this;
}

CString& CString::TrimRight(char target)
{
    const char set[2] = {target, '\0'};
    return TrimRight(set);
}

CString& CString::TrimRight(const char* targets)
{
    size_t keep = 0;
    for (size_t i = 0; i < m_str.size(); i += CharLen(m_str, i)) {
        if (!(CharLen(m_str, i) == 1 && InSet(m_str[i], targets)))
            keep = i + CharLen(m_str, i);
    }
    m_str.resize(keep);
    return *this;
}

int CString::Replace(char oldCh, char newCh)
{
    int count = 0;
    for (size_t i = 0; i < m_str.size(); i += CharLen(m_str, i)) {
        if (CharLen(m_str, i) == 1 && m_str[i] == oldCh) {
            m_str[i] = newCh;
            ++count;
        }
    }
    return count;
}

// Builds the result in a new string and does not search the replaced text again: "aa" to "a" in
// "aaa" matches once at 0, then copies the last letter, giving "aa" and a count of 1. Without a
// match the string stays untouched.
int CString::Replace(const char* oldText, const char* newText)
{
    if (!oldText || !*oldText)
        return 0;
    const size_t n = std::strlen(oldText);
    const std::string replacement(newText ? newText : "");
    std::string out;
    int count = 0;
    size_t i = 0;
    while (i < m_str.size()) {
        if (i + n <= m_str.size() && m_str.compare(i, n, oldText, n) == 0) {
            out += replacement;
            i += n;
            ++count;
        } else {
            const size_t len = CharLen(m_str, i);
            out.append(m_str, i, len);
            i += len;
        }
    }
    if (count)
        m_str.swap(out);
    return count;
}

int CString::Remove(char ch)
{
    std::string out;
    int count = 0;
    for (size_t i = 0; i < m_str.size();) {
        const size_t len = CharLen(m_str, i);
        if (len == 1 && m_str[i] == ch)
            ++count;
        else
            out.append(m_str, i, len);
        i += len;
    }
    m_str.swap(out);
    return count;
}

int CString::Insert(int index, char ch)
{
    index = Clamp(index, 0, GetLength());
    m_str.insert(static_cast<size_t>(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* text)
{
    index = Clamp(index, 0, GetLength());
    // The text is copied first, so it may point into this string.
    if (text)
        m_str.insert(static_cast<size_t>(index), std::string(text));
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // A negative index moves to 0 without shortening `count`: Delete(-1, 2) on "abcd" leaves "cd".
    if (index < 0)
        index = 0;
    if (count > 0 && index < GetLength())
        m_str.erase(static_cast<size_t>(index), static_cast<size_t>(std::min(count, GetLength() - index)));
    return GetLength();
}

// Lends out the string's own memory, which stays valid only until the string is next resized or
// replaced. Growing it really lengthens the string with zero bytes, so ReleaseBuffer has to follow
// to set the true length.
char* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_str.resize(static_cast<size_t>(minLength), '\0');
    return &m_str[0];
}

char* CString::GetBufferSetLength(int length)
{
    m_str.resize(static_cast<size_t>(std::max(length, 0)), '\0');
    return &m_str[0];
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means up to the first zero byte: after GetBuffer(260) and writing "a.avi",
    // the string is cut to 5. The minimum below lets this call shorten the string but never grow
    // it.
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(m_str.c_str()));
    m_str.resize(static_cast<size_t>(std::min(newLength, GetLength())));
}

// These work on a copy of the left side, so neither operand changes.
CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }
