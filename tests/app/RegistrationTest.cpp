// System registration and the desktop helpers against the real registry
// and system.ini of the test prefix.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/DesktopHelpers.h"
#include "base/RegistryHelpers.h"
#include "app/SystemRegistration.h"

namespace {

// HKCU\Control Panel\Desktop\ScreenSaveActive as stored, "" when absent.
std::string StoredScreenSaveActive()
{
    char value[16] = "";
    DWORD size = sizeof(value);
    // RRF_RT_REG_SZ makes a value of another type fail, which also gives "", and RegGetValueA ends
    // the string with a null even when the stored data lacks one.
    if (RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveActive", RRF_RT_REG_SZ, nullptr,
                     value, &size) != ERROR_SUCCESS)
        return "";
    return value;
}

const char kViewers[] = "Software\\Netscape\\Netscape Navigator\\Viewers";

// The tests share one registry, so each starts without the viewers key and ends with
// UnregisterSystem. The viewers key needs its own deletion because UnregisterSystem leaves it in
// place.
class RegistrationTest : public ::testing::Test {
protected:
    // A null value name asks for the whole key to go. Viewer entries left by an earlier run would
    // shift the first free TYPE number.
    void SetUp() override { DeleteRegEntry(HKEY_CURRENT_USER, kViewers, nullptr); }
    void TearDown() override
    {
        UnregisterSystem();
        DeleteRegEntry(HKEY_CURRENT_USER, kViewers, nullptr);
    }

    static int CountMimeEntries()
    {
        int count = 0;
        // A missing slot reads as "" and is passed over, so gaps in the numbering do not end the
        // count.
        for (int i = 0; i < 10; ++i) {
            char name[16];
            wsprintfA(name, "TYPE%d", i);
            if (ReadRegString(HKEY_CURRENT_USER, kViewers, name) == "application/x-vellumar")
                ++count;
        }
        return count;
    }
};

const char kProgram[] = "C:\\Program Files\\Vellumar\\Vellumar.exe";

}  // namespace

TEST_F(RegistrationTest, WritesFileTypeAutoPlayAndViewerEntries)
{
    RegisterSystem(kProgram, "Copy pictures to Vellumar");
    // The program path holds a blank: unquoted, the shell would start
    // "C:\Program" with the rest as arguments.
    const std::string command = "\"" + std::string(kProgram) + "\" \"%1\"";
    // HKEY_CLASSES_ROOT merges the machine's and the user's Software\Classes, so reading there
    // shows what the shell sees, whichever of the two was written.
    EXPECT_STREQ("Vellumar.Extension", ReadRegString(HKEY_CLASSES_ROOT, ".vlw", nullptr));
    EXPECT_STREQ("application/x-vellumar", ReadRegString(HKEY_CLASSES_ROOT, ".vlw", "Content Type"));
    EXPECT_STREQ(command.c_str(), ReadRegString(HKEY_CLASSES_ROOT, "Vellumar.Extension\\shell\\open\\command", nullptr));
    EXPECT_STREQ(command.c_str(),
                 ReadRegString(HKEY_LOCAL_MACHINE,
                               "SOFTWARE\\Classes\\Applications\\Vellumar.Extension\\shell\\open\\command", nullptr));
    EXPECT_STREQ(command.c_str(), ReadRegString(HKEY_CLASSES_ROOT, "vellumar.autoplay\\shell\\import\\command", nullptr));
    EXPECT_STREQ(kProgram, ReadRegString(HKEY_CLASSES_ROOT, "vellumar.autoplay", "DefaultIcon"));
    const char handler[] =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\Handlers\\"
        "VellumarImportPicturesOnArrival";
    // The shell joins the verb and the ProgID to vellumar.autoplay\shell\import\command, the key
    // checked above, so all three have to agree.
    EXPECT_STREQ("import", ReadRegString(HKEY_LOCAL_MACHINE, handler, "InvokeVerb"));
    EXPECT_STREQ("vellumar.autoplay", ReadRegString(HKEY_LOCAL_MACHINE, handler, "InvokeProgID"));
    EXPECT_STREQ("Vellumar", ReadRegString(HKEY_LOCAL_MACHINE, handler, "Provider"));
    // The viewer entry holds the bare program path, without the quotes and "%1" of the shell
    // commands.
    EXPECT_STREQ(kProgram, ReadRegString(HKEY_CURRENT_USER, kViewers, "application/x-vellumar"));

    // EditFlags is four bytes of binary data.
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CLASSES_ROOT, "Vellumar.Extension", 0, KEY_READ, &key));
    // There is more room than the four bytes expected, so a longer value shows up in size.
    BYTE flags[8] = {0};
    DWORD size = sizeof(flags);
    DWORD type = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "EditFlags", nullptr, &type, flags, &size));
    RegCloseKey(key);
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), type);
    EXPECT_EQ(4u, size);
    // In a little-endian DWORD the third byte holds bits 16 to 23, so 0x01 here is 0x00010000.
    EXPECT_EQ(0x01, flags[2]);

    // Strings are stored with their terminator counted.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CLASSES_ROOT, ".vlw", 0, KEY_READ, &key));
    size = 0;
    // With a null data pointer the query reports only the byte count: 22 characters and the
    // terminator give 23, the same as sizeof the literal.
    RegQueryValueExA(key, "Content Type", nullptr, nullptr, nullptr, &size);
    RegCloseKey(key);
    EXPECT_EQ(sizeof("application/x-vellumar"), size);
}

// The prefix has no video effects of its own: registration enters ours, so
// the video editor's lists fill.
TEST_F(RegistrationTest, RegistersTheVideoEffectsTheSystemLacks)
{
    // An effect already present would let the checks below pass without RegisterSystem having done
    // anything, so the test stops here. It relies on TearDown having removed the effects after
    // earlier tests.
    ASSERT_STREQ("", ReadRegString(HKEY_CLASSES_ROOT, "qedit.DxtJpeg.1\\CLSID", nullptr));
    RegisterSystem(kProgram, "Copy pictures to Vellumar");
    EXPECT_STREQ("{DE75D012-7A65-11D2-8CEA-00A0C9441E20}",
                 ReadRegString(HKEY_CLASSES_ROOT, "qedit.DxtJpeg.1\\CLSID", nullptr));
    EXPECT_STREQ("{16B280C8-EE70-11D1-9066-00C04FD9189D}",
                 ReadRegString(HKEY_CLASSES_ROOT, "DXImageTransform.Microsoft.BasicImage\\CLSID", nullptr));
}

TEST_F(RegistrationTest, ViewerTypeEntryIsWrittenOnceInTheFirstGap)
{
    // Numbers 0, 1 and 3 are taken, so the first gap is TYPE2. TYPE3 is read back as well, to show
    // that filling the gap leaves later entries alone.
    WriteRegString(kViewers, "TYPE0", "image/x-one");
    WriteRegString(kViewers, "TYPE1", "image/x-two");
    WriteRegString(kViewers, "TYPE3", "image/x-four");
    RegisterSystem(kProgram, "Copy pictures to Vellumar");
    EXPECT_STREQ("application/x-vellumar", ReadRegString(HKEY_CURRENT_USER, kViewers, "TYPE2"));
    EXPECT_STREQ("image/x-four", ReadRegString(HKEY_CURRENT_USER, kViewers, "TYPE3"));
    // The second run has to recognise its entry at TYPE2; otherwise it would add another at TYPE4,
    // the next free number, and the count would be 2.
    RegisterSystem(kProgram, "Copy pictures to Vellumar");
    EXPECT_EQ(1, CountMimeEntries());

    // An entry in another case counts as present.
    DeleteRegEntry(HKEY_CURRENT_USER, kViewers, nullptr);
    WriteRegString(kViewers, "TYPE0", "Application/X-Vellumar");
    RegisterSystem(kProgram, "Copy pictures to Vellumar");
    // A search that minded the case would pass over TYPE0 and write a second entry here, in the
    // first gap.
    EXPECT_STREQ("", ReadRegString(HKEY_CURRENT_USER, kViewers, "TYPE1"));
}

TEST_F(RegistrationTest, UnregisterRemovesItsOwnAndIsHarmlessTwice)
{
    RegisterSystem(kProgram, "Copy pictures to Vellumar");
    // One value under the program's name and one foreign value share the Run key. Unregistering
    // has to delete its single value, since dropping the key would take other programs' start
    // entries along. WriteRegString takes no root; the reads below find its values under
    // HKEY_CURRENT_USER.
    WriteRegString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Vellumar Media Manager", kProgram);
    WriteRegString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Someone Else", "other.exe");
    UnregisterSystem();
    EXPECT_STREQ("", ReadRegString(HKEY_CLASSES_ROOT, ".vlw", nullptr));
    EXPECT_STREQ("", ReadRegString(HKEY_CLASSES_ROOT, "vellumar.autoplay", "DefaultIcon"));
    EXPECT_STREQ("", ReadRegString(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                                   "Vellumar Media Manager"));
    EXPECT_STREQ("other.exe",
                 ReadRegString(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Someone Else"));
    EXPECT_STREQ(kProgram, ReadRegString(HKEY_CURRENT_USER, kViewers, "application/x-vellumar"))
        << "the Netscape entries stay";
    EXPECT_STREQ("", ReadRegString(HKEY_CLASSES_ROOT, "qedit.DxtJpeg.1\\CLSID", nullptr)) << "the video effects go";
    // This call finds its entries already gone, and TearDown makes a third one after it.
    UnregisterSystem();
    EXPECT_STREQ("", ReadRegString(HKEY_CLASSES_ROOT, ".vlw", nullptr));
    // TearDown does not cover the foreign value, so the test removes it itself.
    DeleteRegEntry(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Someone Else");
}

// The folder comes back in lower case with its trailing backslash, so a file name can be appended
// directly. A path without a backslash gives "", not the file name.
TEST(DesktopHelpers, ProgramFolderIsCutAtTheLastBackslash)
{
    // In a double-byte code page such as 932, 0xE9 is a lead byte and would swallow the backslash
    // after it; the last case would then be cut at "c:\".
    struct Case {
        const char* module;
        const char* folder;
    } cases[] = {
        {"C:\\Program Files\\Vellumar\\Vellumar.exe", "c:\\program files\\vellumar\\"},
        // The file's name also inside the folder's: only the end is cut.
        {"C:\\vellumar.exe\\Vellumar.exe", "c:\\vellumar.exe\\"},
        {"C:\\Tools\\Vellumar.exe.bak\\Vellumar.exe", "c:\\tools\\vellumar.exe.bak\\"},
        {"Vellumar.exe", ""},
        // Under the process's own code page (1252 here) an accented folder
        // name keeps its separator.
        {"C:\\Jos\xE9\\Vellumar.exe", "c:\\jos\xE9\\"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.folder, ProgramFolderFromModulePath(c.module)) << c.module;
}

// The address takes the place of %1 inside exactly one pair of quotes: existing quotes are kept,
// missing ones are added, and a command without %1 gets the quoted address after a blank.
TEST(DesktopHelpers, BrowserCommandKeepsTheAddressOneArgument)
{
    // In the last case the quote inside the address becomes %22. Left as it is, it would close the
    // argument and " -evil" would reach the browser as a switch of its own.
    struct Case {
        const char* openCommand;
        const char* url;
        const char* command;
    } cases[] = {
        {"\"C:\\Program Files\\IE\\iexplore.exe\" \"%1\"", "http://h/p?a=1&b=2",
         "\"C:\\Program Files\\IE\\iexplore.exe\" \"http://h/p?a=1&b=2\""},
        {"C:\\browser.exe -nohome %1", "http://h/", "C:\\browser.exe -nohome \"http://h/\""},
        {"C:\\browser.exe", "http://h/", "C:\\browser.exe \"http://h/\""},
        {"browser %1", "http://h/\" -evil", "browser \"http://h/%22 -evil\""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.command, BuildBrowserCommand(c.openCommand, c.url)) << c.openCommand;
}

TEST(DesktopHelpers, ScreenSaverOnAndOff)
{
    char folder[MAX_PATH];
    GetWindowsDirectoryA(folder, sizeof(folder));
    // A profile name without a path is looked up in the Windows directory, so the write to
    // "system.ini" below and the reads by full path meet in the same file.
    const std::string systemIni = std::string(folder) + "\\system.ini";
    char saver[MAX_PATH];

    // A saver file that is not there is never installed: the system would
    // be left with a screen saver it cannot start.
    DeleteFileA("C:\\Savers\\VLSaver.scr");
    // With a known earlier saver in place, the refused call can be shown to leave the entry
    // untouched, not only to return false.
    WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", "C:\\before.scr", "system.ini");
    EXPECT_FALSE(SetScreenSaver(true, "\"C:\\Savers\\VLSaver.scr\""));
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", saver, sizeof(saver), systemIni.c_str());
    EXPECT_STREQ("C:\\before.scr", saver);

    CreateDirectoryA("C:\\Savers", nullptr);
    // An empty file will do, as SetScreenSaver only has to find it. It is opened without sharing,
    // so the handle is closed before the call.
    HANDLE file = CreateFileA("C:\\Savers\\VLSaver.scr", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    EXPECT_TRUE(SetScreenSaver(true, "\"C:\\Savers\\VLSaver.scr\""));
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", saver, sizeof(saver), systemIni.c_str());
    // The path was passed in quotes and is stored without them.
    EXPECT_STREQ("C:\\Savers\\VLSaver.scr", saver);
    DeleteFileA("C:\\Savers\\VLSaver.scr");
    RemoveDirectoryA("C:\\Savers");
    // The stored setting, which the system reads at the next logon. (Wine
    // answers the live query from the X server's own screen saver state,
    // which other programs on the display change.)
    EXPECT_EQ("1", StoredScreenSaveActive());

    EXPECT_TRUE(SetScreenSaver(false));
    // An absent entry would read as "missing", so the check for "" holds only if the entry is
    // still there and empty.
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "missing", saver, sizeof(saver), systemIni.c_str());
    EXPECT_STREQ("", saver);
    EXPECT_EQ("0", StoredScreenSaveActive());

    // The timeout is in seconds and is read through the live query, unlike the active state above.
    // The second argument, false, is stored as "0" in ScreenSaverIsSecure.
    SetScreenSaverTimeout(600, false);
    UINT timeout = 0;
    SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0);
    EXPECT_EQ(600u, timeout);
    EXPECT_STREQ("0", ReadRegString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaverIsSecure"));

    // The default saver is the one beside the program, wherever the
    // process stands.
    EXPECT_STREQ(GetProgramFolder() + "VLSaver.scr", GetDefaultSaverPath());
}

TEST(RegistryHelpers, DllVersionsAndDefaults)
{
    DWORD major = 0, minor = 0;
    EXPECT_GT(GetDllVersion("comctl32.dll", &major, &minor), 0u);
    EXPECT_GE(major, 5u);
    // Zero stands for both failures: a library without the export and one that cannot be loaded.
    EXPECT_EQ(0u, GetDllVersion("kernel32.dll", &major, &minor)) << "no DllGetVersion";
    EXPECT_EQ(0u, GetDllVersion("no-such-library.dll", &major, &minor));

    char buffer[260] = {0};
    EXPECT_NE(ERROR_SUCCESS, ReadRegDefault(HKEY_CLASSES_ROOT, "No.Such.Type.Vellumar", buffer));
    HKEY key = nullptr;
    // SetRegKeyDefault hands back the open key, so the test has to close it, and does so before
    // the tree is deleted.
    ASSERT_EQ(ERROR_SUCCESS, SetRegKeyDefault(&key, HKEY_CURRENT_USER, "Software\\VellumarTest\\Default", "text"));
    EXPECT_EQ(ERROR_SUCCESS, ReadRegDefault(HKEY_CURRENT_USER, "Software\\VellumarTest\\Default", buffer));
    EXPECT_STREQ("text", buffer);
    RegCloseKey(key);
    // The value sits one level below the key named here, so the deletion has to take subkeys
    // along; plain RegDeleteKey refuses a key that has any. The last read confirms that the subkey
    // went too.
    EXPECT_EQ(ERROR_SUCCESS, DeleteRegEntry(HKEY_CURRENT_USER, "Software\\VellumarTest", nullptr));
    EXPECT_NE(ERROR_SUCCESS, ReadRegDefault(HKEY_CURRENT_USER, "Software\\VellumarTest\\Default", buffer));
}
