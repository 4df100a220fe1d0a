#include "browser/FullScreenBrowserDlg.h"

#include <msxml.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "base/XmlHelpers.h"
#include "crypt/ContainerFile.h"
#include "library/AlbumDB.h"
#include "web/page/BrowserControlSite.h"
#include "web/page/PageShowWnd.h"

namespace {
// The request's number, or -1 when it is missing or no decimal number: a
// page's mistake is answered, not guessed at.
int RequestNumber(IXMLDOMElement* request, const char* name)
{
    return GetXMLAttributeNumber(request, name, -1);
}

IXMLDOMElement* NewAnswer(IXMLDOMElement* request, const char* tag)
{
    IXMLDOMDocument* document = nullptr;
    if (!request || FAILED(request->get_ownerDocument(&document)) || !document)
        return nullptr;
    wchar_t wideTag[32] = {0};
    ::MultiByteToWideChar(CP_ACP, 0, tag, -1, wideTag, 31);
    BSTR name = ::SysAllocString(wideTag);
    IXMLDOMElement* answer = nullptr;
    if (FAILED(document->createElement(name, &answer)))
        answer = nullptr;
    ::SysFreeString(name);
    document->Release();
    return answer;
}

bool WriteWholeFile(const CString& path, const uint8_t* bytes, size_t length)
{
    // CREATE_NEW: a name in use is never overwritten.
    HANDLE file = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file, bytes, static_cast<DWORD>(length), &written, nullptr) && written == length;
    ::CloseHandle(file);
    if (!ok)
        ::DeleteFileA(path);
    return ok;
}

std::string ReadFileBytes(const char* path)
{
    std::string bytes;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return bytes;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}
}  // namespace

BEGIN_MESSAGE_MAP(CFullScreenBrowserDlg, CDialog)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFullScreenBrowserDlg::CFullScreenBrowserDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CFullScreenBrowserDlg::~CFullScreenBrowserDlg()
{
    RemoveTemporaryPicture();
    for (const CString& path : m_undeleted)
        ::DeleteFileA(path);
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
    char temp[MAX_PATH] = {0};
    if (!::GetTempPathA(sizeof(temp), temp))
        return CString();
    CString folder = JoinPath(temp, "VellumarShow");
    folder += "\\";
    return folder;
}

void CFullScreenBrowserDlg::RemoveLeftoverPictures()
{
    const CString folder = GetTemporaryFolder();
    if (folder.IsEmpty())
        return;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(folder + "*.jpg", &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ::DeleteFileA(folder + found.cFileName);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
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

void CFullScreenBrowserDlg::RemoveTemporaryPicture()
{
    if (m_strLastTempPicture.IsEmpty())
        return;
    if (!::DeleteFileA(m_strLastTempPicture) && ::GetFileAttributesA(m_strLastTempPicture) != INVALID_FILE_ATTRIBUTES)
        m_undeleted.push_back(m_strLastTempPicture);
    m_strLastTempPicture.Empty();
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
    RemoveTemporaryPicture();
    // Files the browser let go of since are removed now.
    for (auto it = m_undeleted.begin(); it != m_undeleted.end();)
        it = ::DeleteFileA(*it) || ::GetFileAttributesA(*it) == INVALID_FILE_ATTRIBUTES ? m_undeleted.erase(it) : it + 1;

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
    std::string bytes;
    if (IsExistingFile(plainPath)) {
        bytes = ReadFileBytes(plainPath);
    } else {
        int32_t length = 0;
        char* header = nullptr;
        uint8_t* body = DecryptContainerFile(containerPath, &length, &header, true);
        delete[] header;
        if (body && length > 0)
            bytes.assign(reinterpret_cast<const char*>(body), static_cast<size_t>(length));
        delete[] body;
    }
    if (bytes.empty())
        return fail("the photo's file cannot be read");

    const CString folder = GetTemporaryFolder();
    if (folder.IsEmpty() || !CreateDirectoryRecursive(folder))
        return fail("no temporary folder");
    CString path;
    bool written = false;
    for (int attempt = 0; attempt < 20 && !written; ++attempt) {
        path.Format("%s%lu-%d.jpg", static_cast<const char*>(folder), static_cast<unsigned long>(::GetTickCount()),
                    std::rand() % 32768);
        written = WriteWholeFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    if (!written) {
        AfxMessageBox(LangString("IDS_SHOW_CANNOT_WRITE") + path, MB_OK | MB_ICONWARNING);
        return fail("the temporary file cannot be written");
    }
    m_strLastTempPicture = path;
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
    if (m_bNativeOnly || !m_wndBrowser.Create(this, client, kBrowserId)) {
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
