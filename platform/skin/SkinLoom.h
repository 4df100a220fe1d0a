// Our stand-in for the skin library the program was made with. The program
// calls two entries: one with its instance and name at start-up, one to load
// its skin from its own resources. The stand-in finds and keeps the skin's
// bytes and draws nothing: the windows keep the system's look.
#pragma once

#include <windows.h>

// Records the program; true.
BOOL SkinLoomInitialize(HINSTANCE instance, const char* programName);
// Loads the skin resource name of type from the module; false when it is
// missing or empty.
BOOL SkinLoomLoadSkinFromResource(HINSTANCE module, const char* name, const char* type);
// The loaded skin's size in bytes (0 before a skin was loaded), for tests.
DWORD SkinLoomGetSkinSize();
