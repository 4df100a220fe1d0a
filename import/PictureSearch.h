// The picture sources of the device import: the removable drives offered in
// the device menu, and the search for picture files below a chosen drive or
// folder.
#pragma once

#include <vector>

#include "framework/CString.h"

// Appends the root ("E:\") of every removable drive except the floppy A:.
void GetRemovableDrives(std::vector<CString>& names);
// Appends the full path of every file below folder (itself and its
// sub-folders, depth first, a folder's own files before those of its
// sub-folders) that matches one of patterns, a list such as "*.jpg;*.jpeg;"
// (the last ";" may be missing). Patterns are searched one after the other
// over the whole tree. The search works on full paths: the process's
// current folder is never changed, and a folder that cannot be listed adds
// nothing. Folders are searched, never listed.
void SearchFiles(const char* folder, std::vector<CString>& results, const char* patterns);
// One pattern over folder and its sub-folders.
void SearchFolder(const CString& folder, std::vector<CString>& results, const CString& pattern);
