// File and folder helpers. Paths are the program's 8-bit texts with
// backslashes; the native build also accepts them (it reads a backslash as
// a folder separator) so the same callers run on both.
// They report by their result; none shows a message or throws.
#pragma once

#include <cstdint>

#include "framework/CString.h"

enum { kFolderPersonal = 5 };  // the shell's "My Documents" folder id

// folder + separator + name, with exactly one separator between them.
CString JoinPath(const char* folder, const char* name);

// Size of the file in bytes (32-bit, as stored with photos); 0 when the
// path does not exist.
int GetFileLength(const char* path);
// 1 when the path exists (file or folder); otherwise, with create set, the
// folder is created (one level) and the result is still 0.
int PathExistsOrCreate(const char* path, bool create);
// True when the folder exists or was created with all missing parents. A
// plain file in the way is renamed to "<path>.bk" and the call fails with
// the file-exists error, so a second call can create the folder; when the
// file cannot be renamed the call fails too.
bool CreateDirectoryRecursive(const char* path);
// The path of a shell special folder followed by the suffix; empty on failure.
CString GetSpecialFolderPath(int folderId, const char* suffix);

bool IsExistingFolder(const char* path);
bool IsExistingFile(const char* path);

// Platform primitives behind the helpers above.
namespace filesys {
bool MakeFolder(const char* path);
bool RenamePath(const char* from, const char* to);
void SetLastErrorCode(uint32_t code);
uint32_t GetLastErrorCode();
enum : uint32_t { kErrorFileExists = 80 };
}  // namespace filesys
