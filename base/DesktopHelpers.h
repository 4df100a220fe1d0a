// The system screen saver and the user's web browser, as the program uses
// them. They report by their result; none shows a message or throws.
#pragma once

#include "framework/CString.h"

// The folder of the running program, lower case, ending in a backslash.
CString GetProgramFolder();
// The folder part of a module path: everything up to and including the last
// backslash, lower case. Only that last part is cut, so a folder that
// happens to contain the file's name keeps it.
CString ProgramFolderFromModulePath(const char* modulePath);

// "<program folder>VLSaver.scr": the saver that came with this program,
// wherever the process's current folder is.
CString GetDefaultSaverPath();
// Makes the saver (quotes removed; the default one without a path) the
// system screen saver and switches screen saving on, or empties the entry
// and switches it off. True when both steps succeeded; a saver file that
// does not exist is not installed (false, nothing written).
bool SetScreenSaver(bool on, const char* path = nullptr);
// Idle time in seconds and whether waking asks for the password.
void SetScreenSaverTimeout(int seconds, bool password);
// Starts the screen saver now: asks the system, and where no saver shows
// within kLaunchWaitMs starts the system's saver file itself. False when
// neither could start one.
constexpr int kLaunchWaitMs = 1500;
bool LaunchScreenSaver();
// Starts the saver file (its show, "/s") without asking the system and
// without touching its screen saver settings. False when it cannot start.
bool LaunchScreenSaverFile(const char* saver);

// The command that opens url with the ".htm" open command: the command is
// cut at its "%1" placeholder (with the quotes around it), and the URL is
// appended in double quotes so that blanks and '&' in it stay one argument.
CString BuildBrowserCommand(const char* openCommand, const char* url);
// Opens the URL in the user's browser; returns 0. When the ".htm" open
// command is missing or fails, the shell opens the URL itself; the user's
// file-type settings are never changed.
int OpenURLInBrowser(const char* url);
// The same with a show command for the browser's window; true when a
// program was started.
bool LaunchURL(const char* url, int showCommand);
