/*
 * Writes page templates into the document of a hosted browser and places that browser in its
 * parent window. A load takes two LoadWebPage calls with the same CWebPageDoc: the first writes
 * the template and moves the state from 0 to 1, the second stores the document interface and moves
 * it to 2, after which further calls return at once. The text goes from GetPageText through
 * LoadFromText, which wraps it in a memory stream, to LoadFromStream, which gives it to the
 * document.
 */
#include "web/page/WebPageHost.h"

#include <mshtml.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/DebugLog.h"
#include "crypt/ContainerFile.h"
#include "web/page/WebBrowser2.h"

CWebPageDoc::CWebPageDoc(const char* pageName, int setting1, int setting2)
    : m_strPageName(pageName ? pageName : ""), m_nSetting1(setting1), m_nSetting2(setting2)
{
}

CWebPageDoc::~CWebPageDoc()
{
    // This reference was obtained by QueryInterface in LoadWebPage and belongs to the page object.
    if (m_pDocument)
        m_pDocument->Release();
}

CWebPageHost::CWebPageHost()
{
    char path[MAX_PATH] = {0};
    ::GetModuleFileNameA(nullptr, path, sizeof(path));
    // Cuts just after the last backslash, so "C:\App\show.exe" becomes "C:\App\" and names can be
    // appended directly.
    if (char* slash = std::strrchr(path, '\\'))
        slash[1] = '\0';
    m_strProgramFolder = path;
    // The browser component's version, for pages that care.
    if (HMODULE shdocvw = ::LoadLibraryA("shdocvw.dll")) {
        using GetVersion = HRESULT(CALLBACK*)(DLLVERSIONINFO*);
        if (auto getVersion = reinterpret_cast<GetVersion>(reinterpret_cast<void*>(::GetProcAddress(shdocvw, "DllGetVersion")))) {
            DLLVERSIONINFO info = {};
            // DllGetVersion reads cbSize to learn which structure it was given, so it must be set
            // before the call. If any step here fails, both version numbers stay 0.
            info.cbSize = sizeof(info);
            if (SUCCEEDED(getVersion(&info))) {
                m_nBrowserMajor = static_cast<int>(info.dwMajorVersion);
                m_nBrowserMinor = static_cast<int>(info.dwMinorVersion);
            }
        }
        ::FreeLibrary(shdocvw);
    }
}

CString CWebPageHost::GetTemplateFolder() const
{
    if (!m_strTemplateFolder.IsEmpty())
        return m_strTemplateFolder;
    CString folder;
    folder.Format("%s%s\\", static_cast<const char*>(m_strProgramFolder), "Resource");
    return folder;
}

std::string ReadDecipheredFile(const char* path)
{
    int32_t length = 0;
    uint8_t* body = DecryptContainerFileSimple(path, &length);
    std::string text;
    if (body && length > 0)
        text.assign(reinterpret_cast<const char*>(body), static_cast<size_t>(length));
    delete[] body;
    return text;
}

std::string ReadPlainFile(const char* path)
{
    std::string text;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return text;
    char buffer[16384];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

std::string CWebPageHost::GetPageText(const char* pageName) const
{
    const CString folder = GetTemplateFolder();
    const std::string path = std::string(folder) + pageName;
    const size_t nameLength = std::strlen(pageName);
    // The ending is compared without regard to case, so "Page.VLH" is deciphered too. The length
    // test keeps the pointer from falling before the start of a shorter name.
    const bool enciphered = nameLength >= 4 && _stricmp(pageName + nameLength - 4, ".vlh") == 0;
    std::string text = enciphered ? ReadDecipheredFile(path.c_str()) : ReadPlainFile(path.c_str());
    // A page written from memory has no address: its links are made
    // absolute to the template folder.
    static const char kPlaceholder[] = "#VLURLBASE#";
    const std::string base(folder);
    // The search resumes behind the inserted folder, so a folder path that itself contained the
    // placeholder could not make the loop endless. The array size less one leaves out the
    // terminating null: 11 characters are replaced.
    for (size_t at = text.find(kPlaceholder); at != std::string::npos; at = text.find(kPlaceholder, at + base.size()))
        text.replace(at, sizeof(kPlaceholder) - 1, base);
    return text;
}

bool CWebPageHost::LoadFromText(IDispatch* document, const std::string& text)
{
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (!memory)
        return false;
    if (void* bytes = ::GlobalLock(memory)) {
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        ::GlobalUnlock(memory);
    }
    IStream* stream = nullptr;
    // TRUE hands the memory to the stream, which frees it on its last Release; it is freed by hand
    // only when no stream was made.
    if (FAILED(::CreateStreamOnHGlobal(memory, TRUE, &stream)) || !stream) {
        ::GlobalFree(memory);
        DebugLog("CreateStreamOnHGlobal failed");
        return false;
    }
    const bool loaded = LoadFromStream(document, stream);
    stream->Release();
    return loaded;
}

bool CWebPageHost::LoadFromStream(IDispatch* document, IStream* stream)
{
    IPersistStreamInit* persist = nullptr;
    if (!document || FAILED(document->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))) ||
        !persist) {
        DebugLog("QueryInterface for IPersistStreamInit failed!");
        return false;
    }
    bool loaded = false;
    // Load is tried only after InitNew has succeeded, and the interface is released whatever the
    // outcome.
    if (FAILED(persist->InitNew()))
        DebugLog("IPersistStreamInit.InitNew failed!");
    else if (FAILED(persist->Load(stream)))
        DebugLog("IPersistStreamInit.Load failed!");
    else
        loaded = true;
    persist->Release();
    return loaded;
}

void CWebPageHost::LoadWebPage(CWebPageDoc* page, CWebBrowser2* browser, const char* pageName)
{
    if (!page || !browser || page->m_nState == 2)
        return;
    // The document is fetched anew at each step and this reference is dropped at the end; the page
    // keeps a separate one through IHTMLDocument2.
    IDispatch* document = browser->GetDocument();
    if (!document) {
        DebugLog("GetDocucument failed in LoadWebPage!");
        return;
    }
    if (page->m_nState == 0) {
        LoadFromText(document, GetPageText(pageName));
        page->m_nState = 1;
    } else {
        IHTMLDocument2* html = nullptr;
        if (FAILED(document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&html))) || !html)
            DebugLog("Failed to get HTML document COM object!");
        else
            page->m_pDocument = html;
        page->m_nState = 2;
    }
    document->Release();
}

void CWebPageHost::LayoutToParent(CWnd* parent, bool fullView)
{
    if (!parent || !parent->GetSafeHwnd())
        return;
    CRect client;
    parent->GetClientRect(&client);
    // A client area 300 high leaves 280; one only 15 high is held at 0 rather than going to -5.
    client.bottom = std::max<LONG>(client.top, client.bottom - kBottomMargin);
    if (!fullView && m_pTopBarWnd && m_pTopBarWnd->GetSafeHwnd()) {
        m_pTopBarWnd->MoveWindow(client.left, client.top, client.Width(), kTopBarHeight);
        // From 280 the bar takes 68 and the browser gets the remaining 212, starting at 68. With
        // less than 68 left, the browser's height becomes 0, not negative.
        client.top = std::min<LONG>(client.bottom, client.top + kTopBarHeight);
    }
    if (m_pBrowserWnd && m_pBrowserWnd->GetSafeHwnd())
        m_pBrowserWnd->MoveWindow(client.left, client.top, client.Width(), client.Height());
}

bool NavigateToBlank(CWebBrowser2* browser)
{
    return browser && browser->Navigate2("about:blank");
}
