/*
 * Keeps one lookup pointer for the whole program, read at each call, so installing another changes
 * later texts only.
 */
#include "browser/BrowserTexts.h"

namespace {
BrowserTextSource g_source = nullptr;
}

BrowserTextSource SetBrowserTextSource(BrowserTextSource source)
{
    const BrowserTextSource previous = g_source;
    g_source = source;
    return previous;
}

CString BrowserLangString(const char* key)
{
    return g_source ? g_source(key) : CString(key);
}
