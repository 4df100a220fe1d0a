// The switches the system and the settings pages start the saver with.
#include <gtest/gtest.h>

#include "saver/SaverCommandLine.h"

namespace {

// The window is compared even when hasWindow is false, so the parser must leave it 0 in that case.
struct Case {
    const char* commandLine;
    SaverMode mode;
    bool hasWindow;
    uintptr_t window;
};

TEST(SaverCommandLine, ReadsTheModeAndWindowOfEverySpelling)
{
    // No switch at all means the settings. A mode letter counts in either case, with a slash, a
    // dash or nothing before it, and its number may follow a blank, a colon or both: "/C: 77"
    // gives Settings and window 77. In "/p x12" the x stops the number, so the mode stays Preview
    // without a window. A bare "1234" has no mode letter and is Unknown.
    const Case cases[] = {
        {"VLSaver.scr", SaverMode::Settings, false, 0},
        {"VLSaver.scr   ", SaverMode::Settings, false, 0},
        {"VLSaver.scr /s", SaverMode::Show, false, 0},
        {"VLSaver.scr -s", SaverMode::Show, false, 0},
        {"VLSaver.scr s", SaverMode::Show, false, 0},
        {"VLSaver.scr /S", SaverMode::Show, false, 0},
        {"\"C:\\Program Files\\Vellumar\\VLSaver.scr\" /s", SaverMode::Show, false, 0},
        // A quoted name with blanks and a letter inside it is skipped whole.
        {"\"C:\\a p\\VLSaver.scr\" /c:1234", SaverMode::Settings, true, 1234},
        {"VLSaver.scr /c 1234", SaverMode::Settings, true, 1234},
        {"VLSaver.scr /C: 77", SaverMode::Settings, true, 77},
        {"VLSaver.scr /c", SaverMode::Settings, false, 0},
        {"VLSaver.scr /c:", SaverMode::Settings, false, 0},
        {"VLSaver.scr /a 5", SaverMode::PasswordChange, true, 5},
        {"VLSaver.scr /p 65736", SaverMode::Preview, true, 65736},
        {"VLSaver.scr /P:65736", SaverMode::Preview, true, 65736},
        {"VLSaver.scr /l 42", SaverMode::Preview, true, 42},
        {"VLSaver.scr /p", SaverMode::Preview, false, 0},
        {"VLSaver.scr /p x12", SaverMode::Preview, false, 0},
        {"VLSaver.scr /x", SaverMode::Unknown, false, 0},
        {"VLSaver.scr /?", SaverMode::Unknown, false, 0},
        {"VLSaver.scr 1234", SaverMode::Unknown, false, 0},
    };
    for (const Case& c : cases) {
        const SaverCommand command = ParseSaverCommandLine(c.commandLine);
        EXPECT_EQ(c.mode, command.mode) << c.commandLine;
        EXPECT_EQ(c.hasWindow, command.hasWindow) << c.commandLine;
        EXPECT_EQ(c.window, command.window) << c.commandLine;
    }
}

TEST(SaverCommandLine, ANumberTooLongForAHandleNamesNoWindow)
{
    // The number has more than the 20 digits a 64-bit value can hold. It must be dropped rather
    // than wrapped into some other window's handle, while the mode is still read.
    const SaverCommand command = ParseSaverCommandLine("VLSaver.scr /p 999999999999999999999999999");
    EXPECT_EQ(SaverMode::Preview, command.mode);
    EXPECT_FALSE(command.hasWindow);
}

TEST(SaverCommandLine, FindsTheComServerSwitches)
{
    // These switches are found by a function of their own and are stricter than the mode letters:
    // they need the slash or dash and must match as a whole word, so "RegServer" and "/RegServers"
    // give None. Upper and lower case are the same.
    const struct {
        const char* commandLine;
        ServerSwitch expected;
    } cases[] = {
        {"VLSaver.scr /RegServer", ServerSwitch::Register},
        {"VLSaver.scr -regserver", ServerSwitch::Register},
        {"VLSaver.scr /UnregServer", ServerSwitch::Unregister},
        {"VLSaver.scr -UNREGSERVER", ServerSwitch::Unregister},
        {"VLSaver.scr /s", ServerSwitch::None},
        {"VLSaver.scr /RegServers", ServerSwitch::None},
        {"VLSaver.scr RegServer", ServerSwitch::None},
        // The program's own path is not read for switches.
        {"\"C:\\x -regserver\\VLSaver.scr\" /s", ServerSwitch::None},
    };
    // The command line is printed on a failure because the rows have no other name.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, FindServerSwitch(c.commandLine)) << c.commandLine;
}

}  // namespace
