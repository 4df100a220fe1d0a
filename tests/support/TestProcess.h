// Starting the programs under test as a person's shell starts them.
#pragma once

#include <windows.h>

#include <string>

// CreateProcessA(application, commandLine, ...) with no handles inherited,
// the calling process's environment and folder. On a loaded test machine a
// start under Wine has failed once before the program ran at all (Wine fails
// CreateProcess when the new process ends before its start-up is done): a
// failed start is printed with its error, so that a log shows it, and tried
// again after a pause, a few times. False (with the last error set) when
// every try failed.
bool StartTestProcess(const char* application, const std::string& commandLine, PROCESS_INFORMATION* process);
