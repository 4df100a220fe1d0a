#include "base/DesktopHelpers.h"

CString ProgramFolderFromModulePath(const char* modulePath)
{
    CString folder(modulePath);
    folder.MakeLower();
    const int cut = folder.ReverseFind('\\');
    return cut < 0 ? CString() : folder.Left(cut + 1);
}

CString BuildBrowserCommand(const char* openCommand, const char* url)
{
    CString command(openCommand);
    const int quoted = command.Find("\"%1\"");
    const int plain = command.Find("%1");
    if (quoted >= 0)
        command = command.Left(quoted);
    else if (plain >= 0)
        command = command.Left(plain);
    else
        command += ' ';
    // A quote inside the address would end the argument early; the URL
    // syntax writes it as %22.
    CString address(url);
    address.Replace("\"", "%22");
    command += '"';
    command += address;
    command += '"';
    return command;
}
