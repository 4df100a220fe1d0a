#include "web/WebMessages.h"

#include "framework/Afx.h"

void WebMessageBox(const char* text) { AfxMessageBox(text, MB_OK); }

void WebMessageBoxKey(const char* key) { WebMessageBox(LangString(key)); }
