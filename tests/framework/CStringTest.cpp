// CString: the counted 8-bit string, with the double-byte characters of the
// code page in use (936 here: Chinese) treated as one character by
// searches, trims and case changes, and every byte of a single-byte code
// page (1252: Western) as a character of its own.
#include <gtest/gtest.h>

#include <string>

#include "framework/CString.h"

namespace {

// "\x81\x5c" is one Chinese character whose trail byte is a backslash;
// "\xd5\xd5\xc6\xac" is the word for photo.
const char kTrailBackslash[] = "\x81\x5c";
const char kPhoto[] = "\xd5\xd5\xc6\xac";

std::string S(const CString& s) { return std::string(s.GetString(), s.GetLength()); }

// Runs a test under a given code page and puts the process's own back.
template <unsigned CodePage>
class CStringCodePage : public ::testing::Test {
protected:
    void SetUp() override { SetStringCodePage(CodePage); }
    void TearDown() override { SetStringCodePage(0); }
};
using CStringChinese = CStringCodePage<936>;
using CStringWestern = CStringCodePage<1252>;

TEST_F(CStringChinese, SearchesSkipTrailBytes)
{
    const CString path = CString("C:") + kTrailBackslash + "\\a\\" + kTrailBackslash;
    // Bytes: C : 81 5c \ a \ 81 5c
    EXPECT_EQ(path.Find('\\'), 4);
    EXPECT_EQ(path.ReverseFind('\\'), 6);
    EXPECT_EQ(path.Find("\\", 5), 6);
    EXPECT_EQ(path.Find('\\', 7), -1);
    EXPECT_EQ(path.FindOneOf("\\/"), 4);
    EXPECT_EQ(path.Find(kTrailBackslash), 2);
    EXPECT_EQ(path.Find("\x5c\x5c"), -1);  // would match across a character
    EXPECT_EQ(CString("abc").Find(""), 0);
    EXPECT_EQ(CString("abc").Find("c", 9), -1);
}

TEST_F(CStringChinese, EditsSkipTrailBytes)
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
    trimmed.TrimRight('\\');
    EXPECT_EQ(S(trimmed), kTrailBackslash);
    CString spaced = CString(" \t") + kPhoto + " \r\n";
    spaced.Trim();
    EXPECT_EQ(S(spaced), kPhoto);
}

TEST_F(CStringChinese, CaseChangesLeaveDoubleByteCharactersAlone)
{
    // "\x81\x61": a lead byte followed by the byte of 'a'.
    CString s = CString("ab\x81\x61") + "c";
    s.MakeUpper();
    EXPECT_EQ(S(s), "AB\x81\x61" "C");
    s.MakeLower();
    EXPECT_EQ(S(s), "ab\x81\x61" "c");
    EXPECT_EQ(CString("Photo.JPG").CompareNoCase("photo.jpg"), 0);
    EXPECT_NE(CString("\x81\x61").CompareNoCase("\x81\x41"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CString("abcd").CompareNoCase("ABC"), 0);
}

// On a Western system the bytes 0x81..0xFE are letters such as é: a folder
// "José" or a file "Café.gif" must not swallow the separator after them.
TEST_F(CStringWestern, AccentedLettersAreCharactersOfTheirOwn)
{
    EXPECT_EQ(GetStringCodePage(), 1252u);
    EXPECT_FALSE(IsStringLeadByte(0xE9));
    const CString path("C:\\Jos\xE9\\Vellumar.exe");
    EXPECT_EQ(path.ReverseFind('\\'), 7);
    EXPECT_EQ(S(path.Left(path.ReverseFind('\\') + 1)), "C:\\Jos\xE9\\");
    const CString file("Caf\xE9.gif");
    EXPECT_EQ(file.ReverseFind('.'), 4);
    EXPECT_EQ(file.Find(".gif"), 4);
    CString names("\xC9t\xE9\\Caf\xE9\\");
    EXPECT_EQ(names.Replace('\\', '/'), 2);
    EXPECT_EQ(S(names), "\xC9t\xE9/Caf\xE9/");
    CString trimmed("Caf\xE9 ");
    trimmed.TrimRight();
    EXPECT_EQ(S(trimmed), "Caf\xE9");
    int position = 0;
    EXPECT_EQ(S(CString("Jos\xE9;Ana").Tokenize(";", position)), "Jos\xE9");
    EXPECT_EQ(CString("Caf\xE9").CompareNoCase("CAF\xE9"), 0);
}

// The code page decides; switching to 936 makes the same bytes one
// character again.
TEST(CString, CodePageDecidesWhatIsALeadByte)
{
    const struct {
        unsigned codePage;
        int backslash;  // where ReverseFind finds the separator
    } cases[] = {{1252, 7}, {936, 2}, {1252, 7}};
    const CString path("C:\\Jos\xE9\\x");
    for (const auto& c : cases) {
        SetStringCodePage(c.codePage);
        EXPECT_EQ(GetStringCodePage(), c.codePage);
        EXPECT_EQ(path.ReverseFind('\\'), c.backslash) << c.codePage;
    }
    SetStringCodePage(0);
}

TEST(CString, ExtractionClampsToTheText)
{
    const CString s("Vellumar");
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

TEST_F(CStringChinese, TokenizeWalksFields)
{
    const CString keywords = CString(";sea;") + kPhoto + ";;sky";
    int position = 0;
    std::string seen;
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
    std::snprintf(p, 17, "%s", "abc");
    buffer.ReleaseBuffer();
    EXPECT_EQ(S(buffer), "abc");
    buffer.GetBuffer(10)[1] = 'X';
    buffer.ReleaseBuffer(2);
    EXPECT_EQ(S(buffer), "aX");

    CString edit("ac");
    edit.Insert(1, 'b');
    edit.Insert(99, "d");
    edit.Delete(0, 1);
    EXPECT_EQ(S(edit), "bcd");
    edit.Delete(1, 99);
    EXPECT_EQ(S(edit), "b");

    CString self("abc");
    self = self.GetString() + 1;  // assigning from our own buffer
    EXPECT_EQ(S(self), "bc");
}

}  // namespace
