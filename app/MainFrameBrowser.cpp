// What the album browser's windows reach of the main frame: the shown tab
// pane, the confirmation dialog and the web service's deletes.
#include "app/MainFrame.h"

#include "app/base/LangText.h"
#include "app/PhotoWebRequest.h"
#include "app/VellumarApp.h"
#include "app/base/DesktopHelpers.h"
#include "app/library/AlbumDB.h"
#include "browser/BrowserHost.h"
#include "import/ImportManager.h"
#include "resources/resource.h"
#include "ui/ConfirmDlg.h"
#include "web/HttpClient.h"
#include "web/WebSession.h"

namespace {
class CMainFrameBrowserHost : public CBrowserHost {
public:
    explicit CMainFrameBrowserHost(CMainFrame* frame) : m_frame(frame) {}

    CTabView1* GetCurrentTabPane() override { return m_frame->GetCurrentTabPane(); }

    bool Confirm(const char* text, bool* noMore) override
    {
        CConfirmDlg confirm({IDD_CONFIRM, IDC_CONFIRM_TEXT, IDC_CONFIRM_NOMORE}, m_frame);
        confirm.SetMessage(text);
        const bool ok = confirm.DoModal() == IDOK;
        if (noMore)
            *noMore = ok && confirm.m_bNoMore != 0;
        return ok;
    }

    bool DeleteOnService(const char* entity, int32_t serviceId) override
    {
        CWebSession* session = m_frame->GetWebSession();
        CHttpClient* request = session ? session->OpenRequest() : nullptr;
        if (!request) {
            AfxMessageBox(LangString("IDS_SYNCH_CONNECTIONFAILED"), MB_OK | MB_ICONWARNING);
            return false;
        }
        const int result = session->SynchDelete(serviceId, entity, request);
        request->Close();
        delete request;
        return result > 0;
    }

    bool SetWallpaperPhoto(const char* type, int32_t album, int32_t photo) override
    {
        m_frame->SetWallpaperPhoto(type, album, photo);
        return true;
    }

    bool OpenPhotoEditor(const char* type, int32_t album, int32_t photo) override
    {
        return m_frame->OpenPhotoEditor(type, album, photo);
    }

    bool ReplacePhotoOnService(int32_t photo, int32_t album) override
    {
        CWebSession* session = m_frame->GetWebSession();
        CHttpClient* request = session ? session->OpenRequest() : nullptr;
        if (!request) {
            AfxMessageBox(LangString("IDS_SYNCH_CONNECTIONFAILED"), MB_OK | MB_ICONWARNING);
            return false;
        }
        const int32_t serviceId = g_pAlbumDB ? g_pAlbumDB->GetVLUID(photo, "Photo") : 0;
        const int result = session->SynchReplacePhotoFile(serviceId, photo, request, album);
        request->Close();
        delete request;
        return result == 1;
    }

    void ShowAlbumInTab(const char* type, int32_t category, int32_t album) override
    {
        m_frame->ShowAlbumInTab(type, category, album);
    }

    bool IsLoggedIn() override
    {
        CWebSession* session = m_frame->GetWebSession();
        return session && session->IsLoggedIn();
    }

    unsigned TrackMenuPopup(int popup, const std::function<void(CMenu*)>& prepare, int x, int y) override
    {
        CMenu* menu = theApp.GetTrayMenu().GetSubMenu(popup);
        if (!menu)
            return 0;
        if (prepare)
            prepare(menu);
        // The frame draws the translated menu's items; the command comes
        // back to the caller.
        return static_cast<unsigned>(::TrackPopupMenu(menu->GetSafeHmenu(),
                                                      TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, 0,
                                                      m_frame->GetSafeHwnd(), nullptr));
    }

    // The photo and video properties dialogs and the full-screen show
    // belong to parts of the program this version does not have yet.
    bool EditItemProperties(const char*, int32_t, int32_t) override
    {
        AfxMessageBox(LangString("IDS_NOT_AVAILABLE_YET"), MB_OK | MB_ICONINFORMATION);
        return false;
    }

    void ShowPhotoFullScreen(const char*, int32_t, int32_t) override
    {
        AfxMessageBox(LangString("IDS_NOT_AVAILABLE_YET"), MB_OK | MB_ICONINFORMATION);
    }

    // --- the photo view's uploads and service pages ------------------------
    CPhotoWebRequest* OpenPhotoWebRequest() override
    {
        CWebSession* session = m_frame->GetWebSession();
        return session ? OpenSessionPhotoRequest(*session) : nullptr;
    }
    bool IsWebSynchRunning() override
    {
        CWebSession* session = m_frame->GetWebSession();
        return session && session->IsSynchRunning();
    }
    int GetSynchKind() override { return m_frame->m_nSynchKind; }
    void SetSynchKind(int kind, bool running) override
    {
        m_frame->m_nSynchKind = kind;
        m_frame->m_bSynchRunning = running;
    }
    void SetTransferWindow(HWND window) override { g_hProgressWnd = window; }
    CString GetTransferText() override { return GetProgressText(); }
    CString EmptyImportTempFolder() override
    {
        CImportManager* import = g_pAlbumDB ? g_pAlbumDB->GetImportManager() : nullptr;
        if (!import)
            return CString();
        import->DeleteTempFolder();
        return import->GetTempFolder();
    }
    CString GetServicePageURL(int page) override
    {
        CWebSession* session = m_frame->GetWebSession();
        if (!session)
            return CString();
        return page >= 0 && page < kWebUrlCount ? session->GetURL(static_cast<WebUrl>(page))
                                                : session->GetVideoWebViewURL();
    }
    CString GetLoginToken() override
    {
        CWebSession* session = m_frame->GetWebSession();
        return session ? session->GetToken() : CString();
    }
    void OpenURL(const char* url) override { OpenURLInBrowser(url); }

private:
    CMainFrame* m_frame;
};
}  // namespace

void CMainFrame::InstallBrowserHost()
{
    static CMainFrameBrowserHost* host = nullptr;
    delete host;
    host = new CMainFrameBrowserHost(this);
    SetBrowserHost(host);
}
