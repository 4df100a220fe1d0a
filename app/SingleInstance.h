// One Vellumar per user session. The first instance holds the mutex
// "VellumarSingleInstance"; a later one finds the running main frame by the
// registered message "Vellumar-SingleRunning-UWM_VLONLYONE" (the frame
// answers with the message's own number), tells it about a hand-off with
// "Vellumar-ShowPhoto-UWM_VLSHOWPHOTO", brings it to the front and leaves.
// The handed-over drive or picture is never in the message: it already lies
// in the registry (USBDriver) or the DownloadImages table.
#pragma once

#ifdef _WIN32
#include <windows.h>

// The numbers of the two messages in this process.
UINT GetSingleRunningMessage();
UINT GetShowPhotoMessage();

// Creates the mutex; true when no other instance holds it. The mutex stays
// open for the life of the process.
bool ClaimSingleInstance();
// The running instance's main window, or nullptr when no window answers
// within 500 ms.
HWND FindRunningInstance();
// Sends the show-photo message to the running instance.
void NotifyRunningInstance(HWND running);
// Returns when this is the only instance. Otherwise tells the running one
// (and, when handedOver, about the hand-off), brings it to the front and
// ends the process with code 0.
void CheckSingleInstance(bool handedOver);
#endif
