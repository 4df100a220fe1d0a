// The web service client's message boxes: through the framework's seam,
// so tests answer them, with texts from the language file.
#pragma once

#include "base/LangText.h"

// OK box with the text.
void WebMessageBox(const char* text);
// OK box with the language text of key.
void WebMessageBoxKey(const char* key);
