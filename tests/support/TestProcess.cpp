/*
 * Starts a program, trying up to four times with growing pauses and logging each failure to
 * stderr.
 */
#include "TestProcess.h"

#include <cstdio>
#include <vector>

// On success the caller owns the process and thread handles and must close both.
bool StartTestProcess(const char* application, const std::string& commandLine, PROCESS_INFORMATION* process)
{
    const int kTries = 4;
    DWORD error = 0;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        // CreateProcess may write into the command line it is given.
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        *process = PROCESS_INFORMATION{};
        if (::CreateProcessA(application, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             process))
            return true;
        // Read at once, since the printing below may change the last error.
        error = ::GetLastError();
        std::fprintf(stderr, "start %d of %d of %s failed: error %lu\n", attempt, kTries, commandLine.c_str(),
                     static_cast<unsigned long>(error));
        std::fflush(stderr);
        // Pauses 500, 1000 and 1500 ms; the last failure returns without waiting.
        if (attempt < kTries)
            ::Sleep(500 * attempt);
    }
    ::SetLastError(error);
    return false;
}
