// The framework's support classes: collections, files and searches, dates,
// string resources and the COM string conversions MinGW lacks.
#include <gtest/gtest.h>

#include <comdef.h>

#include "tests/support/TestApp.h"
#include "tests/framework/FrameworkTestIds.h"

namespace {

TEST(Collections, ListPositionsStayValidWhileOtherElementsGo)
{
    CStringList list;
    list.AddTail("b");
    // The returned position stays with its element, whatever is inserted or removed around it.
    POSITION a = list.AddHead("a");
    POSITION c = list.AddTail("c");
    list.InsertAfter(a, "a2");
    // The list was a, a2, b, c; the neighbour of c goes while its position is held.
    list.RemoveAt(list.Find("b"));
    EXPECT_STREQ("c", list.GetAt(c));
    std::vector<std::string> walked;
    // GetNext returns the current element and moves pos on, to null after the last, so the loop
    // has no step of its own.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        walked.push_back(static_cast<const char*>(list.GetNext(pos)));
    EXPECT_EQ((std::vector<std::string>{"a", "a2", "c"}), walked);
    EXPECT_EQ(nullptr, list.Find("b"));
    // Indexes start at 0, so with three elements 3 is one past the end.
    EXPECT_EQ(nullptr, list.FindIndex(3));

    CMapStringToString map;
    map.SetAt("k1", "v1");
    // The index operator adds a missing key, where Lookup only reports it.
    map["k2"] = "v2";
    CString value;
    EXPECT_TRUE(map.Lookup("k2", value));
    EXPECT_STREQ("v2", value);
    EXPECT_FALSE(map.Lookup("k3", value));
    int visited = 0;
    // A map promises no order, so the entries are counted and not compared in sequence.
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString k, v;
        map.GetNextAssoc(pos, k, v);
        ++visited;
    }
    EXPECT_EQ(2, visited);

    CStringArray array;
    // Setting index 2 of an empty array makes it three long, with empty strings at 0 and 1.
    array.SetAtGrow(2, "third");
    EXPECT_EQ(3, array.GetSize());
    EXPECT_STREQ("", array[0]);
    // Gives first, "", "", third; removing index 1 then leaves third at index 2.
    array.InsertAt(0, "first");
    array.RemoveAt(1);
    EXPECT_STREQ("first", array[0]);
    EXPECT_STREQ("third", array[2]);
}

// The folder is shared by the file tests, and one that exists already is simply reused. The path
// has no trailing backslash, so callers add their own.
std::string TempFolder()
{
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + "vl_framework_files";
    ::CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

TEST(File, SizesAndPositionsAreSixtyFourBit)
{
    std::string path = TempFolder() + "\\big.bin";
    CFile file;
    CFileException error;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite, &error));
    // The ULL suffix makes the whole product 64-bit: 5368709120, where 32 bits end at 4294967295.
    const ULONGLONG big = 5ULL * 1024 * 1024 * 1024;  // past 4 GB: no 32-bit size
    // Some file systems can't hold such a file (FAT32 stops just below 4 GB), so a refusal skips
    // the test and doesn't fail it.
    if (!file.SetLength(big))
        GTEST_SKIP() << "the file system refuses a sparse 5 GB file";
    EXPECT_EQ(big, file.GetLength());
    EXPECT_EQ(big - 1, file.Seek(-1, CFile::end));
    // Overwrites the last byte, at 5368709119, so the position ends at the length and the file
    // doesn't grow.
    EXPECT_TRUE(file.Write("x", 1));
    EXPECT_EQ(big, file.GetPosition());
    file.Close();
    EXPECT_TRUE(CFile::Remove(path.c_str()));

    // A missing file is reported, not opened.
    EXPECT_FALSE(file.Open((TempFolder() + "\\missing\\none.bin").c_str(), CFile::modeRead, &error));
    // The folder in the path is missing too, so the cause is a bad path and not a missing file.
    EXPECT_EQ(CFileException::badPath, error.m_cause);
}

TEST(FileFind, WalksAFolderAndTellsFoldersFromFiles)
{
    std::string folder = TempFolder() + "\\walk";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    ::CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
    {
        // The inner block closes the file before the search, so its five bytes are there to be
        // found.
        CFile f((folder + "\\one.jpg").c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write("12345", 5);
    }
    CFileFind finder;
    std::vector<std::string> files, folders;
    // FindFile only starts the search. FindNextFile must run before any name is read, and its
    // result tells whether another entry follows, so the last entry is handled with `more` already
    // FALSE.
    BOOL more = finder.FindFile((folder + "\\*.*").c_str());
    ASSERT_TRUE(more);
    while (more) {
        more = finder.FindNextFile();
        // The entries "." and ".." count as directories and would end up in `folders`.
        if (finder.IsDots())
            continue;
        if (finder.IsDirectory())
            folders.push_back(static_cast<const char*>(finder.GetFileName()));
        else {
            files.push_back(static_cast<const char*>(finder.GetFilePath()));
            EXPECT_EQ(5u, finder.GetLength());
            EXPECT_STREQ("one", finder.GetFileTitle());
        }
    }
    EXPECT_EQ((std::vector<std::string>{folder + "\\one.jpg"}), files);
    EXPECT_EQ((std::vector<std::string>{"sub"}), folders);
    EXPECT_FALSE(finder.FindFile((folder + "\\*.none").c_str()));
    // RemoveDirectoryA takes only empty folders, so the contents go first.
    CFile::Remove((folder + "\\one.jpg").c_str());
    ::RemoveDirectoryA((folder + "\\sub").c_str());
    ::RemoveDirectoryA(folder.c_str());
}

TEST(DateTime, ValidAndInvalidDates)
{
    // Leap years are the edge here: 2004 divides by 4, 1900 by 100 but not by 400, 2000 by 400.
    // The others are an April 31 and a month 13.
    const struct {
        int y, m, d;
        bool valid;
    } cases[] = {{2004, 2, 29, true}, {2003, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
                 {2004, 4, 31, false}, {2004, 13, 1, false}, {2004, 12, 31, true}};
    for (const auto& c : cases) {
        // An impossible date doesn't throw; the object carries the result in its status.
        COleDateTime date(c.y, c.m, c.d, 10, 20, 30);
        EXPECT_EQ(c.valid, date.GetStatus() == COleDateTime::valid) << c.y << "-" << c.m << "-" << c.d;
        if (c.valid) {
            EXPECT_EQ(c.y, date.GetYear());
            EXPECT_EQ(c.d, date.GetDay());
            EXPECT_EQ(30, date.GetSecond());
        }
    }
    COleDateTime parsed;
    EXPECT_TRUE(parsed.ParseDateTime("2004-06-15 08:09:10"));
    EXPECT_STREQ("2004-06-15 08:09:10", parsed.Format("%Y-%m-%d %H:%M:%S"));
    // The object still holds the valid date from above, so a failed parse has to overwrite its
    // status.
    EXPECT_FALSE(parsed.ParseDateTime("not a date"));
    EXPECT_EQ(COleDateTime::invalid, parsed.GetStatus());

    CTime t(2004, 6, 15, 8, 9, 10);
    EXPECT_STREQ("2004-06-15 08:09:10", t.Format("%Y-%m-%d %H:%M:%S"));
    EXPECT_EQ(3600, (CTime(2004, 6, 15, 9, 9, 10) - t).GetTotalSeconds());
    EXPECT_EQ(3, t.GetDayOfWeek());  // a Tuesday: Sunday is 1
}

TEST(ComSupport, StringsConvertBothWaysThroughBstr)
{
    BSTR wide = _com_util::ConvertStringToBSTR("Vellumar \xE9t\xE9");
    ASSERT_NE(nullptr, wide);
    // Nine characters up to the space and three after it: each \xE9 byte becomes one wide
    // character.
    EXPECT_EQ(12u, ::SysStringLen(wide));
    // The two results have different owners' rules: this one is freed with delete[], the BSTR with
    // SysFreeString.
    char* back = _com_util::ConvertBSTRToString(wide);
    EXPECT_STREQ("Vellumar \xE9t\xE9", back);
    delete[] back;
    ::SysFreeString(wide);
    EXPECT_EQ(nullptr, _com_util::ConvertStringToBSTR(nullptr));
    // _bstr_t, which stands on them, now links and works.
    _bstr_t text("album");
    EXPECT_STREQ("album", static_cast<const char*>(text));
    EXPECT_THROW(_com_issue_errorex(E_FAIL, nullptr, IID_IUnknown), _com_error);
}

TEST(StringResource, LoadStringReadsTheStringTable)
{
    CString text;
    EXPECT_TRUE(text.LoadString(IDR_ROUTING));
    EXPECT_STREQ("Routing Frame\n\nRouting", text);
    // The text is still filled from the load above, so a failed load must also empty it.
    EXPECT_FALSE(text.LoadString(9999));
    EXPECT_TRUE(text.IsEmpty());
}

TEST(WaitCursor, ShowsTheHourglassAndPutsTheCursorBack)
{
    // System cursors are shared: each load gives the same handle, so handles can be compared and
    // none is destroyed.
    HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
    ::SetCursor(arrow);
    {
        // The constructor sets the hourglass and the destructor, at the closing brace, restores
        // the arrow.
        CWaitCursor wait;
        EXPECT_EQ(::LoadCursor(nullptr, IDC_WAIT), ::GetCursor());
    }
    EXPECT_EQ(arrow, ::GetCursor());
}

}  // namespace
