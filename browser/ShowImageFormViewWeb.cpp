// The photo view's commands that reach the album web service: copying a
// local photo into a web album, sending a video, and the service's pages
// of the selected photo or video.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "library/AlbumRecord.h"
#include "library/CategoryRecord.h"
#include "library/LibraryFailure.h"
#include "library/LibraryTransaction.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "platform/process/HiddenProcessWin.h"
#include "sqlite/SQLiteCommand.h"
#include "sqlite/SQLiteDatabase.h"
#include "browser/AlbumTabPane.h"
#include "browser/BrowserHost.h"
#include "browser/PhotoWebRequest.h"
#include "browser/ProgressDlg.h"
#include "browser/RightTopSortListView.h"
#include "browser/ShowImageFormView.h"
#include "ui/TabView1.h"

namespace {

// The translated menu's pop-up of the on-line options.
const int kOnlineOptionsPopup = 6;

// `key` names an entry of the language table, not the text itself; the user sees what LangString
// finds for it.
void ShowText(const char* key)
{
    AfxMessageBox(LangString(key), MB_OK | MB_ICONWARNING);
}

}  // namespace

// --- a local photo into a web album -------------------------------------------

void CShowImageFormView::OnAddWebAlbum()
{
    CWaitCursor wait;
    int uid = 0, album = 0;
    if (!GetSelectedItem(nullptr, nullptr, &uid, &album))
        return;
    AddPhotoToWebAlbum(uid, album);
}

// The service is changed first and the library last, so the local copy can carry the number the
// service gave the photo. A step that fails ends the method with FALSE, and the steps behind it
// are not run.
BOOL CShowImageFormView::AddPhotoToWebAlbum(int uid, int album)
{
    CBrowserHost* host = GetBrowserHost();
    if (!host || !g_pAlbumDB)
        return FALSE;
    CAlbumDB& db = *g_pAlbumDB;
    if (host->IsWebSynchRunning()) {
        ShowText("IDS_SYNCH_CONFLICT");
        return FALSE;
    }
    try {
        // Asked before a request is opened: a photo that has its web copy needs no connection and
        // counts as done.
        if (db.PhotoCopyExists(uid, "O", 0))
            return TRUE;
        std::unique_ptr<CPhotoWebRequest> request(host->OpenPhotoWebRequest());
        if (!request) {
            ShowText("IDS_SYNCH_CONNECTIONFAILED");
            return FALSE;
        }
        // The web album goes where the local one is: a category and an
        // album of the same names, made on the service first.
        CCategoryRecord category("O", CAlbumRecord::GetAlbumCategoryName(album, &db), &db);
        // The category borrows the request, which stays owned here and is released after the
        // upload; from then on just the category's m_nUID is read.
        category.m_pService = request.get();
        if (!category.EnsureOnService())
            return FALSE;
        CAlbumRecord web("O", &db);
        web.m_nPUID = category.m_nUID;
        web.Load(album, "G");
        web.m_nCategoryVLUID = category.m_nVLUID;
        // An album that Load did not mark as new is not added to the service again. UploadPhoto
        // below takes the album's m_nVLUID, so this has to come first.
        if (web.m_bIsNew && !request->AddAlbum(web))
            return FALSE;

        CString stamp, uploadFile;
        // A number of zero or less means the photo was not taken. `uploadFile` names a file that
        // may have been made for the sending; it is deleted here after a failure and further down
        // after a success.
        const int32_t serviceId = request->UploadPhoto(web.m_nVLUID, uid, &stamp, &uploadFile);
        request.reset();
        if (serviceId <= 0) {
            if (!uploadFile.IsEmpty())
                ::DeleteFileA(uploadFile);
            return FALSE;
        }
        // Saved after the upload, so a photo the service did not take leaves no new web album in
        // the library, and before the transaction, because the copied row and its files are placed
        // under web.m_nUID.
        web.Save();

        // The row, the album's count and the files go in together: a copy
        // whose file could not be made leaves no row behind.
        const CString root = db.GetDataFolder();
        const bool container = db.IsPhotoContainer(uid);
        CString error;
        bool copied = false;
        int32_t copy = 0;
        {
            CLibraryTransaction transaction(db);
            copy = CopyPhotoToWebAlbum(uid, web.m_nUID, serviceId, stamp);
            copied = MoveLibraryPhotoFile(uid, root, album, "L", "O", web.m_nUID, copy, true, container, &error);
            if (copied) {
                web.AddPhotoCount(1);
                try {
                    transaction.Commit();
                } catch (...) {
                    // The transaction covers the database rows but not the disk. When the commit
                    // fails, the picture and thumbnail just made are removed by hand, and the
                    // failure goes on to the outer catch, which tells the user.
                    RemoveStoreFile(StorePhotoFile(root, "O", web.m_nUID, copy, !container));
                    RemoveStoreFile(StorePhotoThumb(root, "O", web.m_nUID, copy));
                    throw;
                }
            }
        }
        if (!uploadFile.IsEmpty())
            ::DeleteFileA(uploadFile);
        // The message box waits for the user, so it is opened after the block above has ended the
        // transaction.
        if (!copied) {
            AfxMessageBox(error, MB_OK | MB_ICONWARNING);
            return FALSE;
        }
        host->ShowAlbumInTab("O", category.m_nUID, web.m_nUID);
        return TRUE;
    } catch (const CSQLiteException& failure) {
        AfxMessageBox(DescribeLibraryFailure(failure, LibraryFilePath()), MB_OK | MB_ICONWARNING);
        return FALSE;
    }
}

// Runs inside the caller's transaction and leaves the commit to it. The new row keeps the source's
// UID and type in SUID and SType, which tie the copy to the photo it came from.
int32_t CShowImageFormView::CopyPhotoToWebAlbum(int source, int webAlbum, int serviceId, const CString& updateStamp)
{
    CAlbumDB& db = *g_pAlbumDB;
    // The copy goes to the end of the album: with 4 photos there already it gets OrderNum 5.
    const int32_t order = db.GetAlbumPhotoCount(webAlbum, "O") + 1;
    // The stamp is the service's text: it goes in as a value, never as SQL.
    CSQLiteCommand insert = db.GetDatabase()->PrepareCommand(
        SqlText("Insert into Photo(Name, Type, Notes, PUID, SUID, SType, PhotographerName, TakeDate, TakePlace, "
                "Width, Height, FileSize, OrderNum, VLUID, IsJPG, LastUpdate) Select Name, 'O', Notes, %d, UID, "
                "Type, PhotographerName, TakeDate, TakePlace, Width, Height, FileSize, %d, %d, IsJPG, ? From Photo "
                "Where UID=%d",
                webAlbum, order, serviceId, source));
    insert.Bind(1, updateStamp);
    insert.ExecuteUpdate();
    // Read straight after the photo's insert: the keyword and person inserts below would change
    // the last insert id. A source with no keywords or persons simply adds no rows there.
    const int32_t copy = static_cast<int32_t>(db.GetDatabase()->GetLastInsertId());
    db.ExecSQL(SqlText("Insert into PhotoKeyword(UID, Keyword) Select %d, Keyword From \t\t\t\t\tPhotoKeyword "
                       "Where UID=%d",
                       copy, source));
    db.ExecSQL(SqlText("Insert into PhotoPerson(UID, Person) Select %d, Person From \t\t\t\t\tPhotoPerson Where "
                       "UID=%d",
                       copy, source));
    db.UpdateNodeDUID(webAlbum, copy, 3, "O");
    return copy;
}

// --- a video to the web -----------------------------------------------------

void CShowImageFormView::OnAddWebVideo()
{
    int uid = 0, album = 0;
    CString fileName;
    CBrowserHost* host = GetBrowserHost();
    if (!host || !g_pAlbumDB || !GetSelectedItem(nullptr, &fileName, &uid, &album))
        return;
    // The converter reads the file the player holds open.
    ClosePlayer();
    const CString source = StorePath(GetTabType(), album, fileName);
    const CString temp = host->EmptyImportTempFolder();
    // The whole file name is kept and the ending added behind it: trip.avi gives trip.avi.flv and
    // trip.avi.jpg.
    const CString flv = JoinPath(temp, fileName + ".flv");
    const CString jpg = JoinPath(temp, fileName + ".jpg");
    // Paints what is still waiting to be drawn before the long conversion begins.
    if (CWnd* main = AfxGetMainWnd())
        main->UpdateWindow();
    // RunConverter sets this when it has shown its own message. Cleared for each run, it keeps the
    // general error below from following that message as a second one.
    m_bConverterReported = false;
    if (temp.IsEmpty() || !ConvertVideoForUpload(source, flv, jpg)) {
        if (!m_bConverterReported)
            ShowText("IDS_SYNCH_SYSTEMERROR1");
        return;
    }
    UploadVideo(uid, album, jpg, flv);
}

// Every converter goes through here, one at a time, and the caller waits until it has ended or
// been stopped.
BOOL CShowImageFormView::RunConverter(const CString& commandLine)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    // A writable copy of the command line with room for the closing zero, which the copy below
    // includes: 20 characters take 21 bytes.
    std::vector<char> line(commandLine.GetLength() + 1);
    std::memcpy(line.data(), static_cast<const char*>(commandLine), line.size());
    if (!StartProcess(nullptr, line.data(), FALSE, 0, &startup, &process))
        return FALSE;
    // A conversion takes minutes: the window goes on painting and answering
    // what other threads send it, but takes no input, so nothing can start
    // a second conversion meanwhile. A converter that never ends is stopped.
    const DWORD start = ::GetTickCount();
    bool ended = false;
    for (;;) {
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms. The time left is held at 0 once the limit is passed, as a plain subtraction
        // would wrap to a wait of weeks.
        const DWORD spent = ::GetTickCount() - start;
        const DWORD left = spent >= m_nConverterTimeoutMs ? 0 : m_nConverterTimeoutMs - spent;
        const DWORD woke =
            ::MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, left, QS_PAINT | QS_SENDMESSAGE);
        // The first value means the process has ended, the next one that messages are waiting. Any
        // other result, a timeout or a failed wait, leaves the loop with `ended` still false.
        if (woke == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        if (woke != WAIT_OBJECT_0 + 1)
            break;
        MSG msg;
        // Messages sent by other threads are delivered inside PeekMessage itself, and paint
        // messages are dispatched here. Clicks and keys stay in the queue until the conversion is
        // over.
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE))
            ::DispatchMessageA(&msg);
    }
    // The stopped process gets up to five seconds to be gone, so that it no longer holds its files
    // when the user is told.
    if (!ended) {
        ::TerminateProcess(process.hProcess, 1);
        ::WaitForSingleObject(process.hProcess, 5000);
        // The message names the program alone: "mencoder.exe" from the line that starts with it. A
        // line without a space is shown whole.
        const int space = commandLine.Find(' ');
        CString text;
        text.Format(LangString("IDS_VIDEO_CONVERTER_TIMEOUT"),
                    static_cast<const char*>(space > 0 ? commandLine.Left(space) : commandLine));
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
        m_bConverterReported = true;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // TRUE says that the process ended by itself, not that it succeeded; its exit code is not
    // read. That is why ConvertVideoForUpload looks for the Flash file afterwards.
    return ended ? TRUE : FALSE;
}

// The order matters: the second and third programs work on the Flash file the first one writes.
// The paths are quoted because they may hold spaces.
BOOL CShowImageFormView::ConvertVideoForUpload(const CString& source, const CString& flv, const CString& jpg)
{
    CWaitCursor wait;
    CString command;
    command.Format("mencoder.exe \"%s\" -o \"%s\" -of lavf -oac mp3lame -lameopts aq=7:vbr=2:q=3 -srate 22050 "
                   "-ovc lavc -lavcopts vcodec=flv:vbitrate=350 -lavfopts "
                   "i_certify_that_my_video_stream_does_not_use_b_frames",
                   static_cast<const char*>(source), static_cast<const char*>(flv));
    if (!RunConverter(command))
        return FALSE;
    command.Format("flvmdi.exe \"%s\" /x", static_cast<const char*>(flv));
    if (!RunConverter(command))
        return FALSE;
    // One short moment of the Flash file is written as a picture. With -y an existing picture is
    // overwritten without a question, which nobody could answer in a hidden window.
    command.Format("ffmpeg.exe -i \"%s\" -y -f image2 -t 0.001 \"%s\"", static_cast<const char*>(flv),
                   static_cast<const char*>(jpg));
    if (!RunConverter(command))
        return FALSE;
    // The Flash file decides the result; the picture is not looked for. FALSE as second argument
    // asks for a test without creating anything.
    return PathExistsOrCreate(flv, FALSE) ? TRUE : FALSE;
}

BOOL CShowImageFormView::CheckVideoUpload(int video, const CString& flv, CPhotoWebRequest* request)
{
    CAlbumDB& db = *g_pAlbumDB;
    const int64_t size = GetFileLength(flv);
    CString sizeText;
    sizeText.Format("%lld", static_cast<long long>(size));
    // A missing limit (-1) widens to the largest size and so admits all.
    const int limit = db.GetConfigInt("PERVIDEOMAXSIZE", -1);
    // With a limit of 10485760 a file of exactly that size passes and one byte more is refused;
    // the message then gives the limit as 10 megabytes.
    if (static_cast<uint64_t>(size) > static_cast<uint64_t>(static_cast<int64_t>(limit))) {
        CString text;
        text.Format(LangString("UPLOAD_VIDEO_LIMIT"), limit / 1048576.0);
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    const CString serviceId = db.QueryString(SqlText("Select VLUID From video where UID=%d", video));
    CString status, error;
    // A false result means that no answer came. A refusal arrives as a successful call with the
    // status "F" and a code in `error`.
    if (!request->CheckVideo(serviceId, sizeText, &status, &error)) {
        ShowText("IDS_SYNCH_CONNECTIONFAILED");
        return FALSE;
    }
    if (status != "F")
        return TRUE;
    // A code not listed here ends in the general system error, so a refusal is never silent.
    ShowText(error == "OV"                            ? "UPLOAD_VIDEO_OVERSPACE"
             : error == "EX"                          ? "UPLOAD_VIDEO_EXSIT"
             : error.CompareNoCase("NotLoggedIn") == 0 ? "IDS_SESSION_ENDED"
                                                      : "IDS_SYNCH_SYSTEMERROR1");
    return FALSE;
}

BOOL CShowImageFormView::UploadVideo(int video, int album, const CString& jpg, const CString& flv)
{
    CBrowserHost* host = GetBrowserHost();
    if (!host || !g_pAlbumDB)
        return FALSE;
    // Asked before the general test below, so that a running download gets its own message instead
    // of the conflict one.
    if (host->GetSynchKind() == 1) {
        ShowText("IDS_SYNCH_DOWNLOADING");
        return FALSE;
    }
    if (host->IsWebSynchRunning()) {
        ShowText("IDS_SYNCH_CONFLICT");
        return FALSE;
    }
    std::unique_ptr<CPhotoWebRequest> request(host->OpenPhotoWebRequest());
    if (!request) {
        ShowText("IDS_SYNCH_CONNECTIONFAILED");
        return FALSE;
    }
    int result = 0;
    try {
        // Returning here needs no tidying: the progress window and the host's transfer state are
        // set up after this check, and the request is freed by its owner.
        if (!CheckVideoUpload(video, flv, request.get()))
            return FALSE;
        // The one upload progress window, shared with the album upload, lies
        // over the tab pane; the main frame keeps it there when the tab
        // changes or the window moves.
        CTabView1* pane = TabPaneOf(this);
        if (!g_pUploadProgress) {
            g_pUploadProgress = new CProgressDlg(TRUE, FALSE);
            // If the window cannot be created, the pointer is emptied again and the video is sent
            // without a progress display; the uses below allow for null.
            if (!g_pUploadProgress->Create(pane ? static_cast<CWnd*>(pane) : this)) {
                delete g_pUploadProgress;
                g_pUploadProgress = nullptr;
            }
        }
        if (g_pUploadProgress)
            g_pUploadProgress->m_bLayoutReady = TRUE;
        if (CRightTopSortListView* list = pane ? DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList()) : nullptr)
            list->PlaceUploadProgressWindow();
        host->SetSynchKind(4, true);
        host->SetSynchRunning(g_pUploadProgress);
        // Names this view as the window for the transfer's reports; OnRequestStatus writes the
        // progress text.
        host->SetTransferWindow(m_hWnd);
        result = request->UploadVideo(video, jpg, flv);
    } catch (const CSQLiteException& failure) {
        // No return here: a database failure has to pass through the tidying below like any other
        // end, or the host would go on counting as busy.
        AfxMessageBox(DescribeLibraryFailure(failure, LibraryFilePath()), MB_OK | MB_ICONWARNING);
        result = 0;
    }
    // The request goes first, then the host is made to forget this view and the progress window,
    // and the window is deleted after that, so the host is not left holding a deleted pointer.
    request.reset();
    host->SetTransferWindow(nullptr);
    host->SetSynchRunning(nullptr);
    host->SetSynchKind(0, false);
    if (g_pUploadProgress) {
        g_pUploadProgress->m_bLayoutReady = FALSE;
        delete g_pUploadProgress;
        g_pUploadProgress = nullptr;
    }
    // The web client has told the user why a send failed.
    return result == 1 ? TRUE : FALSE;
}

LRESULT CShowImageFormView::OnRequestStatus(WPARAM, LPARAM)
{
    CBrowserHost* host = GetBrowserHost();
    // A report may come while there is no progress window; it is then passed over. The text is
    // fetched from the host, so the message's parameters are not used.
    if (g_pUploadProgress && g_pUploadProgress->GetSafeHwnd() && host)
        g_pUploadProgress->m_status.SetText(LangString("UPLOAD_VIDEO_TITLE") + host->GetTransferText());
    return 1;
}

// --- the service's pages ------------------------------------------------------

CString CShowImageFormView::ServiceTypeOf(int uid) const
{
    CString type = GetTabType();
    // A wallpaper is a copy, so the service is asked about the type it was copied from: one copied
    // from an "L" photo gives "L". On other tabs the tab's letter stands.
    if (type == "W" && g_pAlbumDB)
        type = g_pAlbumDB->GetPhotoSType(uid);
    return type;
}

void CShowImageFormView::OpenPhotoPage(int page)
{
    int uid = 0;
    CBrowserHost* host = GetBrowserHost();
    if (!host || !g_pAlbumDB || !GetSelectedItem(nullptr, nullptr, &uid, nullptr))
        return;
    try {
        CString url;
        // The page gets the service's number of the photo (VLUID), not the local UID. The strings
        // made for this call live until Format has returned, so their pointers stay valid.
        url.Format("%s?uid=%d&type=%s&token=%s", static_cast<const char*>(host->GetServicePageURL(page)),
                   static_cast<int>(g_pAlbumDB->GetVLUID(uid, "photo")), static_cast<const char*>(ServiceTypeOf(uid)),
                   static_cast<const char*>(host->GetLoginToken()));
        host->OpenURL(url);
    } catch (const CSQLiteException& failure) {
        AfxMessageBox(DescribeLibraryFailure(failure, LibraryFilePath()), MB_OK | MB_ICONWARNING);
    }
}

void CShowImageFormView::OnOrderPrint() { OpenPhotoPage(kPrintURL); }
void CShowImageFormView::OnOrderGift() { OpenPhotoPage(kGiftURL); }
void CShowImageFormView::OnSendECard() { OpenPhotoPage(kECardURL); }
void CShowImageFormView::OnBrowseOnline() { OpenPhotoPage(kWebViewURL); }

void CShowImageFormView::OnVideoBrowseOnline()
{
    int uid = 0;
    CBrowserHost* host = GetBrowserHost();
    if (!host || !g_pAlbumDB || !GetSelectedItem(nullptr, nullptr, &uid, nullptr))
        return;
    try {
        CString url;
        // The video page is asked for with kWebUrlCount, and takes the number as `vluid` and no
        // type, unlike the photo pages.
        url.Format("%s?token=%s&vluid=%d", static_cast<const char*>(host->GetServicePageURL(kWebUrlCount)),
                   static_cast<const char*>(host->GetLoginToken()), static_cast<int>(g_pAlbumDB->GetVLUID(uid, "video")));
        host->OpenURL(url);
    } catch (const CSQLiteException& failure) {
        AfxMessageBox(DescribeLibraryFailure(failure, LibraryFilePath()), MB_OK | MB_ICONWARNING);
    }
}

void CShowImageFormView::EnableOnlineMenuItems(CMenu* menu)
{
    if (!menu)
        return;
    // Everything is enabled first, so that items greyed for an earlier photo do not stay grey.
    for (UINT i = 0; i < 4; ++i)
        menu->EnableMenuItem(i, MF_BYPOSITION | MF_ENABLED);
    CString type = GetTabType();
    int uid = 0;
    // With nothing selected on the wallpaper tab the type stays "W", which greys nothing.
    if (type == "W" && GetSelectedItem(nullptr, nullptr, &uid, nullptr))
        type = ServiceTypeOf(uid);
    type.MakeUpper();
    // Type "F" leaves just the fourth item usable, while "A" and "C" lose the first. The letter
    // was made upper case above, so "f" counts as "F".
    if (type == "F")
        for (UINT i : {0u, 1u, 2u})
            menu->EnableMenuItem(i, MF_BYPOSITION | MF_GRAYED);
    else if (type == "A" || type == "C")
        menu->EnableMenuItem(0, MF_BYPOSITION | MF_GRAYED);
}

void CShowImageFormView::OnOnlineOptions()
{
    CBrowserHost* host = GetBrowserHost();
    if (!host)
        return;
    CRect button;
    m_btnOnline.GetWindowRect(&button);
    // The menu opens at the button's top left corner, in screen coordinates. The host is given the
    // function that greys the items for the selected photo.
    const unsigned command = host->TrackMenuPopup(
        kOnlineOptionsPopup, [this](CMenu* menu) { EnableOnlineMenuItems(menu); }, button.left, button.top);
    // Zero means that nothing was chosen. A chosen command is sent to the view itself and runs
    // through its message map like one from a menu.
    if (command)
        SendMessage(WM_COMMAND, command, 0);
}
