#include "browser/FullScreenBrowserDlg.h"

#include <comdef.h>
#include <msxml.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "base/XmlHelpers.h"
#include "library/AlbumDB.h"
#include "web/page/BrowserControlSite.h"
#include "web/page/HtmlEngineProbe.h"
#include "web/page/PageShowWnd.h"

namespace {
// The request's number, or -1 when it is missing or no decimal number: a
// page's mistake is answered, not guessed at. An empty value is 0, "none":
// the menus' requests name no photo that way, to start at the album's cover.
int RequestNumber(IXMLDOMElement* request, const char* name)
{
    if (HasXMLAttribute(request, name) && GetXMLAttribute(request, name).IsEmpty())
        return 0;
    return GetXMLAttributeNumber(request, name, -1);
}

IXMLDOMElement* NewAnswer(IXMLDOMElement* request, const char* tag)
{
    try {
        return CreateXMLElementBeside(request, tag);
    } catch (const _com_error&) {
        return nullptr;
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CFullScreenBrowserDlg, CDialog)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {
const char kShowPictureFolder[] = "VellumarShow";
}  // namespace

CFullScreenBrowserDlg::CFullScreenBrowserDlg(CWnd* pParent) : CDialog(IDD, pParent), m_pictures(kShowPictureFolder) {}

CFullScreenBrowserDlg::~CFullScreenBrowserDlg()
{
    SetCurrentPage(nullptr);
    delete m_pPageDoc;
    delete m_pShow;
}

bool CFullScreenBrowserDlg::IsKnownType(const CString& type)
{
    return type.GetLength() == 1 && std::strchr("WLOACFV", type[0]) != nullptr;
}

CString CFullScreenBrowserDlg::GetTemporaryFolder()
{
    return CShowPictureFiles(kShowPictureFolder).GetFolder();
}

void CFullScreenBrowserDlg::RemoveLeftoverPictures()
{
    CShowPictureFiles(kShowPictureFolder).RemoveLeftovers();
}

void CFullScreenBrowserDlg::SetRequest(IXMLDOMElement* request)
{
    m_nPhotoUID = m_nAlbumUID = 0;
    m_strType.Empty();
    if (!request)
        return;
    const CString tag = GetXMLTagName(request);
    int photo = 0;
    if (tag == "Popup" || tag == "Photo")
        photo = RequestNumber(request, "UID");
    else if (tag != "Album")
        photo = RequestNumber(request, "PUID");
    const int album = RequestNumber(request, "AUID");
    const CString type = GetXMLAttribute(request, "Type");
    if (photo < 0 || album < 0 || !IsKnownType(type))
        return;
    m_nPhotoUID = photo;
    m_nAlbumUID = album;
    m_strType = type;
    if (m_nPhotoUID == 0 && m_nAlbumUID > 0 && g_pAlbumDB)
        m_nPhotoUID = g_pAlbumDB->GetAlbumDUID(m_nAlbumUID, m_strType.CompareNoCase("W") == 0);
}

IXMLDOMElement* CFullScreenBrowserDlg::WritePhotoForPage(IXMLDOMElement* request)
{
    IXMLDOMElement* answer = NewAnswer(request, "Result");
    if (!answer)
        return nullptr;
    auto fail = [answer](const char* error) {
        SetXMLAttribute(answer, "Status", "F");
        SetXMLAttribute(answer, "Error", error);
        SetXMLAttribute(answer, "Path", "");
        return answer;
    };
    m_pictures.RemoveLast();

    const int photo = RequestNumber(request, "UID");
    const int album = RequestNumber(request, "AUID");
    const CString type = GetXMLAttribute(request, "Type");
    // The type letter and the numbers become a path: only the library's
    // own letters and whole numbers are taken.
    if (photo <= 0 || album <= 0)
        return fail("UID and AUID must be photo and album numbers");
    if (!IsKnownType(type))
        return fail("Type must be one of W, L, O, A, C, F, V");
    m_nPhotoUID = photo;
    m_nAlbumUID = album;
    m_strType = type;
    if (!g_pAlbumDB)
        return fail("no library");

    CString albumFolder;
    albumFolder.Format("%s\\%s\\%d", static_cast<const char*>(g_pAlbumDB->GetDataFolder()),
                       static_cast<const char*>(type), album);
    CString plainPath, containerPath;
    plainPath.Format("%s\\%d%s", static_cast<const char*>(albumFolder), photo, ".jpg");
    containerPath.Format("%s\\%d%s", static_cast<const char*>(albumFolder), photo, ".vlw");
    // The library keeps a photo as a plain JPEG or as an enciphered
    // container; the page gets a plain copy either way, never the
    // library's own file.
    const std::string bytes = ReadStoredPicture(plainPath, containerPath);
    if (bytes.empty())
        return fail("the photo's file cannot be read");
    const CString path = m_pictures.Write(bytes);
    if (path.IsEmpty()) {
        AfxMessageBox(LangString("IDS_SHOW_CANNOT_WRITE") + m_pictures.GetFolder(), MB_OK | MB_ICONWARNING);
        return fail("the temporary file cannot be written");
    }
    SetXMLAttribute(answer, "Status", "S");
    SetXMLAttribute(answer, "Path", path);
    return answer;
}

BOOL CFullScreenBrowserDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The whole screen, whatever the template's size.
    HDC dc = ::GetDC(m_hWnd);
    const int width = ::GetDeviceCaps(dc, HORZRES), height = ::GetDeviceCaps(dc, VERTRES);
    ::ReleaseDC(m_hWnd, dc);
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, width, height, SWP_SHOWWINDOW);
    CBrowserControlSite::SetEscapeReceiver(m_hWnd);

    m_pPageDoc = new CWebPageDoc(nullptr, 1, 0);
    SetCurrentPage(m_pPageDoc);
    CRect client;
    GetClientRect(&client);
    // Where no engine renders, the browser control would only ever show a
    // blank page: the program's own show starts at once.
    if (m_bNativeOnly || !HtmlEngineRenders() || !m_wndBrowser.Create(this, client, kBrowserId)) {
        StartNativeShow();
        return FALSE;
    }
    // Out of sight until its page is there: a browser without an engine
    // shows an empty white page, a black screen is kinder while waiting.
    m_wndBrowser.ShowWindow(SW_HIDE);
    m_wndBrowser.SetSilent(true);
    m_wndBrowser.SetRegisterAsDropTarget(false);
    const bool events =
        m_wndBrowser.AdviseDocumentComplete([this](IDispatch* frame, VARIANT* url) { OnDocumentComplete(frame, url); });
    SetBrowserWindow(&m_wndBrowser);
    LayoutToParent(this, m_nFullView != 0);
    if (!events || !NavigateToBlank(&m_wndBrowser)) {
        StartNativeShow();
        return FALSE;
    }
    // A browser that never completes a document has no engine behind it.
    SetTimer(kEngineTimer, kEngineWaitMs, nullptr);
    return TRUE;
}

void CFullScreenBrowserDlg::OnDocumentComplete(IDispatch*, VARIANT*)
{
    CString page;
    page.Format("SS%s", ".vlh");
    LoadWebPage(m_pPageDoc, &m_wndBrowser, page);
    if (m_pPageDoc->IsLoaded() && !m_pShow) {
        KillTimer(kEngineTimer);
        m_wndBrowser.ShowWindow(SW_SHOW);
        m_wndBrowser.SetFocus();
    }
}

void CFullScreenBrowserDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kEngineTimer) {
        Default();
        return;
    }
    KillTimer(kEngineTimer);
    if (!m_pPageDoc || !m_pPageDoc->IsLoaded())
        StartNativeShow();
}

void CFullScreenBrowserDlg::StartNativeShow()
{
    if (m_pShow)
        return;
    if (m_wndBrowser.GetSafeHwnd())
        m_wndBrowser.DestroyWindow();
    SetBrowserWindow(nullptr);
    CRect client;
    GetClientRect(&client);
    m_pShow = new CPageShowWnd(m_pExternal, "SS");
    if (m_pShow->Create(this, client, kShowId))
        m_pShow->SetFocus();
}

void CFullScreenBrowserDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (m_pShow && m_pShow->GetSafeHwnd())
        m_pShow->MoveWindow(0, 0, cx, cy);
    else
        LayoutToParent(this, m_nFullView != 0);
}

BOOL CFullScreenBrowserDlg::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(0, 0, 0));
    return TRUE;
}

void CFullScreenBrowserDlg::OnCancel()
{
    m_nOpen = 0;
    EndDialog(1);
}

void CFullScreenBrowserDlg::OnDestroy()
{
    KillTimer(kEngineTimer);
    m_wndBrowser.Unadvise();
    if (CBrowserControlSite::GetEscapeReceiver() == m_hWnd)
        CBrowserControlSite::SetEscapeReceiver(nullptr);
    CDialog::OnDestroy();
    m_nOpen = 0;
}
