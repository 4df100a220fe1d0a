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

// Size of the file in bytes, in full even past 4 GB; 0 when the path does
// not exist.
int64_t GetFileLength(const char* path);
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

// The text after the last "."; empty when there is none or when the dot
// ends the name.
CString GetFileExtension(const char* path);
// ".jpg" or ".jpeg" at the end, without regard to case.
bool IsJpegFileName(const char* path);
// ".vlw" (a photo container) at the end, without regard to case.
bool IsContainerFileName(const char* path);
// True when the path lies below the folder (without regard to case; the
// folder must be followed by a backslash in the path).
bool IsPathInside(const char* folder, const char* path);

#ifdef _WIN32
// Deletes the folder's files (read-only ones too) and sub-folders, and,
// unless filesOnly, the folder itself. True when the folder is missing or
// everything asked for was removed.
bool DeleteFolderRecursive(const char* folder, bool filesOnly);
// Bytes in all files of the folder tree; 0 when it cannot be listed.
int64_t GetFolderSize(const char* folder);
// Bytes free for the caller on the volume of the path; 0 on failure.
int64_t GetFreeDiskSpace(const char* path);
enum { kFindNothing = 0, kFindOnlyFolders = 1, kFindFile = 2 };
// What a pattern such as "C:\x\*.jpg" matches: nothing, only folders, or a file.
int FindFileKind(const char* pattern);
// Renames a file through the shell (no error dialogs; with quiet, no
// confirmations either). Refuses a folder.
bool ShellRenameFile(const char* from, const char* to, bool quiet);
// Moves a file or folder through the shell. When the process's current
// folder lies inside the source it first steps out of it, so the move can
// take the folder.
bool ShellMoveFile(const char* from, const char* to, bool quiet);
#endif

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
