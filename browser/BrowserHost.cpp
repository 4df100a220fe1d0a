/*
 * Keeps the one host pointer that the browser's windows share.
 */
#include "browser/BrowserHost.h"

namespace {
CBrowserHost* g_pInstalledHost = nullptr;
}

int32_t g_nLastShownAlbum = 0;

// Stores the pointer only: a replaced host is not deleted here.
void SetBrowserHost(CBrowserHost* host)
{
    g_pInstalledHost = host;
}

CBrowserHost* GetBrowserHost()
{
    return g_pInstalledHost;
}
