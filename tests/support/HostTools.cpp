/*
 * Runs programs of the host system from a Windows test under Wine and translates paths for them.
 * RunHostProgram starts a shell, polls for the status file the shell leaves at the end, and takes
 * the exit code from it. RunFfmpeg and WriteMpegClip only build argument lists for it, while
 * ProbeFile has ffprobe write a report and splits that into keys and values. Without Wine
 * UnixPathOf gives an empty string, and a run then fails before anything is started.
 */
#include "tests/support/HostTools.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/TestFiles.h"

std::string UnixPathOf(const std::string& windowsPath)
{
    using UnixName = char*(__cdecl*)(const wchar_t*);
    const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    // Looked up at run time because Windows' own kernel32 has no such export; null there means
    // there is no host path to give.
    const UnixName unixName = kernel ? reinterpret_cast<UnixName>(reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_unix_file_name"))) : nullptr;
    if (!unixName)
        return std::string();
    // The -1 makes the length include the closing zero. If the conversion fails, the buffer is a
    // single zero and the name asked for is empty.
    const int length = ::MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 0 ? static_cast<size_t>(length) : 1u, L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, &wide[0], length);
    char* name = unixName(wide.c_str());
    if (!name)
        return std::string();
    // Copied first: Wine allocates the name on the process heap and leaves the freeing to the
    // caller.
    std::string result(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return result;
}

namespace {
// One argument as the command line carries it (the host arguments hold
// no backslashes before a quote).
std::string Quoted(const std::string& argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        // A quote inside gets a backslash so that it does not end the argument: a"b becomes
        // "a\"b".
        if (c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}
}  // namespace

bool RunHostProgram(const std::string& program, const std::vector<std::string>& arguments, unsigned timeoutMs)
{
    // Wine starts a host program but hands back no handle that waits for
    // it: the program runs under a shell that writes its exit status into
    // a file of ours when it ends, and that file is waited for.
    char folder[MAX_PATH] = {0}, status[MAX_PATH] = {0};
    // With 0 as its number this call also creates the file. It is deleted right after, since its
    // existence is the sign that the program has ended.
    if (!::GetTempPathA(MAX_PATH, folder) || !::GetTempFileNameA(folder, "vlh", 0, status))
        return false;
    ::DeleteFileA(status);
    const std::string statusPath = UnixPathOf(status);
    if (statusPath.empty())
        return false;
    // The program arrives as $0 and its arguments as $@, so the shell does not interpret their
    // contents; only the status path stands in the script itself. The status is written to a .part
    // file and then renamed, so the polling loop cannot read it half written. Input from /dev/null
    // keeps a program from waiting for a key.
    std::string line = "\"Z:\\bin\\sh\" \"-c\" " +
                       Quoted("\"$0\" \"$@\" </dev/null; echo $? >'" + statusPath + ".part'; mv '" + statusPath +
                              ".part' '" + statusPath + "'") +
                       " " + Quoted(program);
    for (const std::string& argument : arguments)
        line += " " + Quoted(argument);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA("Z:\\bin\\sh", &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Nor does it fill in the process information: its thread handle came
    // back as 0x4, by then the test library's database file, and closing it
    // failed the library's next write. They are not closed.
    std::string code;
    const DWORD start = ::GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. After a timeout the code is still empty, which counts as failure.
    while (::GetTickCount() - start < timeoutMs) {
        if (::GetFileAttributesA(status) != INVALID_FILE_ATTRIBUTES) {
            HANDLE file = ::CreateFileA(status, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            char text[16] = {0};
            DWORD read = 0;
            if (file != INVALID_HANDLE_VALUE) {
                ::ReadFile(file, text, sizeof(text) - 1, &read, nullptr);
                ::CloseHandle(file);
            }
            ::DeleteFileA(status);
            code = text;
            break;
        }
        ::Sleep(20);
    }
    // Accepts "0" alone or followed by a line end; "127" fails, and so does an empty text.
    return code.rfind("0", 0) == 0 && (code.size() == 1 || code[1] == '\n');
}

bool RunFfmpeg(const std::vector<std::string>& arguments)
{
    // Without -y ffmpeg gives up on an output file that exists, as it has no input to ask on.
    std::vector<std::string> all = {"-v", "error", "-y", "-nostdin"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunHostProgram("/usr/bin/ffmpeg", all);
}

bool WriteMpegClip(const std::string& clip, const std::string& mpeg, bool grainy)
{
    // ffmpeg applies options to the next file named, so the coding options stand after the input
    // and before the output path.
    std::vector<std::string> arguments = {"-i", UnixPathOf(clip), "-r", "25", "-c:v", "mpeg1video"};
    if (grainy)
        arguments.insert(arguments.end(), {"-vf", "noise=alls=8:allf=t", "-g", "1", "-q:v", "1"});
    else
        arguments.insert(arguments.end(), {"-q:v", "2"});
    for (const char* tail : {"-c:a", "mp2", "-ar", "32000", "-muxdelay", "0", "-muxpreload", "0", "-f", "mpeg"})
        arguments.push_back(tail);
    arguments.push_back(UnixPathOf(mpeg));
    return RunFfmpeg(arguments);
}

std::map<std::string, std::string> ProbeFile(const std::string& file, const std::vector<std::string>& what)
{
    // Gives each call in this process a report file of its own.
    static int calls = 0;
    const std::string report = TempPath("probe" + std::to_string(++calls) + ".txt");
    std::vector<std::string> arguments = {"-v", "error"};
    arguments.insert(arguments.end(), what.begin(), what.end());
    for (const std::string& tail : {std::string("-of"), std::string("flat"), std::string("-o"), UnixPathOf(report),
                                    UnixPathOf(file)})
        arguments.push_back(tail);
    std::map<std::string, std::string> values;
    if (!RunHostProgram("/usr/bin/ffprobe", arguments)) {
        // Marks the test as failed without stopping it; the caller goes on with an empty map.
        ADD_FAILURE() << "ffprobe could not read " << file;
        return values;
    }
    const std::string text = ReadTextFile(report);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // Split at the first equals sign, so a value may contain others. A line such as
        // format.format_name="mpeg" is stored with the outer quotes removed.
        const size_t equals = line.find('=');
        if (equals != std::string::npos) {
            std::string value = line.substr(equals + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            values[line.substr(0, equals)] = value;
        }
        start = end + 1;
    }
    return values;
}
