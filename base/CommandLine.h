// How Vellumar reads the text it was started with.
#pragma once

#include "framework/CString.h"

enum CommandLineKind {
    kCmdNormal = 1,      // no argument: a normal start
    kCmdContainer = 2,   // an existing ".vlw" photo container: queue it
    kCmdBackground = 3,  // "/background": start hidden in the tray
    kCmdDrive = 4,       // any other text: a drive handed over by AutoPlay
    kCmdRegister = 5,    // "/register": set up the system integration, then quit
    kCmdUnregister = 6,  // "/unregister": remove it, then quit
};

// Trims one pair of surrounding double quotes from text (in place) and
// tells what it asks for. A ".vlw" path that does not exist is a normal
// start; the switches are compared without regard to case.
CommandLineKind ClassifyCommandLine(CString& text);
