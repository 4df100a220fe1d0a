// mencoder.exe: converts one clip to Flash video for the photo view's web
// upload (the command line is CMencoderOptions'). The conversion itself is
// ffmpeg's: the ffmpeg.exe beside this program runs with the matching
// arguments, hidden and without a console window, into a temporary file
// beside the output, which becomes the output only when ffmpeg succeeded.
// On any failure no output file is left and the reason, with ffmpeg's own
// words when it had some, goes to the error output.
#include "platform/converters/ConverterFilesWin.h"
#include "platform/converters/MencoderOptions.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kProgram[] = "mencoder";
// ffmpeg's messages kept for the report; its errors are a few lines.
const size_t kMaxMessageBytes = 64 * 1024;

// One argument as the C runtime's command-line reading gives it back:
// quoted when it holds blanks or quotes, quotes escaped, and backslashes
// doubled where they come before a quote.
std::string Quote(const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < argument.size() && argument[i] == '\\') {
            ++i;
            ++backslashes;
        }
        if (i == argument.size()) {
            quoted.append(backslashes * 2, '\\');
            break;
        }
        if (argument[i] == '"')
            quoted.append(backslashes * 2 + 1, '\\');
        else
            quoted.append(backslashes, '\\');
        quoted += argument[i];
    }
    return quoted + "\"";
}

std::string OwnFolder()
{
    char path[MAX_PATH] = {0};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, sizeof(path));
    if (length == 0 || length >= sizeof(path))
        return ".";
    return FolderOf(path);
}

bool IsFile(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Runs `program` with `arguments`, its output discarded and its error
// output collected into `messages`; its exit code, or false with `error`
// set when it could not be started.
bool RunHidden(const std::string& program, const std::vector<std::string>& arguments, DWORD* exitCode,
               std::string* messages, std::string* error)
{
    std::string line = Quote(program);
    for (const std::string& argument : arguments)
        line += " " + Quote(argument);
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
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');
    const BOOL started = ::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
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

int Run(const CMencoderOptions& options)
{
    if (!IsFile(options.Source()))
        return Report(kProgram, "cannot open the source clip \"" + options.Source() + "\"");
    const std::string ffmpeg = OwnFolder() + "\\ffmpeg.exe";
    if (!IsFile(ffmpeg))
        return Report(kProgram, "the converter \"" + ffmpeg + "\" is missing");
    std::string error;
    const std::string temp = MakeTempFileIn(FolderOf(options.Output()), &error);
    if (temp.empty())
        return Report(kProgram, error);
    DWORD exitCode = 1;
    std::string messages;
    const bool ran = RunHidden(ffmpeg, options.FfmpegArguments(temp), &exitCode, &messages, &error);
    if (ran && exitCode == 0 && MoveIntoPlace(temp, options.Output(), &error))
        return 0;
    ::DeleteFileA(temp.c_str());
    // The output is being replaced: an old one would pass for this run's.
    ::DeleteFileA(options.Output().c_str());
    if (!ran || exitCode == 0)
        return Report(kProgram, error);
    while (!messages.empty() && (messages.back() == '\n' || messages.back() == '\r'))
        messages.pop_back();
    std::string report =
        "cannot convert \"" + options.Source() + "\" (ffmpeg exit code " + std::to_string(exitCode) + ")";
    if (!messages.empty())
        report += ":\n" + messages;
    return Report(kProgram, report);
}

}  // namespace

int main(int argc, char** argv)
{
    CMencoderOptions options;
    if (!options.Parse(std::vector<std::string>(argv + 1, argv + argc)))
        return Report(kProgram, options.Error());
    return Run(options);
}
