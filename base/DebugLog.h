// The program's debug log: "C:\temp\VLDebugLog.txt", appended to, one entry
// per call: a line break, the local time, "-" and the message.
#pragma once

void AppendDebugLog(const char* text);
void DebugLog(const char* text);
