/*
 * Sorts the start text by testing for a container name, then the switches; what matches none is a
 * drive. All outer quotes go first, so a quoted "/Register" gives kCmdRegister.
 */
#include "base/CommandLine.h"

#include "base/FileHelpers.h"

CommandLineKind ClassifyCommandLine(CString& text)
{
    if (!text.IsEmpty()) {
        text.TrimLeft('"');
        text.TrimRight('"');
    }
    if (text.IsEmpty())
        return kCmdNormal;
    if (IsContainerFileName(text))
        return IsExistingFile(text) || IsExistingFolder(text) ? kCmdContainer : kCmdNormal;
    if (text.CompareNoCase("/background") == 0)
        return kCmdBackground;
    if (text.CompareNoCase("/register") == 0)
        return kCmdRegister;
    if (text.CompareNoCase("/unregister") == 0)
        return kCmdUnregister;
    return kCmdDrive;
}
