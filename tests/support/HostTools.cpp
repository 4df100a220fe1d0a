#include "tests/support/HostTools.h"

#include <windows.h>

std::string UnixPathOf(const std::string& windowsPath)
{
    using UnixName = char*(__cdecl*)(const wchar_t*);
    const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    const UnixName unixName = kernel ? reinterpret_cast<UnixName>(::GetProcAddress(kernel, "wine_get_unix_file_name")) : nullptr;
    if (!unixName)
        return std::string();
    const int length = ::MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 0 ? static_cast<size_t>(length) : 1u, L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, &wide[0], length);
    char* name = unixName(wide.c_str());
    if (!name)
        return std::string();
    std::string result(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return result;
}

bool RunHostProgram(const std::string& program, const std::vector<std::string>& arguments, unsigned timeoutMs)
{
    // Wine starts a host program named by its Windows path on drive Z:.
    std::string exe = "Z:" + program;
    for (char& c : exe)
        if (c == '/')
            c = '\\';
    std::string line = "\"" + exe + "\"";
    for (const std::string& argument : arguments) {
        line += " \"";
        for (char c : argument) {
            if (c == '"')
                line += '\\';
            line += c;
        }
        line += "\"";
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    DWORD code = 1;
    const bool ended = ::WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0;
    if (ended)
        ::GetExitCodeProcess(process.hProcess, &code);
    else
        ::TerminateProcess(process.hProcess, 1);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return ended && code == 0;
}

bool RunFfmpeg(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {"-v", "error", "-y", "-nostdin"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunHostProgram("/usr/bin/ffmpeg", all);
}
