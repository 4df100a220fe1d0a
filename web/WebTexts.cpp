/*
 * Keeps the text lookup in one atomic pointer, loaded once per call so that the null test and the
 * call use the same function even during a swap.
 */
#include "web/WebTexts.h"

#include <atomic>

#include "framework/Afx.h"

namespace {
std::atomic<WebTextSource> g_textSource{nullptr};
}

WebTextSource SetWebTextSource(WebTextSource source) { return g_textSource.exchange(source); }

CString WebLangString(const char* key)
{
    const WebTextSource source = g_textSource.load();
    return source ? source(key) : CString(key);
}

void WebMessageBox(const char* text) { AfxMessageBox(text, MB_OK); }

void WebMessageBoxKey(const char* key) { WebMessageBox(WebLangString(key)); }
