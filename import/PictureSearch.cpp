/*
 * Lists removable drive roots and gathers matching files below a folder: SearchFiles splits its
 * pattern list and runs SearchFolder, which calls itself for sub-folders, once per pattern, all
 * appending to the caller's vector.
 */
#include "import/PictureSearch.h"

#include <windows.h>

#include "base/FileHelpers.h"

void GetRemovableDrives(std::vector<CString>& names)
{
    char buffer[100] = {0};
    const DWORD length = GetLogicalDriveStringsA(sizeof(buffer) - 1, buffer);
    if (length == 0 || length >= sizeof(buffer))
        return;
    // The roots lie end to end, each with its own terminator, and an empty string ends them: from
    // "C:\" the step is 3 + 1 characters.
    for (const char* root = buffer; *root; root += lstrlenA(root) + 1)
        if (GetDriveTypeA(root) == DRIVE_REMOVABLE && lstrcmpiA(root, "A:\\") != 0)
            names.push_back(root);
}

void SearchFiles(const char* folder, std::vector<CString>& results, const char* patterns)
{
    CString rest(patterns);
    while (!rest.IsEmpty()) {
        const int end = rest.Find(';');
        const CString pattern = end >= 0 ? rest.Left(end) : rest;
        // "*.jpg;*.jpeg;" leaves "*.jpeg;", then an empty rest, which ends the loop. A file that
        // matches two patterns is added twice.
        rest = end >= 0 ? rest.Mid(end + 1) : CString();
        if (!pattern.IsEmpty())
            SearchFolder(folder, results, pattern);
    }
}

void SearchFolder(const CString& folder, std::vector<CString>& results, const CString& pattern)
{
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(JoinPath(folder, pattern), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // A folder named like a picture is searched below, not listed.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                results.push_back(JoinPath(folder, found.cFileName));
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    // A second listing with "*.*", since sub-folders seldom match a pattern such as "*.jpg".
    find = FindFirstFileA(JoinPath(folder, "*.*"), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    // Collected first, so this folder's find handle is closed before the recursion opens others.
    std::vector<CString> folders;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && lstrcmpA(found.cFileName, ".") != 0 &&
            lstrcmpA(found.cFileName, "..") != 0)
            folders.push_back(JoinPath(folder, found.cFileName));
    } while (FindNextFileA(find, &found));
    FindClose(find);
    for (const CString& sub : folders)
        SearchFolder(sub, results, pattern);
}
