// The program's place in the Windows shell: the ".vlw" photo-container file
// type with its MIME type, the Netscape viewer entries, the AutoPlay handler
// that offers to copy pictures from a new drive, and the program's own key.
// Only the registry and the shell's change notice are touched; registry
// failures are skipped and the next step still runs.
#pragma once

#ifdef _WIN32
#include <windows.h>

// Writes the integration for the program at programPath; actionText is the
// AutoPlay offer ("Copy pictures to Vellumar").
void RegisterSystem(const char* programPath, const char* actionText);
// Removes what RegisterSystem wrote (the Netscape entries stay), the old
// start-up value and the program's own key.
void UnregisterSystem();

// With a value name, deletes that value of root\subKey; without one,
// deletes the whole subkey tree. Returns the registry error or
// ERROR_SUCCESS.
LONG DeleteRegEntry(HKEY root, const char* subKey, const char* valueName);
#endif
