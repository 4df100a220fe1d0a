/*
 * Opens and closes the log for each entry; when it cannot be opened, the message is dropped.
 */
#include "base/DebugLog.h"

#include <windows.h>

#include <cstdio>
#include <ctime>

void AppendDebugLog(const char* text)
{
    // One level below the drive root: nothing else to create.
    CreateDirectoryA("C:\\temp", nullptr);
    // Binary mode keeps "\r\n" as written; text mode would add another "\r".
    FILE* fp = fopen("C:\\temp\\VLDebugLog.txt", "ab");
    if (!fp)
        return;
    char stamp[32];
    time_t now = time(nullptr);
    strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", localtime(&now));
    fprintf(fp, "\r\n%s-%s", stamp, text ? text : "");
    fclose(fp);
}

void DebugLog(const char* text) { AppendDebugLog(text); }
