/*
 * Builds a file's replacement in steps: FolderOf finds the target's folder, MakeTempFileIn creates
 * a file there, and MoveIntoPlace renames it over the target, which works as a plain rename
 * because both share a folder.
 */
#include "platform/converters/ConverterFilesWin.h"

#include "platform/process/HiddenProcessWin.h"

#include <cstdio>

std::string FolderOf(const std::string& path)
{
    const size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) {
        // "C:name" lies in drive C's current folder.
        if (path.size() >= 2 && path[1] == ':')
            return path.substr(0, 2);
        return ".";
    }
    // The root keeps its separator ("C:\", "\").
    if (separator == 0 || (separator == 2 && path[1] == ':'))
        return path.substr(0, separator + 1);
    return path.substr(0, separator);
}

std::string MakeTempFileIn(const std::string& folder, std::string* error)
{
    char temp[MAX_PATH] = {0};
    // The 0 lets Windows pick the number and create the file at once, which reserves the name; a
    // nonzero number would only build a name.
    if (::GetTempFileNameA(folder.c_str(), "vlc", 0, temp) == 0) {
        *error = "cannot make a temporary file in \"" + folder + "\": " + SystemErrorText(::GetLastError());
        return std::string();
    }
    return temp;
}

bool MoveIntoPlace(const std::string& temp, const std::string& target, std::string* error)
{
    // Write-through makes the call return only once the move has reached the disk.
    if (::MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    *error = "cannot move the result to \"" + target + "\": " + SystemErrorText(::GetLastError());
    return false;
}

int Report(const char* program, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    std::fflush(stderr);
    return 1;
}
