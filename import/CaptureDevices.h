// The system's video input devices (cameras), as its device enumerator
// lists them; the order is the enumerator's, and a device's place in it is
// the index the capture window binds.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/CString.h"

// The devices' friendly names in the program's code page. false when the
// enumerator cannot be made; no device is an empty list and true.
bool ListCaptureDevices(std::vector<CString>& names);
// Adds the devices' names to the combo box; returns how many, or -1 for a
// null combo box or when the enumerator cannot be made.
int EnumCaptureDevices(HWND comboBox);
