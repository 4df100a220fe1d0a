// What both converter programs do with files on Windows: write their result
// under a temporary name beside the target and move it into place only when
// it is whole, so that a failed or interrupted run never leaves a partial
// file under the target's name.
#pragma once

#include <windows.h>

#include <string>

// The folder of `path` (up to its last separator), "." when it has none.
std::string FolderOf(const std::string& path);

// A new empty file in `folder` with a unique name, made so that no other
// run takes the same name; its path, or empty with `error` set.
std::string MakeTempFileIn(const std::string& folder, std::string* error);

// Replaces `target` with `temp` in one step (MoveFileEx, replacing an
// existing file). False with `error` set; `temp` is then still there.
bool MoveIntoPlace(const std::string& temp, const std::string& target, std::string* error);

// Prints "<program>: <message>" on the error output; returns 1, the
// programs' exit code for every failure.
int Report(const char* program, const std::string& message);
