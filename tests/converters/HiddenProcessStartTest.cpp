// Starting the converters: a start that fails for a reason that passes
// (under Wine, a new process whose loader ended before it ran) is tried
// again before the failure is reported; one that fails for good is not.
#include "platform/process/HiddenProcessWin.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the scripted start fails with, one code a call, then it succeeds.
std::vector<DWORD> g_failures;
size_t g_calls = 0;
std::vector<std::string> g_lines;

BOOL ScriptedStart(const char*, char* commandLine, BOOL, DWORD, STARTUPINFOA*, PROCESS_INFORMATION* process)
{
    g_lines.push_back(commandLine);
    // CreateProcess may leave the line changed: the next try must not
    // see this.
    commandLine[0] = '#';
    if (g_calls++ < g_failures.size()) {
        ::SetLastError(g_failures[g_calls - 1]);
        return FALSE;
    }
    *process = PROCESS_INFORMATION{};
    return TRUE;
}

TEST(HiddenProcessStart, ATryAgainOnlyForFailuresThatPass)
{
    const struct {
        const char* what;
        std::vector<DWORD> failures;
        bool started;
        size_t calls;
        DWORD error;  // the code left when it was not started
    } cases[] = {
        {"a start that works", {}, true, 1, 0},
        {"the loader ended once", {ERROR_INTERNAL_ERROR}, true, 2, 0},
        {"memory short, then the loader", {ERROR_NOT_ENOUGH_MEMORY, ERROR_INTERNAL_ERROR}, true, 3, 0},
        {"handles short twice", {ERROR_TOO_MANY_OPEN_FILES, ERROR_NO_SYSTEM_RESOURCES}, true, 3, 0},
        {"the loader ends every time",
         std::vector<DWORD>(kStartAttempts, ERROR_INTERNAL_ERROR),
         false,
         size_t(kStartAttempts),
         ERROR_INTERNAL_ERROR},
        {"no such program", {ERROR_FILE_NOT_FOUND}, false, 1, ERROR_FILE_NOT_FOUND},
        {"not a program", {ERROR_BAD_EXE_FORMAT}, false, 1, ERROR_BAD_EXE_FORMAT},
        {"a passing failure, then one for good", {ERROR_INTERNAL_ERROR, ERROR_ACCESS_DENIED}, false, 2,
         ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_failures = c.failures;
        g_calls = 0;
        g_lines.clear();
        char line[] = "ffmpeg.exe -i \"a clip.avi\"";
        STARTUPINFOA startup = {sizeof(startup)};
        PROCESS_INFORMATION process = {};
        const BOOL started = StartProcess(nullptr, line, FALSE, 0, &startup, &process, &ScriptedStart);
        const DWORD error = ::GetLastError();
        EXPECT_EQ(c.started, started != FALSE);
        EXPECT_EQ(c.calls, g_calls);
        if (!c.started)
            EXPECT_EQ(c.error, error);
        for (const std::string& tried : g_lines)
            EXPECT_EQ("ffmpeg.exe -i \"a clip.avi\"", tried);
    }
}

TEST(HiddenProcessStart, AProgramThatIsNotThereIsReportedByNameAndReasonAtOnce)
{
    DWORD exitCode = 0;
    std::string messages, error;
    const DWORD before = ::GetTickCount();
    EXPECT_FALSE(RunHiddenProcess("C:\\no such folder\\ffmpeg.exe", {"-version"}, &exitCode, &messages, &error));
    EXPECT_LT(::GetTickCount() - before, 150u) << "a missing program was tried again";
    EXPECT_EQ("cannot start \"C:\\no such folder\\ffmpeg.exe\": " + SystemErrorText(ERROR_PATH_NOT_FOUND), error);
}

}  // namespace
