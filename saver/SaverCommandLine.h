// The screen saver's command line, as the system and the settings pages
// start the saver: which mode to run and the window it names.
#pragma once

#include <cstdint>

enum class SaverMode {
    Settings,        // none, "c": the settings dialog
    PasswordChange,  // "a"
    Preview,         // "p", "l": drawn inside the given window
    Show,            // "s": the full-screen show
    Unknown,         // any other letter
};

struct SaverCommand {
    SaverMode mode = SaverMode::Settings;
    // Whether a number followed the letter; the window it names.
    bool hasWindow = false;
    uintptr_t window = 0;
    // The letter as it was given (0 for none), for the message on an
    // unknown one.
    char letter = 0;
};

// Reads the whole command line, the program's own name first (quoted or
// not). The letter may follow "-" or "/" or stand alone; the number after
// it may be separated by blanks or colons.
SaverCommand ParseSaverCommandLine(const char* commandLine);

enum class ServerSwitch { None, Register, Unregister };
// Whether a word after "-" or "/" asks to register ("RegServer") or to
// unregister ("UnregServer") the saver's COM module, in any case.
ServerSwitch FindServerSwitch(const char* commandLine);
