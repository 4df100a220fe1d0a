// Console programs run hidden, as the program and its converters start the
// ffmpeg.exe shipped beside them: no window and no console, nothing on
// their input, their output discarded and their error output kept for the
// report when they fail.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// `name` in the folder of the running program ("<folder>\<name>").
std::string BesideThisProgram(const char* name);

// Runs `program` (a path) with `arguments`, each passed as one argument,
// and waits for it to end. True with its exit code, and its error output
// (its first 64 KB) in `messages`; false with `error` set when it could
// not be started.
bool RunHiddenProcess(const std::string& program, const std::vector<std::string>& arguments, DWORD* exitCode,
                      std::string* messages, std::string* error);

// The system's text for an error code, without the trailing line break.
std::string SystemErrorText(DWORD error);
