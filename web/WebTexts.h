// The language texts and message boxes of the web service client.
//
// The texts come from the program's language file; the program installs
// its lookup at start-up with SetWebTextSource. Until then (and in tools
// that have no language file) a text is its own key, so a message still
// names what happened. Message boxes go through the framework's seam.
#pragma once

#include "framework/CString.h"

using WebTextSource = CString (*)(const char* key);

// Installs the lookup; returns the previous one (null for none).
WebTextSource SetWebTextSource(WebTextSource source);
CString WebLangString(const char* key);
// OK box with the text.
void WebMessageBox(const char* text);
// OK box with the language text of key.
void WebMessageBoxKey(const char* key);
