/*
 * Records the program's instance and name, and finds a skin resource whose address and size it
 * keeps for SkinLoomGetSkinSize to report.
 */
#include "platform/skin/SkinLoom.h"

namespace {
HINSTANCE g_instance = nullptr;
char g_programName[64] = {0};
const void* g_skin = nullptr;
DWORD g_skinSize = 0;
}  // namespace

BOOL SkinLoomInitialize(HINSTANCE instance, const char* programName)
{
    g_instance = instance;
    // Copies at most 63 characters and always terminates them; a null name is stored as empty.
    lstrcpynA(g_programName, programName ? programName : "", sizeof(g_programName));
    return TRUE;
}

BOOL SkinLoomLoadSkinFromResource(HINSTANCE module, const char* name, const char* type)
{
    HRSRC found = FindResourceA(module, name, type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    // Returning before the assignments keeps an earlier skin in place when a load fails.
    if (!bytes || size == 0)
        return FALSE;
    // Resources stay mapped while the module is loaded.
    g_skin = bytes;
    g_skinSize = size;
    return TRUE;
}

DWORD SkinLoomGetSkinSize() { return g_skinSize; }
