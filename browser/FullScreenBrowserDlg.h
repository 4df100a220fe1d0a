// CFullScreenBrowserDlg: the show page ("SS.vlh") over the whole screen.
//
// The main window opens it modally for an album, a photo or a menu command
// and answers the page's requests while it runs. The page gets the photos
// as plain JPEG files that the dialog writes, one at a time, into a
// temporary folder of its own outside the library. Where the system's
// browser control renders no page, the dialog shows the program's own
// drawing of the same show (CPageShowWnd), which sends the page's very
// requests through the same page callback object: at once where no HTML
// engine renders at all (HtmlEngineRenders), else when the page has not
// come after kEngineWaitMs.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/Afx.h"
#include "web/page/ShowPictureFiles.h"
#include "web/page/WebBrowser2.h"
#include "web/page/WebPageHost.h"

class CPageShowWnd;
struct IXMLDOMElement;

class CFullScreenBrowserDlg : public CDialog, public CWebPageHost {
public:
    enum { IDD = 182, kBrowserId = 1120, kShowId = 1121 };
    enum : UINT_PTR { kEngineTimer = 7 };
    // How long a page may take to arrive before the program shows the show
    // itself (a blank page and one written from memory take a browser with
    // an engine a fraction of that).
    static constexpr UINT kEngineWaitMs = 2000;

    explicit CFullScreenBrowserDlg(CWnd* pParent = nullptr);
    ~CFullScreenBrowserDlg() override;

    // Where the show starts: the request's photo (UID, or PUID for the menu
    // requests; an "Album" request starts at the album's cover), album
    // (AUID) and type letter (Type). An empty number is 0: no photo named
    // starts at the album's cover. A type letter the library does not know,
    // or a number missing or not a decimal number, leaves the dialog
    // without an album.
    void SetRequest(IXMLDOMElement* request);
    // Writes the photo named by the request (UID, AUID, Type) as a plain
    // JPEG file for the page and answers "Result" with Status "S" and its
    // Path; Status "F" with an Error text and an empty Path when the
    // request names no photo of the library or the file cannot be written.
    // The previous file is removed. The answer is referenced for the caller.
    IXMLDOMElement* WritePhotoForPage(IXMLDOMElement* request);

    // The object the program's own show talks to (the page callback).
    void SetExternal(IDispatch* external) { m_pExternal = external; }
    // Skip the browser control and show the program's own drawing at once.
    void SetNativeShow(bool native) { m_bNativeOnly = native; }
    CPageShowWnd* GetNativeShow() const { return m_pShow; }
    bool IsBrowserShown() const { return m_wndBrowser.GetSafeHwnd() != nullptr; }

    // The folder of the temporary pictures (ends with a backslash).
    static CString GetTemporaryFolder();
    // Removes the pictures an earlier show left behind (a crash, a file the
    // browser still held).
    static void RemoveLeftoverPictures();
    // Whether the letter is one of the library's seven album types.
    static bool IsKnownType(const CString& type);

    CWebPageDoc* m_pPageDoc = nullptr;
    CString m_strType;
    int m_nPhotoUID = 0;
    int m_nAlbumUID = 0;
    int m_nFullView = 0;
    int m_nOpen = 1;
    CWebBrowser2 m_wndBrowser;

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    void OnDocumentComplete(IDispatch* frame, VARIANT* url);

private:
    void StartNativeShow();

    IDispatch* m_pExternal = nullptr;
    CPageShowWnd* m_pShow = nullptr;
    bool m_bNativeOnly = false;
    CShowPictureFiles m_pictures;
};
