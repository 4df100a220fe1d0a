// Language texts: choosing the file, looking texts up, translating real
// dialog and menu templates of the program's resources.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/Language.h"
#include "resources/resource.h"
#include "tests/support/TestFiles.h"

namespace {

// A language of the test's own, so the video wording and missing keys can
// be seen.
const char kTestLanguage[] =
    "[Setting]\r\nLanguage=Testish\r\n[String]\r\n"
    "IDD_100_TITLE=About (test)\r\n"
    "IDD_100_1117=Two\\r\\nlines\r\n"
    "IDD_100_TITLE_V=About videos (test)\r\n"
    "IDD_100_1118_V=Video site\r\n"
    "32779=Open (test)\r\n"
    "32779_V=Open videos (test)\r\n"
    "32791=About (test)\r\n"
    "-1=Sort by\r\n"
    "-1_V=Sort videos by\r\n";

// Gives each test an empty program folder and a CLanguage that has chosen nothing yet. Language
// files and setting.ini are written below that folder, so a test can add or overwrite them without
// touching another test's files.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing backslash is part of the program folder: names such as
        // "Language\Multi_eng.ini" are joined straight onto it.
        m_program = m_temp.Path() + "\\";
        m_language.SetProgramFolder(m_program.c_str());
    }

    // Returns the whole file as text, so tests search it for a "Language=" line instead of asking
    // CLanguage what it believes it wrote.
    std::string Setting() const { return ReadTextFile(m_program + "setting.ini"); }

    // The first choice writes the built-in files (and takes the system's
    // language); the second finds the wanted one.
    void Choose(const char* name)
    {
        m_language.ChooseLanguage("", true, GetModuleHandleA(nullptr));
        m_language.ChooseLanguage(name, true, GetModuleHandleA(nullptr));
    }

    CTempFolder m_temp;
    std::string m_program;
    CLanguage m_language;
};

// The buffer starts zeroed, so a window that is not there reads as an empty text, and a text
// longer than 255 characters is cut.
CString WindowText(HWND window)
{
    char text[256] = {0};
    GetWindowTextA(window, text, sizeof(text));
    return CString(text);
}

// Asks by position because separators and sub-menu items have no command id of their own to ask
// by.
CString MenuText(HMENU menu, int position)
{
    char text[256] = {0};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof(text), MF_BYPOSITION);
    return CString(text);
}

// The file a first start falls back on, for this system's code page.
std::string SystemLanguageFile()
{
    return GetACP() == 936 ? "Language\\Multi_ch.ini" : "Language\\Multi_eng.ini";
}

}  // namespace

TEST(BuiltInLanguage, OnlyAChineseCodePageTakesTheChineseFile)
{
    // 936 is the simplified Chinese code page. 950 is traditional Chinese and still gets English,
    // so the choice depends on the exact code page and not on the language family.
    const struct {
        UINT codePage;
        const char* language;
    } cases[] = {{936, "Chinese"}, {1252, "English"}, {950, "English"}, {932, "English"}, {65001, "English"}};
    for (const auto& c : cases)
        EXPECT_STREQ(c.language, BuiltInLanguageFor(c.codePage)) << c.codePage;
}

// No language file exists when the first choice is made, so that call has to write the built-in
// files before it can fall back on one. Afterwards the name still reads as the one asked for,
// while the file and the setting belong to the fallback.
TEST_F(LanguageTest, FirstStartWritesTheBuiltInFilesAndTakesTheSystemsLanguage)
{
    m_language.ChooseLanguage("Klingon", true, GetModuleHandleA(nullptr));
    // No file has the wanted name yet: the built-in file the system's code
    // page shows is taken, and its name is written back.
    EXPECT_STREQ("Klingon", m_language.GetLanguageName());
    EXPECT_STREQ((m_program + SystemLanguageFile()).c_str(), m_language.GetLanguageFile());
    EXPECT_NE(std::string::npos, Setting().find(std::string("Language=") + BuiltInLanguageFor(GetACP())));
    EXPECT_NE(std::string::npos, ReadTextFile(m_program + "Language\\Multi_eng.ini").find("Language=English"));
    EXPECT_NE(std::string::npos, ReadTextFile(m_program + "Language\\Multi_ch.ini").find("Language=Chinese"));
    // On a 936 system the fallback is the Chinese file, so the English text is expected only
    // elsewhere.
    if (GetACP() != 936) {
        EXPECT_STREQ("Quit", m_language.GetString("32787")) << "an English system reads English at once";
    }

    // The next start finds English by name.
    m_language.ChooseLanguage("English", true, GetModuleHandleA(nullptr));
    // The name is matched against the "Language=" line inside the files, not the file name:
    // "English" leads to Multi_eng.ini.
    EXPECT_STREQ((m_program + "Language\\Multi_eng.ini").c_str(), m_language.GetLanguageFile());
    EXPECT_STREQ("Quit", m_language.GetString("32787"));
    EXPECT_NE(std::string::npos, Setting().find("Language=English"));
}

TEST_F(LanguageTest, NamesCompareWithCase)
{
    Choose("English");
    // Replaces the setting with a lower-case name after Choose has made the files. The empty name
    // in the next call makes ChooseLanguage take its name from this setting.
    WriteTextFile(m_program + "setting.ini", "[Setting]\r\nLanguage=english\r\n");
    m_language.ChooseLanguage("", true, GetModuleHandleA(nullptr));
    EXPECT_STREQ("english", m_language.GetLanguageName());
    EXPECT_STREQ((m_program + SystemLanguageFile()).c_str(), m_language.GetLanguageFile());
    // On an English system the file is the same with or without a match, so the setting changed
    // from "english" to "English" is what shows the fallback there.
    EXPECT_NE(std::string::npos, Setting().find(std::string("Language=") + BuiltInLanguageFor(GetACP())));
}

// Without apply, the new name goes to setting.ini alone. The file and name in use stay as they
// were, so texts keep coming from the old language until a later call applies the new one.
TEST_F(LanguageTest, ChoosingWithoutApplyOnlyWritesTheSetting)
{
    Choose("English");
    // Kept from before the call, to compare with what the object answers after it.
    const CString file = m_language.GetLanguageFile();
    WriteTextFile(m_program + "Language\\Test.ini", kTestLanguage);
    m_language.ChooseLanguage("Testish", false, GetModuleHandleA(nullptr));
    EXPECT_STREQ(file, m_language.GetLanguageFile());
    EXPECT_STREQ("English", m_language.GetLanguageName());
    EXPECT_NE(std::string::npos, Setting().find("Language=Testish"));
}

TEST_F(LanguageTest, TextsLineBreaksAndMissingKeys)
{
    EXPECT_STREQ("Not found", m_language.GetString("32787")) << "no language file yet";
    Choose("English");
    EXPECT_STREQ("Not found", m_language.GetString("NO_SUCH_KEY"));
    // A value in an ini file cannot span lines, so breaks are stored as the characters \r\n, as in
    // kTestLanguage, and GetString turns them into real line breaks.
    const CString text = m_language.GetString("DX_EXCEPTION_MSG");
    EXPECT_STREQ("Sorry:\r\nRun this software need at least:DirectX 9.0c\r\nPlease download and install it,Download it now?",
                 text);
}

TEST_F(LanguageTest, TheBuiltInFilesHoldTheSameKeys)
{
    m_language.ChooseLanguage("", true, GetModuleHandleA(nullptr));
    const std::string english = m_program + "Language\\Multi_eng.ini";
    const std::string chinese = m_program + "Language\\Multi_ch.ini";
    std::string englishKeys(1 << 16, '\0');
    std::string chineseKeys(1 << 16, '\0');
    // With a null key the call returns the names of the section's keys, each ended by a zero byte.
    // Resizing to the returned count drops the unused buffer but keeps those zeros, so the
    // comparison below covers names and order alike.
    englishKeys.resize(GetPrivateProfileStringA("String", nullptr, "", &englishKeys[0], 1 << 16, english.c_str()));
    chineseKeys.resize(GetPrivateProfileStringA("String", nullptr, "", &chineseKeys[0], 1 << 16, chinese.c_str()));
    // Two empty lists would also be equal, so this makes sure that something was read. The size
    // counts bytes, not keys.
    EXPECT_GT(englishKeys.size(), 100u);
    EXPECT_EQ(englishKeys, chineseKeys);
    // Every text the start-up asks for is there.
    for (const char* key : {"32779", "32781", "32782", "32783", "32784", "32786", "32787", "32788", "32789",
                            "32790", "32791", "IDD_100_TITLE", "IDD_141_TITLE", "IDS_CONFIRM_TRAYEXIT",
                            "IDS_SS_NOPHOTO", "DX_ERROR_MSG", "DX_NODX_MSG", "DX_EXCEPTION_MSG",
                            "MEDIAPLAY_ERROR_MSG", "NOMEDIA_ERROR_MSG"}) {
        char text[1000];
        // The default is empty, so a key that is absent and a key with no text both return 0 and
        // fail.
        EXPECT_GT(GetPrivateProfileStringA("String", key, "", text, sizeof(text), english.c_str()), 0u) << key;
        EXPECT_GT(GetPrivateProfileStringA("String", key, "", text, sizeof(text), chinese.c_str()), 0u) << key;
    }
}

TEST_F(LanguageTest, TranslatesTheAboutBoxInBothWordings)
{
    Choose("English");
    WriteTextFile(m_program + "Language\\Test.ini", kTestLanguage);
    m_language.ChooseLanguage("Testish", true, GetModuleHandleA(nullptr));

    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUTBOX), nullptr,
                                     [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(nullptr, dialog);
    // A key is built from the dialog's number and either TITLE or the control's number, as in
    // IDD_100_TITLE and IDD_100_1117. The video wording adds _V. The site control has a _V key
    // alone, so this plain pass leaves it as the template made it.
    m_language.TranslateDialog(dialog, IDD_ABOUTBOX, false);
    EXPECT_STREQ("About (test)", WindowText(dialog));
    EXPECT_STREQ("Two\r\nlines", WindowText(GetDlgItem(dialog, IDC_ABOUT_VERSION)));
    EXPECT_STREQ("Web site", WindowText(GetDlgItem(dialog, IDC_ABOUT_SITE))) << "no key: the template's text stays";

    // A second box is needed because a control without a key keeps its current text. In the first
    // box the version control would still show "Two lines" from the plain pass, not the template's
    // text.
    HWND video = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUTBOX), nullptr,
                                    [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    m_language.TranslateDialog(video, IDD_ABOUTBOX, true);
    EXPECT_STREQ("About videos (test)", WindowText(video));
    EXPECT_STREQ("Video site", WindowText(GetDlgItem(video, IDC_ABOUT_SITE)));
    EXPECT_STREQ("Vellumar", WindowText(GetDlgItem(video, IDC_ABOUT_VERSION)))
        << "a plain key never stands in for the video one";
    DestroyWindow(dialog);
    DestroyWindow(video);
}

TEST_F(LanguageTest, TranslatesMenusOneLevelDeep)
{
    Choose("English");
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_TRAYMENU));
    ASSERT_NE(nullptr, menu);
    // The loaded resource is a menu bar, and the tray menu is its first pop-up.
    HMENU tray = GetSubMenu(menu, 0);
    EXPECT_TRUE(m_language.TranslateMenu(tray, false));
    EXPECT_STREQ("Open Vellumar graphics manager", MenuText(tray, 0));
    EXPECT_EQ(0u, GetMenuItemID(tray, 1)) << "the separator stays";
    EXPECT_STREQ("Quit", MenuText(tray, GetMenuItemCount(tray) - 1));
    // Translation changes the text but not the command id, so the item still sends the same
    // command.
    EXPECT_EQ(static_cast<UINT>(ID_TRAY_QUIT), GetMenuItemID(tray, GetMenuItemCount(tray) - 1));

    // A sort sub-menu: its own item takes the "-1" text, its items their ids'.
    WriteTextFile(m_program + "Language\\Test.ini", kTestLanguage);
    m_language.ChooseLanguage("Testish", true, GetModuleHandleA(nullptr));
    HMENU context = CreatePopupMenu();
    HMENU sort = CreatePopupMenu();
    AppendMenuA(sort, MF_STRING, ID_TRAY_OPEN, "open");
    AppendMenuA(context, MF_STRING, ID_HELP_ABOUT, "about");
    AppendMenuA(context, MF_SEPARATOR, 0, nullptr);
    // Windows reports -1 as the id of an item that opens a sub-menu, which is why its text is kept
    // under the key "-1".
    AppendMenuA(context, MF_POPUP, reinterpret_cast<UINT_PTR>(sort), "sort");
    EXPECT_TRUE(m_language.TranslateMenu(context, true));
    EXPECT_STREQ("Sort videos by", MenuText(context, 2));
    EXPECT_STREQ("Open videos (test)", MenuText(sort, 0));
    // A menu item without a key shows "Not found", unlike a dialog control, which keeps its text.
    EXPECT_STREQ("Not found", MenuText(context, 0)) << "no video text for About";
    // Texts are looked up by id and not by the current wording, so a menu can be translated again,
    // even after "Not found" was put in it.
    EXPECT_TRUE(m_language.TranslateMenu(context, false));
    EXPECT_STREQ("About (test)", MenuText(context, 0));
    EXPECT_STREQ("Sort by", MenuText(context, 2));
    // Destroying a menu also destroys its sub-menus, so sort and tray need no call of their own.
    DestroyMenu(context);
    DestroyMenu(menu);
}

TEST_F(LanguageTest, ListsTheLanguagesOfTheFolder)
{
    m_language.ChooseLanguage("", true, GetModuleHandleA(nullptr));
    // This file names no language, so the list must stay at the two built-in ones.
    WriteTextFile(m_program + "Language\\Empty.ini", "[Setting]\r\n");
    HWND combo = CreateWindowA("COMBOBOX", "", CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, combo);
    m_language.FillLanguageList(combo);
    EXPECT_EQ(2, SendMessageA(combo, CB_GETCOUNT, 0, 0));
    EXPECT_NE(CB_ERR, SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>("English")));
    EXPECT_NE(CB_ERR, SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>("Chinese")));
    DestroyWindow(combo);
}

// The result is true only where the file was really written. An unknown resource number and a
// target that is already a folder both give false.
TEST(ExtractResourceFile, ReportsWhatReallyHappened)
{
    CTempFolder temp;
    const std::string path = temp.Path() + "\\setting.ini";
    EXPECT_TRUE(ExtractResourceFile(GetModuleHandleA(nullptr), IDR_SETTING_INI, path.c_str()));
    EXPECT_EQ("[Setting]\r\nLanguage=Chinese\r\n", ReadTextFile(path));
    EXPECT_FALSE(ExtractResourceFile(GetModuleHandleA(nullptr), 9999, (temp.Path() + "\\none").c_str()));
    // The file cannot be made: a folder of that name stands there.
    EXPECT_FALSE(ExtractResourceFile(GetModuleHandleA(nullptr), IDR_SETTING_INI, temp.Path().c_str()));
}
