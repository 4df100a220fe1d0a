// The language texts of the album browser's windows. The program installs
// its lookup at start-up with SetBrowserTextSource; until then (and in tests
// that have no language file) a text is its own key.
#pragma once

#include "framework/CString.h"

using BrowserTextSource = CString (*)(const char* key);

// Installs the lookup; returns the previous one (null for none).
BrowserTextSource SetBrowserTextSource(BrowserTextSource source);
CString BrowserLangString(const char* key);
