#include "browser/BrowserHost.h"

namespace {
CBrowserHost* s_host = nullptr;
}

int32_t g_nLastShownAlbum = 0;

void SetBrowserHost(CBrowserHost* host)
{
    s_host = host;
}

CBrowserHost* GetBrowserHost()
{
    return s_host;
}
