// The page loader: the program's page templates (the "Resource" folder of
// the program folder, enciphered ".vlh" containers or plain files) written
// into the blank document of a hosted browser, and the layout of that
// browser in its window.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

#include "framework/Afx.h"

struct IHTMLDocument2;
class CWebBrowser2;

// One page being loaded into a browser: the loader's state and, once the
// written page has arrived, its document.
class CWebPageDoc {
public:
    CWebPageDoc(const char* pageName, int setting1, int setting2);
    ~CWebPageDoc();
    CWebPageDoc(const CWebPageDoc&) = delete;
    CWebPageDoc& operator=(const CWebPageDoc&) = delete;

    // 0 waiting for the blank page, 1 the template was written, 2 loaded.
    int GetState() const { return m_nState; }
    bool IsLoaded() const { return m_nState == 2; }
    IHTMLDocument2* GetDocument() const { return m_pDocument; }

    CString m_strPageName;
    int m_nSetting1;
    int m_nSetting2;

private:
    friend class CWebPageHost;
    int m_nState = 0;
    IHTMLDocument2* m_pDocument = nullptr;
};

class CWebPageHost {
public:
    static constexpr int kTopBarHeight = 68;
    static constexpr int kBottomMargin = 20;

    CWebPageHost();
    virtual ~CWebPageHost() = default;

    // <program folder>Resource\ (tests point it elsewhere).
    CString GetTemplateFolder() const;
    void SetTemplateFolder(const char* folder) { m_strTemplateFolder = folder; }

    // The page's text ready to load: a ".vlh" page deciphered, any other
    // read as it is (missing: empty), every "#VLURLBASE#" replaced by the
    // template folder.
    std::string GetPageText(const char* pageName) const;

    // Writes the text into the document (IPersistStreamInit over a stream
    // on the text); false after logging when the document refused.
    static bool LoadFromText(IDispatch* document, const std::string& text);
    static bool LoadFromStream(IDispatch* document, IStream* stream);

    // One step of the page load, at each document-complete event of the
    // browser: the blank page gets the template, the written page gives
    // its document.
    void LoadWebPage(CWebPageDoc* page, CWebBrowser2* browser, const char* pageName);

    // The browser fills the parent's client area less the bottom margin;
    // out of full view the top bar takes the top of it.
    void LayoutToParent(CWnd* parent, bool fullView);

    void SetBrowserWindow(CWnd* browser) { m_pBrowserWnd = browser; }
    void SetTopBarWindow(CWnd* bar) { m_pTopBarWnd = bar; }
    void SetCurrentPage(CWebPageDoc* page) { m_pCurrentPage = page; }
    CWebPageDoc* GetCurrentPage() const { return m_pCurrentPage; }

    CString m_strProgramFolder;
    int m_nBrowserMajor = 0;
    int m_nBrowserMinor = 0;

private:
    CString m_strTemplateFolder;
    CWnd* m_pBrowserWnd = nullptr;
    CWnd* m_pTopBarWnd = nullptr;
    CWebPageDoc* m_pCurrentPage = nullptr;
};

// Navigate2 to "about:blank".
bool NavigateToBlank(CWebBrowser2* browser);
// A template file: the container's payload, or the plain file's bytes;
// empty when missing or unreadable.
std::string ReadDecipheredFile(const char* path);
std::string ReadPlainFile(const char* path);
