// Conversions between texts and numbers used across the program.
#pragma once

#include "framework/CString.h"

// The default for an empty text, else the run-time library's decimal
// conversion (digits followed by letters give the digits' value).
int StringToInt(const CString& text, int defaultValue);
