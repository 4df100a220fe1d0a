/*
 * Runs a console program without a window and collects what it writes to its error output.
 * RunHiddenProcess builds one quoted command line, gives the child a pipe for errors and NUL for
 * the rest, and starts it through StartProcess, which repeats starts that fail for a passing
 * reason. It then reads the pipe to its end before it waits for the process and takes the exit
 * code. Failures before the child runs come back as text made by SystemErrorText.
 */
#include "platform/process/HiddenProcessWin.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A program's messages kept for the report; its errors are a few lines.
const size_t kMaxMessageBytes = 64 * 1024;

// One argument as the C runtime's command-line reading gives it back:
// quoted when it holds blanks or quotes, quotes escaped, and backslashes
// doubled where they come before a quote.
std::string QuoteArgument(const std::string& argument)
{
    // An empty argument must go on to be quoted, as bare it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    for (size_t i = 0;; ++i) {
        // Backslashes are counted first because their meaning depends on what follows the run.
        size_t backslashes = 0;
        while (i < argument.size() && argument[i] == '\\') {
            ++i;
            ++backslashes;
        }
        if (i == argument.size()) {
            quoted.append(backslashes * 2, '\\');
            break;
        }
        // The run is doubled and one more backslash escapes the quote itself, so one backslash
        // before a quote becomes three. Before other characters the run stays as it is.
        if (argument[i] == '"')
            quoted.append(backslashes * 2 + 1, '\\');
        else
            quoted.append(backslashes, '\\');
        quoted += argument[i];
    }
    return quoted + "\"";
}

BOOL StartWithCreateProcess(const char* application, char* commandLine, BOOL inheritHandles, DWORD flags,
                            STARTUPINFOA* startup, PROCESS_INFORMATION* process)
{
    return ::CreateProcessA(application, commandLine, nullptr, nullptr, inheritHandles, flags, nullptr, nullptr,
                            startup, process);
}

// The pause before the next try doubles: what was short gets time to come
// back, and a start that keeps failing is reported within about 3 s.
const DWORD kFirstRetryPauseMs = 200;

}  // namespace

bool IsPassingStartError(DWORD error)
{
    switch (error) {
    case ERROR_INTERNAL_ERROR:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_TOO_MANY_OPEN_FILES:
        return true;
    default:
        return false;
    }
}

BOOL StartProcess(const char* application, char* commandLine, BOOL inheritHandles, DWORD flags,
                  STARTUPINFOA* startup, PROCESS_INFORMATION* process, ProcessStartFunction start)
{
    if (!start)
        start = &StartWithCreateProcess;
    // CreateProcess may write into the command line: each try gets it as
    // the caller gave it.
    const std::string line = commandLine ? commandLine : "";
    // With five attempts there are four pauses: 200, 400, 800 and 1600 ms, 3000 ms together.
    DWORD pause = kFirstRetryPauseMs;
    for (int attempt = 1;; ++attempt) {
        if (commandLine)
            std::memcpy(commandLine, line.c_str(), line.size() + 1);
        if (start(application, commandLine, inheritHandles, flags, startup, process))
            return TRUE;
        const DWORD error = ::GetLastError();
        if (attempt >= kStartAttempts || !IsPassingStartError(error)) {
            ::SetLastError(error);
            return FALSE;
        }
        ::Sleep(pause);
        pause *= 2;
    }
}

std::string BesideThisProgram(const char* name)
{
    char path[MAX_PATH] = {0};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, sizeof(path));
    // A length equal to the buffer size means the path was cut off; the current folder "." then
    // stands in for it.
    std::string folder = length == 0 || length >= sizeof(path) ? std::string(".") : std::string(path, length);
    const size_t separator = folder.find_last_of("\\/");
    if (separator != std::string::npos)
        folder.erase(separator);
    return folder + "\\" + name;
}

bool RunHiddenProcess(const std::string& program, const std::vector<std::string>& arguments, DWORD* exitCode,
                      std::string* messages, std::string* error)
{
    std::string line = QuoteArgument(program);
    for (const std::string& argument : arguments)
        line += " " + QuoteArgument(argument);
    // TRUE makes the handles created with this inheritable, which the child needs to use them. The
    // pipe's read end is taken out again below, as it belongs to this side.
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
        *error = "cannot make a pipe: " + SystemErrorText(::GetLastError());
        return false;
    }
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = ::CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process = {};
    // CreateProcess needs a writable, terminated buffer, which a const string cannot give.
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');
    const BOOL started =
        StartProcess(program.c_str(), commandLine.data(), TRUE, CREATE_NO_WINDOW, &startup, &process);
    // Read before the CloseHandle calls, which may change the last error.
    const DWORD startError = ::GetLastError();
    // Only the child holds the pipe's write end now, so the reads below end
    // when it does.
    ::CloseHandle(writeEnd);
    if (nul != INVALID_HANDLE_VALUE)
        ::CloseHandle(nul);
    if (!started) {
        ::CloseHandle(readEnd);
        *error = "cannot start \"" + program + "\": " + SystemErrorText(startError);
        return false;
    }
    char buffer[4096];
    DWORD read = 0;
    // Reading goes on past the size limit and drops the surplus: if it stopped, a child with much
    // to say would fill the pipe and block, and the wait below would never end. With 65000 bytes
    // kept, at most 536 more are added.
    while (::ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        if (messages->size() < kMaxMessageBytes)
            messages->append(buffer, std::min<size_t>(read, kMaxMessageBytes - messages->size()));
    }
    ::CloseHandle(readEnd);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    if (!::GetExitCodeProcess(process.hProcess, exitCode))
        *exitCode = 1;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

std::string SystemErrorText(DWORD error)
{
    char text[512] = {0};
    DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                    text, sizeof(text), nullptr);
    // Cuts line breaks and blanks from the end, so the text can close a message. If nothing is
    // left, the bare number is reported.
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
        text[--length] = '\0';
    if (length == 0)
        return "error " + std::to_string(error);
    return text;
}
