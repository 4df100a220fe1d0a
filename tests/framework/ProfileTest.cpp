// Profile settings of the application: Int, String and Binary values round
// trip through the registry key (and through a profile file without one),
// missing values give the defaults, and the recent-file list is read with
// its configured length.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include "tests/support/TestApp.h"

namespace {

// These tests delete this key under HKEY_CURRENT_USER\Software with everything below it, so it
// must never name a key that holds real settings.
const char kKey[] = "Vellumar Framework Test Key";

// Gives each registry test an empty key. The tree is deleted before the test as well as after it,
// so values left by a run that died midway can't appear where a default is expected.
class Profile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SHDeleteKeyA(HKEY_CURRENT_USER, (std::string("Software\\") + kKey).c_str());
        TestApp().UseRegistryKey(kKey);
    }
    void TearDown() override { ::SHDeleteKeyA(HKEY_CURRENT_USER, (std::string("Software\\") + kKey).c_str()); }
};

TEST_F(Profile, ValuesRoundTripUnderTheApplicationsRegistryKey)
{
    CWinApp& app = TestApp();
    // Nothing has been written yet, so neither the section nor the entry exists. A string read
    // without a default must then give an empty string.
    EXPECT_EQ(17u, app.GetProfileInt("Settings", "Missing", 17));
    EXPECT_STREQ("fallback", app.GetProfileString("Settings", "Missing", "fallback"));
    EXPECT_STREQ("", app.GetProfileString("Settings", "Missing"));

    // The lowest int is spelled as a subtraction because 2147483648 doesn't fit an int, so its
    // negation would have a wider type.
    const int ints[] = {0, 1, -1, 2147483647, -2147483647 - 1};
    for (int value : ints) {
        ASSERT_TRUE(app.WriteProfileInt("Settings", "Number", value));
        // GetProfileInt returns a UINT, so -1 is expected as 4294967295. The default 5 is none of
        // the written values, so a failed read can't pass for a round trip.
        EXPECT_EQ(static_cast<UINT>(value), app.GetProfileInt("Settings", "Number", 5)) << value;
    }
    // The empty string must come back as itself and not as the default "x". The last entry stays
    // in the registry for the size check further down.
    const char* strings[] = {"", "plain", "C:\\Photos\\2004 \"best\"", "line one\r\nline two"};
    for (const char* value : strings) {
        ASSERT_TRUE(app.WriteProfileString("Settings", "Text", value));
        EXPECT_STREQ(value, app.GetProfileString("Settings", "Text", "x")) << value;
    }
    // More than 256 bytes, with i * 7 cut to a byte: index 37 gives 259, stored as 3. Indexes 0
    // and 256 give zero, so a reader that stops at a zero byte would fail.
    BYTE bytes[300];
    for (size_t i = 0; i < sizeof(bytes); ++i)
        bytes[i] = static_cast<BYTE>(i * 7);
    ASSERT_TRUE(app.WriteProfileBinary("Layout", "Blob", bytes, sizeof(bytes)));
    BYTE* read = nullptr;
    UINT count = 0;
    // On success the buffer is allocated for the caller, who frees it with delete[].
    ASSERT_TRUE(app.GetProfileBinary("Layout", "Blob", &read, &count));
    // An ASSERT, because the memcmp would read past the end of a shorter buffer.
    ASSERT_EQ(sizeof(bytes), count);
    EXPECT_EQ(0, memcmp(bytes, read, count));
    delete[] read;

    // The values sit where the registry key says.
    HKEY key = nullptr;
    // Below the test key come the application's name and then the section, each as a key of its
    // own.
    std::string path = std::string("Software\\") + kKey + "\\VellumarFrameworkTest\\Settings";
    ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key));
    DWORD type = 0, size = 0;
    // With a null data pointer the call reports just the type and the size.
    EXPECT_EQ(ERROR_SUCCESS, ::RegQueryValueExA(key, "Number", nullptr, &type, nullptr, &size));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    // A string is stored with its terminating zero.
    EXPECT_EQ(ERROR_SUCCESS, ::RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    // Text holds the loop's last string: 8 + 2 + 8 characters and the zero make 19 bytes.
    EXPECT_EQ(sizeof("line one\r\nline two"), size);
    ::RegCloseKey(key);
}

TEST_F(Profile, WrongTypesAndRemovedValuesGiveTheDefaults)
{
    CWinApp& app = TestApp();
    // The text would convert to 12, so getting 3 shows that the stored type decides and the text
    // isn't parsed.
    ASSERT_TRUE(app.WriteProfileString("Settings", "Number", "12"));
    EXPECT_EQ(3u, app.GetProfileInt("Settings", "Number", 3));
    BYTE* data = nullptr;
    // Starts at 99 to show that a failed read sets the count to zero.
    UINT count = 99;
    EXPECT_FALSE(app.GetProfileBinary("Settings", "Number", &data, &count));
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(0u, count);

    // A null value removes the entry; a null entry removes the section.
    ASSERT_TRUE(app.WriteProfileString("Settings", "Number", nullptr));
    // An entry that was merely emptied would give "" here and not the default.
    EXPECT_STREQ("gone", app.GetProfileString("Settings", "Number", "gone"));
    ASSERT_TRUE(app.WriteProfileInt("Settings", "Other", 4));
    ASSERT_TRUE(app.WriteProfileString("Settings", nullptr, nullptr));
    EXPECT_EQ(8u, app.GetProfileInt("Settings", "Other", 8));

    // A string stored by someone else without its terminator reads whole.
    HKEY key = app.GetSectionKey("Foreign");
    // The section was never written in this test, so GetSectionKey has to create it. The caller
    // closes the handle.
    ASSERT_NE(nullptr, key);
    ::RegSetValueExA(key, "Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3);
    ::RegCloseKey(key);
    EXPECT_STREQ("abc", app.GetProfileString("Foreign", "Bare"));
}

TEST_F(Profile, RecentFileListIsReadUpToItsLength)
{
    CTestApp& app = TestApp();
    const char* files[] = {"C:\\a.vlw", "C:\\b.vlw", "C:\\c.vlw", "C:\\d.vlw", "C:\\e.vlw"};
    // Entries are numbered from 1 but the list from 0, so File4 is expected at index 3.
    for (int i = 0; i < 5; ++i)
        app.WriteProfileString("Recent File List", ("File" + std::to_string(i + 1)).c_str(), files[i]);
    // Five entries are stored and four asked for, so File5 must be left out.
    app.LoadRecentFiles(4);
    EXPECT_EQ(4u, app.GetMaxRecentFiles());
    ASSERT_EQ(4u, app.GetRecentFileList().size());
    EXPECT_STREQ("C:\\d.vlw", app.GetRecentFileList()[3]);
}

// Stands outside the Profile fixture, whose SetUp would direct the application to the registry.
TEST(ProfileFile, ValuesRoundTripThroughAProfileFileWithoutARegistryKey)
{
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    // GetTempPathA ends its result with a backslash, so the name is appended directly.
    std::string path = std::string(folder) + "vl_framework_profile.ini";
    ::DeleteFileA(path.c_str());
    CTestApp& app = TestApp();
    app.UseProfileFile(path.c_str());
    ASSERT_TRUE(app.WriteProfileInt("Settings", "Number", -42));
    EXPECT_EQ(static_cast<UINT>(-42), app.GetProfileInt("Settings", "Number", 0));
    ASSERT_TRUE(app.WriteProfileString("Settings", "Text", "hello"));
    EXPECT_STREQ("hello", app.GetProfileString("Settings", "Text"));
    // The file holds text, so a zero byte and one above 0x7F check that arbitrary bytes survive
    // being stored there.
    BYTE bytes[] = {0x00, 0xFF, 0x10, 0x7F};
    ASSERT_TRUE(app.WriteProfileBinary("Settings", "Blob", bytes, sizeof(bytes)));
    BYTE* read = nullptr;
    UINT count = 0;
    ASSERT_TRUE(app.GetProfileBinary("Settings", "Blob", &read, &count));
    ASSERT_EQ(sizeof(bytes), count);
    EXPECT_EQ(0, memcmp(bytes, read, count));
    delete[] read;
    ::DeleteFileA(path.c_str());
}

TEST(MessageBoxSeam, AfxMessageBoxGoesThroughTheSeamWithTheApplicationsName)
{
    // While this object lives, message boxes are answered with IDNO and their texts and captions
    // recorded, so the test doesn't wait for a user.
    ScopedMessageBoxAnswer answer(IDNO);
    EXPECT_EQ(IDNO, AfxMessageBox("Delete the album?", MB_YESNO));
    ASSERT_EQ(1u, answer.texts.size());
    EXPECT_EQ("Delete the album?", answer.texts[0]);
    EXPECT_EQ("VellumarFrameworkTest", answer.captions[0]);
}

}  // namespace
