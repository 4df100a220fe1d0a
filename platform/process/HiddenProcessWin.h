// Console programs run hidden, as the program and its converters start the
// ffmpeg.exe shipped beside them: no window and no console, nothing on
// their input, their output discarded and their error output kept for the
// report when they fail.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A start that fails for a reason that passes is tried this often in all.
constexpr int kStartAttempts = 5;

// True for the start failures that pass with the moment: under Wine a new
// process whose loader ends before it reports to the server (a fork or an
// exec refused, or its first mappings, while the machine is short of memory
// or processes) fails with ERROR_INTERNAL_ERROR, and memory or handles
// short for a moment fail the start itself. A missing, unreadable or wrong
// program fails the same way every time and is not among them.
bool IsPassingStartError(DWORD error);

// The start itself, with CreateProcessA's arguments (no security
// attributes, environment or folder of its own); tests put in one that
// fails as they need.
using ProcessStartFunction = BOOL (*)(const char* application, char* commandLine, BOOL inheritHandles, DWORD flags,
                                      STARTUPINFOA* startup, PROCESS_INFORMATION* process);

// Starts a process as CreateProcessA does, and tries again after a short
// pause, kStartAttempts in all, while it fails for a reason that passes.
// FALSE when it could not be started, with the last failure's code in
// GetLastError.
BOOL StartProcess(const char* application, char* commandLine, BOOL inheritHandles, DWORD flags,
                  STARTUPINFOA* startup, PROCESS_INFORMATION* process, ProcessStartFunction start = nullptr);

// `name` in the folder of the running program ("<folder>\<name>").
std::string BesideThisProgram(const char* name);

// Runs `program` (a path) with `arguments`, each passed as one argument,
// and waits for it to end. True with its exit code, and its error output
// (its first 64 KB) in `messages`; false with `error` set when it could
// not be started (a start that fails for a reason that passes is tried
// again first, as StartProcess does).
bool RunHiddenProcess(const std::string& program, const std::vector<std::string>& arguments, DWORD* exitCode,
                      std::string* messages, std::string* error);

// The system's text for an error code, without the trailing line break.
std::string SystemErrorText(DWORD error);
