// The album list's upload of a local album into the user's web album: a
// worker thread makes sure the category and the album exist on the service
// and in the library, then sends the photos one by one and files each sent
// photo as a copy in the web album.
#include "browser/RightTopSortListView.h"

#include <process.h>

#include <atomic>
#include <mutex>

#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "library/AlbumRecord.h"
#include "library/CategoryRecord.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "library/StoreTransferMark.h"
#include "library/WebPhotoCopy.h"
#include "browser/AlbumTabPane.h"
#include "browser/BrowserHost.h"
#include "browser/ProgressDlg.h"
#include "ui/TabView1.h"

CProgressDlg* g_pUploadProgress = nullptr;

namespace {
UINT UploadFinishedMessage()
{
    static const UINT message = ::RegisterWindowMessageA("VELLUMAR_8DAAC7279E464b17846460F68D5B4B25");
    return message;
}
UINT RequestStatusMessage()
{
    static const UINT message = ::RegisterWindowMessageA("VELLUMAR_91DEE28C96DB41e896E5D9D6D0388CF2");
    return message;
}
const UINT g_nUploadFinishedMessage = UploadFinishedMessage();
const UINT g_nRequestStatusMessage = RequestStatusMessage();
}  // namespace

// What the list and its worker share. The list forgets its window here
// before it goes; the worker then finishes on its own and nobody hears it.
struct CAlbumUploadJob {
    std::mutex lock;
    HWND window = nullptr;
    CString statusPrefix;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    // A status notice is on its way to the list: the next text waits for
    // it instead of queueing another.
    std::atomic<bool> statusPending{false};
    CAlbumDB* db = nullptr;  // the job's own connection; the worker deletes it
    int32_t sourceAlbum = 0;
    int32_t uploadedAlbum = 0;
    int32_t uploadedCategory = 0;

    HWND Window()
    {
        std::lock_guard<std::mutex> guard(lock);
        return window;
    }
    CString Prefix()
    {
        std::lock_guard<std::mutex> guard(lock);
        return statusPrefix;
    }
    void ShowStatus(const CString& prefix)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            statusPrefix = prefix;
        }
        // Posted, never written from here: the label is the interface
        // thread's. A sent notice held each photo up for a round through
        // that thread; the list reads the latest text when the notice
        // arrives, so texts that come quicker than it paints fold into one.
        if (statusPending.exchange(true))
            return;
        HWND target = Window();
        if (!target || !::PostMessageA(target, g_nRequestStatusMessage, 0, 0))
            statusPending = false;
    }
};

namespace {

void ShowMessageKey(const char* key)
{
    AfxMessageBox(LangString(key), MB_OK | MB_ICONWARNING);
}

void RemoveTempFile(const CString& path)
{
    if (!path.IsEmpty())
        ::DeleteFileA(path);
}

bool UploadAlbum(CAlbumUploadJob& job)
{
    CAlbumDB& db = *job.db;
    // A kill from here on is settled at the next start (the web album's
    // count and cover, a copy's files moved before its row was written,
    // the re-encoded picture on its way beside the local one).
    CStoreTransferMark mark(db, "O", StoreAlbumFolder(db.GetDataFolder(), "L", job.sourceAlbum));
    CBrowserHost* host = GetBrowserHost();
    std::unique_ptr<CAlbumService> service(host ? host->OpenAlbumService() : nullptr);
    if (!service) {
        ShowMessageKey("IDS_SYNCH_CONNECTIONFAILED");
        return false;
    }
    CCategoryRecord category("O", CAlbumRecord::GetAlbumCategoryName(job.sourceAlbum, &db), &db);
    if (job.stop)
        return false;
    CAlbumRecord album("O", &db);
    album.m_nPUID = category.m_nUID;
    album.Load(job.sourceAlbum, "L");
    album.LoadVLUIDs();
    if (job.stop)
        return false;

    category.m_pService = service.get();
    if (!category.EnsureOnService())
        return false;
    album.m_nPUID = category.m_nUID;
    album.m_nCategoryVLUID = category.m_nVLUID;
    album.m_pService = service.get();
    if (!album.SynchIfNew())
        return false;
    album.Save();
    job.uploadedAlbum = album.m_nUID;
    job.uploadedCategory = category.m_nUID;

    const std::vector<int32_t> photos = db.GetAlbumPhotoUIDs(job.sourceAlbum, "L");
    // Counted from the web album's own rows: the album record of an album
    // that exists already carries no count, and the local album's count is
    // another album's.
    int32_t order =
        db.QueryInt(SqlText("Select count(*) From Photo Where PUID=%d and Type='O'", album.m_nUID)) + 1;
    bool failed = false;
    const int total = static_cast<int>(photos.size());
    for (int i = 0; i < total && !job.stop; ++i) {
        const int32_t photo = photos[static_cast<size_t>(i)];
        CString name;
        {
            CSQLiteCursor row = db.ExecuteQuery(SqlText("Select Name From Photo Where UID=%d", photo));
            if (!row.AtEnd())
                name = row.GetTextColumn(0);
        }
        CString prefix;
        prefix.Format(LangString("IDS_ADDONLINE_ALBUM"), i, total, static_cast<const char*>(name));
        if (host)
            host->SetTransferWindow(job.Window());
        job.ShowStatus(prefix);
        if (db.PhotoCopyExists(photo, "O", album.m_nUID))
            continue;
        CString stamp, temp;
        const int32_t serviceId = service->UploadPhoto(album.m_nVLUID, photo, &db, &stamp, &temp);
        if (serviceId <= 0) {
            RemoveTempFile(temp);
            failed = true;
            break;
        }
        // The service holds the photo now: a kill before its copy is filed
        // must not make the next upload send it again.
        mark.RecordSentPhoto(photo, job.sourceAlbum, album.m_nUID, serviceId, stamp);
        bool filed = false;
        CString error;
        try {
            filed = FileWebPhotoCopy(db, photo, job.sourceAlbum, album.m_nUID, serviceId, order, stamp, i == 0, &error);
        } catch (...) {
            RemoveTempFile(temp);
            throw;
        }
        RemoveTempFile(temp);
        if (!filed) {
            AfxMessageBox(error.IsEmpty() ? LangString("IDS_SYNCH_SYSTEMERROR1") : error, MB_OK | MB_ICONWARNING);
            failed = true;
            break;
        }
        ++order;
    }
    if (host)
        host->SetTransferWindow(nullptr);
    service.reset();
    album.SetPhotoCount(order - 1);
    return !failed;
}

}  // namespace

bool CRightTopSortListView::IsUploadRunning() const { return m_pUploadJob && m_pUploadJob->running; }

BOOL CRightTopSortListView::StartAlbumUpload()
{
    CBrowserHost* host = GetBrowserHost();
    if (!host || !g_pAlbumDB)
        return FALSE;
    const int kind = host->GetSynchKind();
    if (kind == 1 || kind == 4) {
        ShowMessageKey("IDS_SYNCH_DOWNLOADING");
        return FALSE;
    }
    if (host->IsWebSynchRunning()) {
        if (kind == 2 || kind == 3)
            ShowMessageKey("IDS_SYNCH_CONFLICT");
        return FALSE;
    }
    if (IsUploadRunning() || m_nCurrentAlbum <= 0)
        return FALSE;
    if (m_hUploadThread) {
        // The last worker has ended (its flag is clear); only its handle is
        // left.
        ::WaitForSingleObject(m_hUploadThread, INFINITE);
        ::CloseHandle(m_hUploadThread);
        m_hUploadThread = nullptr;
    }

    m_nAlbumToUpload = m_nCurrentAlbum;
    m_nUploadedAlbum = m_nUploadedCategory = 0;
    std::shared_ptr<CAlbumUploadJob> job = std::make_shared<CAlbumUploadJob>();
    try {
        job->db = new CAlbumDB;
    } catch (...) {
        ShowMessageKey("IDS_SYNCH_SYSTEMERROR1");
        return FALSE;
    }
    job->window = GetSafeHwnd();
    job->sourceAlbum = m_nAlbumToUpload;
    job->running = true;
    auto* argument = new std::shared_ptr<CAlbumUploadJob>(job);
    m_hUploadThread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &CRightTopSortListView::UploadThreadProc, argument, 0, &m_nUploadThreadId));
    if (!m_hUploadThread) {
        delete argument;
        delete job->db;
        ShowMessageKey("IDS_SYNCH_SYSTEMERROR1");
        return FALSE;
    }
    m_pUploadJob = job;

    host->ShowTab(3);
    CTabView1* pane = host->GetCurrentTabPane();
    if (!g_pUploadProgress) {
        g_pUploadProgress = new CProgressDlg(TRUE, FALSE);
        if (!g_pUploadProgress->Create(pane)) {
            delete g_pUploadProgress;
            g_pUploadProgress = nullptr;
        }
    }
    if (g_pUploadProgress)
        g_pUploadProgress->m_bLayoutReady = TRUE;
    host->SetSynchRunning(g_pUploadProgress);
    PlaceUploadProgressWindow();
    m_pTargetPane = pane;
    host->SetSynchKind(1);
    return TRUE;
}

void CRightTopSortListView::PlaceUploadProgressWindow()
{
    CBrowserHost* host = GetBrowserHost();
    CTabView1* pane = host ? host->GetCurrentTabPane() : nullptr;
    if (!g_pUploadProgress || !g_pUploadProgress->GetSafeHwnd() || !pane || !pane->GetSafeHwnd())
        return;
    CRect rect;
    pane->GetWindowRect(&rect);
    g_pUploadProgress->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                                    SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

unsigned __stdcall CRightTopSortListView::UploadThreadProc(void* argument)
{
    std::unique_ptr<std::shared_ptr<CAlbumUploadJob>> holder(static_cast<std::shared_ptr<CAlbumUploadJob>*>(argument));
    CAlbumUploadJob& job = **holder;
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    try {
        UploadAlbum(job);
    } catch (...) {
        ShowMessageKey("IDS_SYNCH_SYSTEMERROR1");
    }
    delete job.db;
    job.db = nullptr;
    ::CoUninitialize();
    job.running = false;
    // The list may have gone meanwhile: then nobody is told.
    if (HWND window = job.Window())
        ::SendMessageA(window, g_nUploadFinishedMessage, 0, 0);
    return 1;
}

bool CRightTopSortListView::StopAlbumUpload(DWORD timeoutMs)
{
    if (!m_hUploadThread)
        return true;
    if (m_pUploadJob)
        m_pUploadJob->stop = true;
    // The worker sends its status texts and its end to this thread: a wait
    // that did not handle them would never end.
    const DWORD start = ::GetTickCount();
    for (;;) {
        const DWORD elapsed = ::GetTickCount() - start;
        if (timeoutMs != INFINITE && elapsed >= timeoutMs)
            break;
        const DWORD wait = timeoutMs == INFINITE ? INFINITE : timeoutMs - elapsed;
        const DWORD result = ::MsgWaitForMultipleObjects(1, &m_hUploadThread, FALSE, wait, QS_SENDMESSAGE);
        if (result == WAIT_OBJECT_0)
            break;
        if (result != WAIT_OBJECT_0 + 1)
            break;
        MSG msg;
        ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    if (::WaitForSingleObject(m_hUploadThread, 0) != WAIT_OBJECT_0)
        return false;
    ::CloseHandle(m_hUploadThread);
    m_hUploadThread = nullptr;
    return true;
}

void CRightTopSortListView::OnDestroy()
{
    m_bClosing = true;
    // A photo on its way may take the client's whole time-out; the list
    // does not hold the program's end up for longer than this. A worker
    // still busy then finishes on its own with the job it shares.
    if (m_hUploadThread && !StopAlbumUpload(10000)) {
        {
            std::lock_guard<std::mutex> guard(m_pUploadJob->lock);
            m_pUploadJob->window = nullptr;
        }
        if (CBrowserHost* host = GetBrowserHost())
            host->SetTransferWindow(nullptr);
        ::CloseHandle(m_hUploadThread);
        m_hUploadThread = nullptr;
    }
    // The end message may not have come (or no longer can): the frame's
    // marks and the progress window go all the same.
    if (m_pUploadJob)
        OnUploadFinished(0, 0);
    CSortListViewEx::OnDestroy();
}

CRightTopSortListView::~CRightTopSortListView()
{
    if (m_hUploadThread)
        ::CloseHandle(m_hUploadThread);
}

LRESULT CRightTopSortListView::OnUploadFinished(WPARAM, LPARAM)
{
    if (!m_pUploadJob)
        return 1;
    m_nUploadedAlbum = m_pUploadJob->uploadedAlbum;
    m_nUploadedCategory = m_pUploadJob->uploadedCategory;
    m_pUploadJob.reset();
    CBrowserHost* host = GetBrowserHost();
    if (host) {
        host->SetSynchRunning(nullptr);
        host->SetSynchKind(0);
    }
    if (g_pUploadProgress) {
        g_pUploadProgress->m_bLayoutReady = FALSE;
        delete g_pUploadProgress;
        g_pUploadProgress = nullptr;
    }
    CTabView1* pane = m_pTargetPane;
    m_pTargetPane = nullptr;
    if (m_bClosing || !pane || !pane->GetSafeHwnd() || !g_pAlbumDB)
        return 1;
    // The web tab reopens on the album that was just uploaded.
    ReopenTreeOn(pane, "O", m_nUploadedCategory, m_nUploadedAlbum);
    return 1;
}

LRESULT CRightTopSortListView::OnRequestStatus(WPARAM, LPARAM)
{
    if (!m_pUploadJob)
        return 1;
    // Cleared before the text is read: a text set from here on posts anew.
    m_pUploadJob->statusPending = false;
    if (!g_pUploadProgress || !g_pUploadProgress->GetSafeHwnd())
        return 1;
    CBrowserHost* host = GetBrowserHost();
    g_pUploadProgress->m_status.SetText(m_pUploadJob->Prefix() + (host ? host->GetTransferText() : CString()));
    return 1;
}
