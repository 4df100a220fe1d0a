// The search for picture files below a drive or folder, on a real folder
// tree, and the removable-drive list of the prefix's drives.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "base/FileHelpers.h"
#include "import/PictureSearch.h"

namespace {

class PictureSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof(temp), temp);
        m_root.Format("%svl-search-%lu", temp, GetTickCount());
        // root: x.jpg y.jpeg notes.txt, sub\b.jpg, sub\deeper\c.JPG, a folder
        // named like a picture, and an empty folder
        for (const char* folder : {"", "\\sub", "\\sub\\deeper", "\\folder.jpg", "\\empty"})
            ASSERT_TRUE(CreateDirectoryRecursive(m_root + folder));
        for (const char* file : {"\\x.jpg", "\\y.jpeg", "\\notes.txt", "\\sub\\b.jpg", "\\sub\\deeper\\c.JPG"}) {
            HANDLE h = CreateFileA(m_root + file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, h);
            CloseHandle(h);
        }
    }
    void TearDown() override { DeleteFolderRecursive(m_root, false); }

    std::vector<std::string> Search(const char* folder, const char* patterns)
    {
        std::vector<CString> results;
        SearchFiles(folder, results, patterns);
        std::vector<std::string> relative;
        for (const CString& path : results)
            relative.push_back(std::string(path).substr(m_root.GetLength()));
        return relative;
    }

    CString m_root;
};

TEST_F(PictureSearchTest, FindsMatchesDepthFirstPatternByPattern)
{
    char before[MAX_PATH];
    GetCurrentDirectoryA(sizeof(before), before);
    struct Case {
        const char* patterns;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"*.jpg;", {"\\x.jpg", "\\sub\\b.jpg", "\\sub\\deeper\\c.JPG"}},
        {"*.jpg;*.jpeg;",
         {"\\x.jpg", "\\sub\\b.jpg", "\\sub\\deeper\\c.JPG", "\\y.jpeg"}},
        // The last pattern without its ";" is still searched, once.
        {"*.jpeg;*.txt", {"\\y.jpeg", "\\notes.txt"}},
        {"", {}},
        {"*.avi;*.mpg;", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found = Search(m_root, c.patterns);
        // Within one folder the system's order is not fixed.
        std::vector<std::string> expected = c.expected;
        EXPECT_EQ(expected.size(), found.size()) << c.patterns;
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, found) << c.patterns;
    }
    // A folder's own files come before those of its sub-folders.
    const std::vector<std::string> jpgs = Search(m_root, "*.jpg;");
    ASSERT_EQ(3u, jpgs.size());
    EXPECT_EQ("\\sub\\deeper\\c.JPG", jpgs.back());
    EXPECT_TRUE(Search(m_root + "\\empty", "*.jpg;").empty());
    EXPECT_TRUE(Search(m_root + "\\missing", "*.jpg;").empty());
    char after[MAX_PATH];
    GetCurrentDirectoryA(sizeof(after), after);
    EXPECT_STREQ(before, after) << "the search leaves the current folder alone";
}

TEST(RemovableDrives, ListsOnlyRemovableRootsOtherThanTheFloppy)
{
    std::vector<CString> drives;
    GetRemovableDrives(drives);
    for (const CString& root : drives) {
        EXPECT_EQ(DRIVE_REMOVABLE, static_cast<int>(GetDriveTypeA(root))) << static_cast<const char*>(root);
        EXPECT_STRNE("A:\\", root);
        EXPECT_EQ('\\', root[root.GetLength() - 1]);
    }
}

}  // namespace
