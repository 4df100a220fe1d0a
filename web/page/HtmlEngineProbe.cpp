#include "web/page/HtmlEngineProbe.h"

#include <windows.h>

#include <mshtml.h>

#include "web/page/WebPageHost.h"

namespace {
// The HTML document object's class id, as the system documents it.
const CLSID kHtmlDocumentClass = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};
const char kProbePage[] = "<html><head><title>probe</title></head><body><p>probe</p></body></html>";

// Dispatches what is waiting for the thread (the document loads through
// its messages) until the document is complete or the time is up.
bool WaitForComplete(IHTMLDocument2* document)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        BSTR state = nullptr;
        const bool complete = SUCCEEDED(document->get_readyState(&state)) && state &&
                              ::lstrcmpiW(state, L"complete") == 0;
        ::SysFreeString(state);
        if (complete)
            return true;
        if (::GetTickCount() - start >= kHtmlEngineProbeMs)
            return false;
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

bool Probe()
{
    IHTMLDocument2* document = nullptr;
    if (FAILED(::CoCreateInstance(kHtmlDocumentClass, nullptr, CLSCTX_INPROC_SERVER, IID_IHTMLDocument2,
                                  reinterpret_cast<void**>(&document))) ||
        !document)
        return false;
    bool renders = false;
    if (CWebPageHost::LoadFromText(document, kProbePage) && WaitForComplete(document)) {
        IHTMLElement* body = nullptr;
        renders = SUCCEEDED(document->get_body(&body)) && body;
        if (body)
            body->Release();
    }
    document->Release();
    return renders;
}
}  // namespace

bool HtmlEngineRenders()
{
    static const bool renders = Probe();
    return renders;
}
