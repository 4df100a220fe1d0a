// What the album browser's windows reach of the main frame: the shown tab
// pane, the confirmation dialog and the web service's deletes.
#include "app/MainFrame.h"

#include "app/PhotoWebRequest.h"
#include "app/VellumarApp.h"
#include "base/DesktopHelpers.h"
#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "library/AlbumRecord.h"
#include "library/AlbumService.h"
#include "library/PhotoRecord.h"
#include "browser/BrowserHost.h"
#include "browser/MyPhotoDlg.h"
#include "browser/PhotoInfoDlg.h"
#include "edit/CompressVideoDlg.h"
#include "import/FrameGrabber.h"
#include "import/ImportManager.h"
#include "picture/PictureHelpers.h"
#include "resources/resource.h"
#include "ui/ConfirmDlg.h"
#include "web/HttpClient.h"
#include "web/WebAlbumService.h"
#include "web/WebSession.h"

#include <memory>

namespace {
// Carries requests from the album browser's windows over to the frame, its web session, the album
// database and the shared translated menus. The session is fetched from the frame anew for each
// call that needs it and may be null; such a call then returns false, null or an empty string, or
// does nothing. The state of a synchronisation lives in the frame's own fields, so it outlasts the
// window that started it. InstallBrowserHost makes the one host object and hands it to the
// browser, and has to run before the browser's windows can reach the frame this way.
class CMainFrameBrowserHost : public CBrowserHost {
public:
    explicit CMainFrameBrowserHost(CMainFrame* frame) : m_frame(frame) {}

    CTabView1* GetCurrentTabPane() override { return m_frame->GetCurrentTabPane(); }

    bool Confirm(const char* text, bool* noMore) override
    {
        CConfirmDlg confirm({IDD_CONFIRM, IDC_CONFIRM_TEXT, IDC_CONFIRM_NOMORE}, m_frame);
        confirm.SetMessage(text);
        const bool ok = confirm.DoModal() == IDOK;
        // The tick box counts only together with OK: ticking it and then cancelling gives false,
        // so a refusal is not remembered as a standing answer. A caller without such a choice
        // passes null.
        if (noMore)
            *noMore = ok && confirm.m_bNoMore != 0;
        return ok;
    }

    // Opens a request for this one delete and frees it before returning. A missing session and a
    // request that will not open look the same to the user, one connection message. An answer of
    // zero or less from SynchDelete counts as failure, and no message is shown here for it.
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

    // The caller owns the returned service and must delete it, unlike the one from
    // GetAlbumService. If the service did not open, the unique_ptr frees it on the way out and the
    // caller gets null.
    CAlbumService* OpenAlbumService() override
    {
        CWebSession* session = m_frame->GetWebSession();
        if (!session)
            return nullptr;
        std::unique_ptr<CWebAlbumService> service(new CWebAlbumService(*session));
        return service->IsOpen() ? service.release() : nullptr;
    }

    int GetSynchKind() override { return m_frame->m_nSynchKind; }
    void SetSynchKind(int kind) override { m_frame->m_nSynchKind = kind; }
    // The window doubles as the flag: a progress window means running, null means stopped and also
    // clears the stored pointer. Callers must pass null before that window goes, or the frame
    // keeps a pointer to a dead one.
    void SetSynchRunning(CWnd* progress) override
    {
        m_frame->m_bSynchRunning = progress != nullptr;
        m_frame->m_pSynchPane = progress;
    }
    bool IsWebSynchRunning() override
    {
        CWebSession* session = m_frame->GetWebSession();
        return session && session->IsSynchRunning();
    }
    bool StartWebSynch(const char* type, HWND receiver, HWND label1, HWND label2, HWND label3) override
    {
        CWebSession* session = m_frame->GetWebSession();
        if (!session)
            return false;
        // The session gets its progress windows before the start, so that they are in place for
        // whatever StartSynch reports.
        session->SetSynchProgress(receiver, label1, label2, label3, "");
        XmlElementPtr answer = session->StartSynch(type);
        // A missing answer counts as not started, as does a Status attribute other than exactly
        // "S".
        return answer && GetXMLAttribute(answer.Get(), "Status") == "S";
    }
    void StopWebSynch() override
    {
        if (CWebSession* session = m_frame->GetWebSession())
            session->StopSynch();
    }
    CString GetTransferText() override { return GetProgressText(); }
    // Kept in a global rather than in this host, so the window set last replaces the one before
    // it.
    void SetTransferWindow(HWND window) override { g_hProgressWnd = window; }
    void ShowTab(int tab) override { m_frame->SelectTab(tab); }
    bool SetWallpaperPhoto(const char* type, int32_t album, int32_t photo) override
    {
        // True says only that the request was passed on to the frame; no result of the frame's
        // call is looked at.
        m_frame->SetWallpaperPhoto(type, album, photo);
        return true;
    }

    bool OpenPhotoEditor(const char* type, int32_t album, int32_t photo) override
    {
        return m_frame->OpenPhotoEditor(type, album, photo);
    }
    bool OpenVideoEditor(const char* videoPath) override { return m_frame->OpenVideoEditor(videoPath); }

    // Picks a work folder, has the dialog probe the source there, and shows the dialog only if the
    // probe succeeded. True means the user ended it with OK. The output path is copied out before
    // the dialog runs, so it is written even when the answer is false; callers must go by the
    // return value.
    bool CompressVideoFile(const char* path, CString* output) override
    {
        CImportManager* import = g_pAlbumDB ? g_pAlbumDB->GetImportManager() : nullptr;
        CString folder = import ? import->GetTempFolder() : CString();
        if (folder.IsEmpty()) {
            char temp[MAX_PATH] = {0};
            ::GetTempPathA(MAX_PATH, temp);
            folder = CString(temp) + "Vellumar";
        }
        CCompressVideoDlg dialog(m_frame);
        dialog.m_strSource = path;
        const bool probed = dialog.ProbeMediaFile(folder);
        *output = dialog.m_strOutput;
        return probed && dialog.DoModal() == IDOK;
    }
    // Takes a frame of the video through a temporary picture, makes the thumbnail from it and
    // reports the frame's size. On failure width and height stay as the caller set them, so they
    // must not be read then.
    bool ProbeVideoFile(const char* path, const char* thumbnail, int32_t* width, int32_t* height) override
    {
        char folder[MAX_PATH] = {0}, unique[MAX_PATH] = {0};
        ::GetTempPathA(MAX_PATH, folder);
        // With 0 as its number, GetTempFileNameA creates an empty file to reserve the name. Only
        // the name is wanted here, so that file is deleted at once.
        if (!::GetTempFileNameA(folder, "vlc", 0, unique))
            return false;
        ::DeleteFileA(unique);
        CString frame = unique;
        const int dot = frame.ReverseFind('.');
        // The extension is cut only if the last dot comes after the last backslash.
        // C:\Temp\vlc1A.tmp becomes C:\Temp\vlc1A, while a dot in a folder's name, as in
        // C:\my.dir\vlc1A, is left alone.
        if (dot > frame.ReverseFind('\\'))
            frame = frame.Left(dot);
        CFrameGrabber grabber;
        const bool grabbed = SUCCEEDED(grabber.GrabFrame(path, frame + ".bmp", 0));
        if (grabbed) {
            MakeThumbnailFromJpegFile(frame + ".jpg", thumbnail, nullptr, nullptr);
            *width = grabber.GetWidth();
            *height = grabber.GetHeight();
        }
        ::DeleteFileA(frame + ".jpg");
        return grabbed;
    }

    bool ReplacePhotoOnService(int32_t photo, int32_t album) override
    {
        CWebSession* session = m_frame->GetWebSession();
        CHttpClient* request = session ? session->OpenRequest() : nullptr;
        if (!request) {
            AfxMessageBox(LangString("IDS_SYNCH_CONNECTIONFAILED"), MB_OK | MB_ICONWARNING);
            return false;
        }
        // The service knows the photo by its own number, looked up from the local one; without a
        // database 0 is sent.
        const int32_t serviceId = g_pAlbumDB ? g_pAlbumDB->GetVLUID(photo, "Photo") : 0;
        const int result = session->SynchReplacePhotoFile(serviceId, photo, request, album);
        request->Close();
        delete request;
        // Stricter than the delete above: exactly 1 is success here, not just a positive number.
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

    CMenu* GetAlbumMenu(bool video) override
    {
        CMenu* menu = theApp.GetTrayMenu().GetSubMenu(kAlbumMenuPosition);
        // The same pop-up serves photos and videos in turn, so its texts are set for the wanted
        // kind on each call, not once at start.
        if (menu)
            TranslateMenu(menu, video);
        return menu;
    }
    void OpenAlbumWebPage(const char* type, const char* entity, int32_t serviceId) override
    {
        CWebSession* session = m_frame->GetWebSession();
        if (!session)
            return;
        CString query;
        // For type "L", entity "Album" and number 42 this gives type=L&entity=Album&uid=42. The
        // values go in as they are, without URL encoding, so they must be plain words.
        query.Format("type=%s&entity=%s&uid=%d", type, entity, static_cast<int>(serviceId));
        session->OpenServicePage(session->GetURL(kWebViewURL), query);
    }
    void StartAlbumSlideShow(const char* type, int32_t album) override
    {
        // The slide show and the full-screen photo share ShowAlbumShow and differ in the first
        // word. Here no single photo is meant, so its number is 0.
        m_frame->ShowAlbumShow("Album", type, album, 0);
    }

    CMenu* GetContextMenu(int position, bool video) override
    {
        CMenu* popup = theApp.GetTrayMenu().GetSubMenu(position);
        if (popup)
            TranslateMenu(popup, video);
        return popup;
    }

    // The host keeps the service, so the caller must not delete it, and the pointer is good only
    // until the next call, which frees the old service before opening another. Two dialogs
    // therefore cannot use it at the same time.
    CAlbumService* GetAlbumService() override
    {
        // One request for the records of one dialog; the dialog tells the
        // user when there is none.
        m_service.reset();
        CWebSession* session = m_frame->GetWebSession();
        if (!session)
            return nullptr;
        m_service = std::make_unique<CWebAlbumService>(*session);
        return m_service->IsOpen() ? m_service.get() : nullptr;
    }

    // Copies the album into a WebAlbumInfo, sends it, and on success takes the service's number
    // and update stamp back into the record. On failure the record is left untouched. Only the
    // record in memory changes here; storing it is up to the caller.
    bool SynchAlbumOnService(CAlbumRecord& album) override
    {
        CWebSession* session = m_frame->GetWebSession();
        if (!session) {
            AfxMessageBox(LangString("IDS_SYNCH_CONNECTIONFAILED"), MB_OK | MB_ICONWARNING);
            return false;
        }
        WebAlbumInfo info;
        info.localId = album.m_nUID;
        info.serviceId = album.m_nVLUID;
        info.categoryServiceId = album.m_nCategoryVLUID;
        info.name = album.m_strName;
        info.notes = album.m_strNotes;
        info.keywords = album.m_strKeywords;
        info.persons = album.m_strPersons;
        info.takePlace = album.m_strTakePlace;
        info.takeDate = album.m_strTakeDate;
        if (session->SynchAlbum(info) <= 0)
            return false;
        album.m_nVLUID = info.serviceId;
        album.m_strLastUpdate = info.updateStamp;
        return true;
    }

    // Works like SynchAlbumOnService, but takes back just the update stamp: the photo's service
    // number is sent and not changed.
    bool SynchPhotoInfoOnService(CPhotoRecord& photo) override
    {
        CWebSession* session = m_frame->GetWebSession();
        if (!session) {
            AfxMessageBox(LangString("IDS_SYNCH_CONNECTIONFAILED"), MB_OK | MB_ICONWARNING);
            return false;
        }
        WebPhotoInfo info;
        info.serviceId = photo.m_nVLUID;
        info.albumServiceId = photo.m_nAlbumVLUID;
        info.name = photo.m_strName;
        info.notes = photo.m_strNotes;
        info.keywords = photo.m_strKeywords;
        info.persons = photo.m_strPersons;
        info.takePlace = photo.m_strTakePlace;
        info.takeDate = photo.m_strTakeDate;
        if (session->SynchUpdatePhotoInfo(info) <= 0)
            return false;
        photo.m_strLastUpdate = info.updateStamp;
        return true;
    }

    bool EnterMoveMode(const char* type, int32_t albumUID) override { return m_frame->EnterMoveMode(type, albumUID); }
    bool EnterOrderMode(const char* type, int32_t albumUID) override
    {
        return m_frame->EnterOrderMode(type, albumUID);
    }
    void LeaveMode(bool refreshTree) override { m_frame->LeaveMoveOrOrderMode(refreshTree); }

    // Shows a pop-up of the shared menu at a screen point and waits for the choice. TPM_RETURNCMD
    // makes TrackPopupMenu return the chosen command instead of posting it; 0 means that nothing
    // was chosen or that there is no such pop-up. The preparation runs before the menu is shown,
    // so ticks and greyed items belong there.
    unsigned TrackMenuPopup(int popup, const std::function<void(CMenu*)>& prepare, int x, int y) override
    {
        CMenu* menu = theApp.GetTrayMenu().GetSubMenu(popup);
        if (!menu)
            return 0;
        if (prepare)
            prepare(menu);
        // The frame draws the translated menu's items; the command comes
        // back to the caller. A menu of a window that is not in front
        // does not close when the user clicks elsewhere.
        // The commands go to the caller's view, not through the frame: the
        // frame must not grey them as commands it has no handler for; the
        // caller's preparation decides.
        m_frame->SetForegroundWindow();
        // The old value is saved and put back after the menu closes, since the frame's other menus
        // depend on it. An early return added between the two would leave automatic greying off.
        const BOOL autoEnable = m_frame->m_bAutoMenuEnable;
        m_frame->m_bAutoMenuEnable = FALSE;
        const unsigned command = static_cast<unsigned>(::TrackPopupMenu(
            menu->GetSafeHmenu(), TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, 0, m_frame->GetSafeHwnd(), nullptr));
        m_frame->m_bAutoMenuEnable = autoEnable;
        return command;
    }

    // The wallpaper, friends' and stars' photos have the properties
    // dialog; the local and web photos and the videos the photo dialog; a
    // friend's web photo none.
    bool EditItemProperties(const char* type, int32_t album, int32_t uid) override
    {
        const CString kind = type;
        if (kind == "W" || kind == "A" || kind == "C")
            return EditPhotoProperties(m_frame, type, album, uid);
        // The last argument tells the photo dialog whether it deals with a video: true for "V",
        // false for "L" and "O". The comparison is case-sensitive, so "v" falls through to false.
        if (kind == "L" || kind == "O" || kind == "V")
            return EditPhotoAttributes(m_frame, type, album, uid, kind == "V");
        return false;
    }

    void ShowPhotoFullScreen(const char* type, int32_t album, int32_t photo) override
    {
        m_frame->ShowAlbumShow("Photo", type, album, photo);
    }
    void ShowPageRequest(const char* kind, IXMLDOMElement* request) override
    {
        m_frame->ShowViewRequest(kind, request);
    }

    // --- the photo view's uploads and service pages ------------------------
    CPhotoWebRequest* OpenPhotoWebRequest() override
    {
        CWebSession* session = m_frame->GetWebSession();
        return session ? OpenSessionPhotoRequest(*session) : nullptr;
    }
    // Sets the flag without a progress window and leaves m_pSynchPane as it was, unlike
    // SetSynchRunning.
    void SetSynchKind(int kind, bool running) override
    {
        m_frame->m_nSynchKind = kind;
        m_frame->m_bSynchRunning = running;
    }
    CString EmptyImportTempFolder() override
    {
        CImportManager* import = g_pAlbumDB ? g_pAlbumDB->GetImportManager() : nullptr;
        if (!import)
            return CString();
        import->DeleteTempFolder();
        // The path is returned after the clearing, ready for new files; without an import manager
        // it is empty, which callers must check before building file names on it.
        return import->GetTempFolder();
    }
    CString GetServicePageURL(int page) override
    {
        CWebSession* session = m_frame->GetWebSession();
        if (!session)
            return CString();
        // The range check comes before the cast to WebUrl, so GetURL gets no number outside the
        // enumeration. A number outside it, such as -1, selects the video page instead.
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
    // "EditAlbum" in the shared menu.
    static constexpr int kAlbumMenuPosition = 8;
    // Not owned. The frame owns this host through m_pBrowserHost, so the pointer stays good for
    // the host's life.
    CMainFrame* m_frame;
    // Holds the service lent out by GetAlbumService until the next call or the host's end.
    std::unique_ptr<CWebAlbumService> m_service;
};
}  // namespace

// May be called again: the host is made once and the same object is installed anew. SetBrowserHost
// gets a plain pointer, and ownership stays with the frame.
void CMainFrame::InstallBrowserHost()
{
    if (!m_pBrowserHost)
        m_pBrowserHost = std::make_unique<CMainFrameBrowserHost>(this);
    SetBrowserHost(m_pBrowserHost.get());
}
