// CString: the counted 8-bit string, with code-page-936 double-byte
// characters treated as one character by searches, trims and case changes.
#include <gtest/gtest.h>

#include <string>

#include "framework/CString.h"

namespace {

// "\x81\x5c" is one Chinese character whose trail byte is a backslash;
// "\xd5\xd5\xc6\xac" is the word for photo.
const char kTrailBackslash[] = "\x81\x5c";
const char kPhoto[] = "\xd5\xd5\xc6\xac";

// Taking the counted length instead of stopping at a zero byte lets a wrong length show up in the
// comparisons.
std::string S(const CString& s) { return std::string(s.GetString(), s.GetLength()); }

TEST(CString, SearchesSkipTrailBytes)
{
    const CString path = CString("C:") + kTrailBackslash + "\\a\\" + kTrailBackslash;
    // Bytes: C : 81 5c \ a \ 81 5c
    EXPECT_EQ(path.Find('\\'), 4);
    // The last byte, at 8, is also 5c but is a trail byte, so the separator at 6 is the last real
    // one.
    EXPECT_EQ(path.ReverseFind('\\'), 6);
    // The search includes the start offset, and the result still counts from the beginning of the
    // text.
    EXPECT_EQ(path.Find("\\", 5), 6);
    EXPECT_EQ(path.Find('\\', 7), -1);
    EXPECT_EQ(path.FindOneOf("\\/"), 4);
    EXPECT_EQ(path.Find(kTrailBackslash), 2);
    // Bytes 3 and 4 are 5c 5c, but the first of them belongs to the character that starts at 2.
    EXPECT_EQ(path.Find("\x5c\x5c"), -1);  // would match across a character
    EXPECT_EQ(CString("abc").Find(""), 0);
    EXPECT_EQ(CString("abc").Find("c", 9), -1);
}

TEST(CString, EditsSkipTrailBytes)
{
    CString s = CString(kTrailBackslash) + "\\x\\";
    CString replaced = s;
    EXPECT_EQ(replaced.Replace('\\', '/'), 2);
    EXPECT_EQ(S(replaced), std::string(kTrailBackslash) + "/x/");
    CString removed = s;
    EXPECT_EQ(removed.Remove('\\'), 2);
    EXPECT_EQ(S(removed), std::string(kTrailBackslash) + "x");
    CString text = CString("a\\b") + kTrailBackslash + "\\b";
    EXPECT_EQ(text.Replace("\\b", "!"), 2);
    EXPECT_EQ(S(text), std::string("a!") + kTrailBackslash + "!");

    // A trailing double-byte character whose trail byte is a trim target stays.
    CString trimmed = CString(kTrailBackslash);
    // A bytewise trim would cut the 5c and leave the lone lead byte 81.
    trimmed.TrimRight('\\');
    EXPECT_EQ(S(trimmed), kTrailBackslash);
    CString spaced = CString(" \t") + kPhoto + " \r\n";
    spaced.Trim();
    EXPECT_EQ(S(spaced), kPhoto);
}

TEST(CString, CaseChangesLeaveDoubleByteCharactersAlone)
{
    // "\x81\x61": a lead byte followed by the byte of 'a'.
    CString s = CString("ab\x81\x61") + "c";
    s.MakeUpper();
    // The literal is split because a hex escape would swallow the "C" as another digit.
    EXPECT_EQ(S(s), "AB\x81\x61" "C");
    s.MakeLower();
    EXPECT_EQ(S(s), "ab\x81\x61" "c");
    EXPECT_EQ(CString("Photo.JPG").CompareNoCase("photo.jpg"), 0);
    // The trail bytes 61 and 41 differ just as 'a' and 'A' do, but here they make two different
    // characters.
    EXPECT_NE(CString("\x81\x61").CompareNoCase("\x81\x41"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CString("abcd").CompareNoCase("ABC"), 0);
}

TEST(CString, ExtractionClampsToTheText)
{
    const CString s("Vellumar");
    // Out-of-range arguments are clamped: Mid(-3, 2) starts at 0 and still takes two characters,
    // and Mid(6, 99) stops at the end. SpanIncluding("VeL") stops at the first 'l' because case
    // counts.
    const struct {
        CString got;
        const char* want;
    } cases[] = {
        {s.Left(4), "Vell"},   {s.Left(-1), ""},      {s.Left(99), "Vellumar"}, {s.Right(3), "mar"},
        {s.Right(99), "Vellumar"}, {s.Mid(4), "umar"}, {s.Mid(4, 2), "um"},      {s.Mid(-3, 2), "Ve"},
        {s.Mid(20), ""},       {s.Mid(6, 99), "ar"},  {s.SpanExcluding("u"), "Vell"}, {s.SpanIncluding("VeL"), "Ve"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(c.got), c.want);
}

TEST(CString, TokenizeWalksFields)
{
    const CString keywords = CString(";sea;") + kPhoto + ";;sky";
    int position = 0;
    std::string seen;
    // The loop ends on a negative position, not on an empty token. Leading and doubled separators
    // yield no empty fields, and "sky", which ends the text, still comes with a valid position.
    for (CString token = keywords.Tokenize(";", position); position >= 0; token = keywords.Tokenize(";", position))
        seen += "[" + S(token) + "]";
    EXPECT_EQ(seen, std::string("[sea][") + kPhoto + "][sky]");
}

TEST(CString, FormatBufferAndInsert)
{
    CString s;
    s.Format("%s[%d]: %s", "SQLITE_BUSY", 5, "locked");
    EXPECT_EQ(S(s), "SQLITE_BUSY[5]: locked");
    s.AppendFormat(" %04d", 7);
    EXPECT_EQ(S(s), "SQLITE_BUSY[5]: locked 0007");
    CString big;
    big.Format("%s", std::string(5000, 'x').c_str());
    EXPECT_EQ(big.GetLength(), 5000);

    CString buffer;
    char* p = buffer.GetBuffer(16);
    // GetBuffer(16) gives room for 16 characters plus the terminator, hence 17.
    std::snprintf(p, 17, "%s", "abc");
    // Without an argument the new length is found from the terminating zero; the call with 2 below
    // sets it outright, cutting "aXc" to "aX".
    buffer.ReleaseBuffer();
    EXPECT_EQ(S(buffer), "abc");
    buffer.GetBuffer(10)[1] = 'X';
    buffer.ReleaseBuffer(2);
    EXPECT_EQ(S(buffer), "aX");

    CString edit("ac");
    edit.Insert(1, 'b');
    // An index past the end appends, giving "abcd"; the Delete at 0 then leaves "bcd".
    edit.Insert(99, "d");
    edit.Delete(0, 1);
    EXPECT_EQ(S(edit), "bcd");
    edit.Delete(1, 99);
    EXPECT_EQ(S(edit), "b");

    CString self("abc");
    // The source lies inside the buffer being replaced, so the assignment must not free or
    // overwrite it before the text is copied.
    self = self.GetString() + 1;  // assigning from our own buffer
    EXPECT_EQ(S(self), "bc");
}

}  // namespace
