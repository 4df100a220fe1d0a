// The main frame's way into the import: the photo and video import
// screens and the pictures of a drive or folder handed over by AutoPlay or
// on the command line.
#include "app/MainFrame.h"

#include <comdef.h>
#include <msxml.h>

#include "app/ImportProgress.h"
#include "app/MainFrameRows.h"
#include "base/FileHelpers.h"
#include "base/XmlHelpers.h"
#include "library/AlbumDB.h"
#include "import/ImportManager.h"
#include "import/ImportPhotoShowImageFormView.h"
#include "import/ImportPhotoTopFormView.h"
#include "import/ImportVideoShowVideoFormView.h"
#include "sqlite/SQLiteException.h"
#include "browser/AlbumDlg.h"
#include "browser/AlbumTabPane.h"
#include "browser/BrowserHost.h"
#include "browser/LefTopTreeView.h"
#include "browser/ListViewEx.h"
#include "browser/ShowImageFormView.h"
#include "framework/MessageBox.h"
#include "resources/resource.h"

namespace {

// An "ImportRoot" list naming the ".jpg" and ".jpeg" files at the top of
// folder; null when there are none.
XmlElementPtr ListFolderPictures(const CString& folder)
{
    XmlElementPtr root;
    CXmlDocumentLock lock;
    IXMLDOMDocument* document = g_pAlbumDB->GetXmlDocument();
    if (!document || FAILED(document->createElement(_bstr_t("ImportRoot"), root.GetAddressOf())))
        return nullptr;
    bool any = false;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(JoinPath(folder, "*.*"), &found);
    if (find == INVALID_HANDLE_VALUE)
        return nullptr;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsJpegFileName(found.cFileName))
            continue;
        IXMLDOMNode* node = AppendXMLChild(document, root.Get(), "Import");
        XmlElementPtr child;
        node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(child.GetAddressOf()));
        node->Release();
        SetXMLAttribute(child.Get(), "Action", "Image");
        SetXMLAttribute(child.Get(), "Name", JoinPath(folder, found.cFileName));
        any = true;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return any ? root : nullptr;
}

CImportPhotoShowImageFormView* PhotoImportView(CTabView1* pane)
{
    return pane ? DYNAMIC_DOWNCAST(CImportPhotoShowImageFormView, pane->GetPhotoView()) : nullptr;
}

CImportVideoShowVideoFormView* VideoImportView(CTabView1* pane)
{
    return pane ? DYNAMIC_DOWNCAST(CImportVideoShowVideoFormView, pane->GetPhotoView()) : nullptr;
}

CImportPhotoTopFormView* ImportStripOf(CWnd* row)
{
    CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, row);
    return pane ? DYNAMIC_DOWNCAST(CImportPhotoTopFormView, pane->GetImportStrip()) : nullptr;
}

// The preview's turn and delete wait for the end of a staging run.
void UpdateImportEditing(CTabView1* pane)
{
    if (CImportPhotoShowImageFormView* preview = PhotoImportView(pane))
        preview->UpdateEditButtons();
}

}  // namespace

CImportProgress& CMainFrame::ImportProgressWindow()
{
    if (!m_pImportProgress)
        m_pImportProgress = std::make_unique<CImportProgress>();
    return *m_pImportProgress;
}

int CMainFrame::ImportRow() const
{
    return m_bVideoImportShown ? kVideoImportRow : kPhotoImportRow;
}

void CMainFrame::ShowImportPhotoView()
{
    // An editor showing is left as its Exit leaves it; one that stays
    // keeps the screen.
    if (!LeaveShownEditor())
        return;
    // The tab left behind shows no photo and plays no clip behind the
    // import screen; leaving the screen shows its photo again.
    if (CShowImageFormView* view = PhotoViewOf(GetCurrentTabPane())) {
        view->GetPictureBox().Clear();
        view->GetPictureBox().ShowWindow(SW_HIDE);
        view->ClosePlayer();
    }
    ShowImportScreen(false);
}

void CMainFrame::ShowImportVideoView()
{
    // An editor showing is left as its Exit leaves it; one that stays
    // keeps the screen.
    if (!LeaveShownEditor())
        return;
    // A clip of the tab left behind would play on behind the import
    // screen, heard, and hold its file.
    if (CShowImageFormView* view = PhotoViewOf(GetCurrentTabPane()))
        view->ClosePlayer();
    ShowImportScreen(true);
}

void CMainFrame::ShowImportScreen(bool video)
{
    LeaveMoveOrOrderMode(false);
    const int row = video ? kVideoImportRow : kPhotoImportRow;
    CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, m_wndSplitter.GetRowPane(row));
    CImportManager* manager = g_pAlbumDB ? g_pAlbumDB->GetImportManager() : nullptr;
    // A camera the other screen (or this one) still shows is stopped and its
    // device let go. First, so that a clip it was recording is kept, and
    // counted in the question below.
    if (manager)
        manager->ReleasePendingDevice();
    if (!m_bImportMode) {
        m_nRowBeforeImport = m_nCurrentRow;
        int cyMin = 0;
        m_wndSplitter.GetRowInfo(0, m_nTopRowHeight, cyMin);
        m_nTopRowMinHeight = cyMin;
    } else if (m_nCurrentRow != row && manager) {
        // From one import screen to the other: what the first staged is no
        // kind the second can file. What exists nowhere else is not let go
        // without asking.
        CImportPhotoTopFormView* strip = ImportStripOf(m_wndSplitter.GetRowPane(m_nCurrentRow));
        if (strip && !strip->MayDiscardStaged())
            return;
        if (manager->IsImportRunning())
            manager->StopImport();
        manager->DeleteTempFolder();
        manager->SetStagedTotal(0);
        manager->ClearStagedList();
    }
    m_bImportMode = true;
    SwitchMainRow(m_wndSplitter, m_nCurrentRow, row);
    m_nCurrentRow = row;
    m_bPhotoImportShown = !video;
    m_bVideoImportShown = video;
    // The import screen has the window to itself until it is left.
    m_wndSplitter.SetRowInfo(0, 0, 0);
    if (pane) {
        CListViewEx* thumbnails = DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView());
        if (thumbnails && !thumbnails->IsThumbnailMode())
            thumbnails->SetThumbnailMode(true);
        if (CImportPhotoShowImageFormView* preview = PhotoImportView(pane)) {
            preview->SetImportManager(manager);
            if (thumbnails)
                preview->SetThumbnailList(&thumbnails->GetListCtrl(), [thumbnails](int item, const CString& thumb) {
                    thumbnails->DrawThumbnail(item, thumb, CString());
                });
        }
        if (CImportVideoShowVideoFormView* player = VideoImportView(pane)) {
            player->SetImportManager(manager);
            if (thumbnails)
                player->SetClipList(&thumbnails->GetListCtrl(), [this]() { RefreshStagedPictures(); });
        }
        if (CImportPhotoTopFormView* strip = DYNAMIC_DOWNCAST(CImportPhotoTopFormView, pane->GetImportStrip())) {
            CImportPhotoTopFormView::Host host;
            host.refreshStaged = [this]() { RefreshStagedPictures(); };
            host.leave = [this](int32_t category, int32_t album) { LeaveImportView(category, album); };
            host.lastShownAlbum = []() { return g_nLastShownAlbum; };
            host.newAlbum = &RunNewAlbumDialog;
            host.help = [this]() { PostMessage(WM_COMMAND, ID_HELP_ONLINE, 0); };
            host.runStarted = [this, pane, manager]() {
                ImportProgressWindow().Start(pane, manager);
                UpdateImportEditing(pane);
            };
            host.runProgress = [this](const CString& text) { ImportProgressWindow().Progress(text); };
            host.runEnded = [this, pane]() {
                ImportProgressWindow().Finish();
                UpdateImportEditing(pane);
            };
            host.cameraWindow = [pane]() -> HWND {
                if (CImportPhotoShowImageFormView* preview = PhotoImportView(pane))
                    return preview->GetPictureBox().GetSafeHwnd();
                if (CImportVideoShowVideoFormView* player = VideoImportView(pane))
                    return player->GetPlayer().GetSafeHwnd();
                return nullptr;
            };
            strip->SetHost(host);
            strip->SetVideoMode(video);
            strip->SetImportManager(g_pAlbumDB, manager);
            // The video screen records from the camera the strip runs.
            if (CImportVideoShowVideoFormView* player = VideoImportView(pane))
                player->SetCameraStrip(strip);
        }
    }
    m_wndSplitter.RecalcLayout();
    RefreshStagedPictures();
}

void CMainFrame::RefreshStagedPictures()
{
    CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, m_wndSplitter.GetRowPane(ImportRow()));
    CListViewEx* thumbnails = pane ? DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView()) : nullptr;
    CImportManager* manager = g_pAlbumDB ? g_pAlbumDB->GetImportManager() : nullptr;
    if (!thumbnails || !manager)
        return;
    if (CImportPhotoShowImageFormView* preview = PhotoImportView(pane))
        preview->ShowImportedPhoto(CString());
    thumbnails->FillFromFolder(JoinPath(manager->GetTempFolder(), "Th"), 0);
    UpdateImportEditing(pane);
}

void CMainFrame::LeaveImportView(int32_t category, int32_t album)
{
    if (!m_bImportMode)
        return;
    const int importRow = ImportRow();
    if (m_pImportProgress)
        m_pImportProgress->Finish();
    // Videos are filed into a video album, photos into a local one: the
    // tab that opens and the defaults written are that kind's alone.
    const bool videos = m_bVideoImportShown;
    m_bImportMode = false;
    m_bPhotoImportShown = false;
    m_bVideoImportShown = false;
    if (CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, m_wndSplitter.GetRowPane(importRow))) {
        if (CImportVideoShowVideoFormView* player = VideoImportView(pane))
            player->GetPlayer().Close();
        if (CListViewEx* thumbnails = DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView())) {
            thumbnails->StopLoader();
            thumbnails->GetListCtrl().DeleteAllItems();
        }
    }
    m_wndSplitter.SetRowInfo(0, m_nTopRowHeight, m_nTopRowMinHeight);
    int row = m_nRowBeforeImport >= kFirstTabRow && m_nRowBeforeImport <= kLastTabRow ? m_nRowBeforeImport : -1;
    if (album > 0 && category > 0 && g_pAlbumDB) {
        // The items went into an album of the local photo tab or of the
        // video tab: that tab opens on the album, through the defaults its
        // tree reopens on.
        row = videos ? kVideoRow : kLocalPhotoRow;
        const char* tag = TabTypeOfRow(row);
        try {
            const int32_t branch = g_pAlbumDB->GetBranchUID(0, tag);
            const int32_t root = g_pAlbumDB->GetRootBranchUID(tag);
            g_pAlbumDB->SetDUID(root, "branch", branch);
            g_pAlbumDB->SetDUID(branch, "branch", category);
            g_pAlbumDB->SetDUID(category, "category", album);
        } catch (const CSQLiteException& e) {
            AfxMessageBox(e.GetErrorMessage() ? e.GetErrorMessage() : "", MB_OK | MB_ICONERROR);
        }
    }
    if (row < 0)
        row = kFirstTabRow;
    SelectTab(row);
    CTabView1* pane = GetCurrentTabPane();
    // The tab the screen was entered from had its preview emptied then: it
    // shows its selected photo again, so preview and panel agree. Before a
    // refill below, which shows the new album's photo in its turn.
    const int rowBefore = m_nRowBeforeImport;
    if (rowBefore >= kFirstTabRow && rowBefore <= kLastTabRow)
        if (CShowImageFormView* view = PhotoViewOf(DYNAMIC_DOWNCAST(CTabView1, m_wndSplitter.GetRowPane(rowBefore))))
            view->ShowSelectedPhotoAgain();
    // A pane visited before keeps its tree: it is filled again to show the
    // new pictures.
    if (album > 0 && pane && pane->m_bShown)
        if (CLefTopTreeView* tree = DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView())) {
            tree->GetTreeCtrl().DeleteAllItems();
            tree->RefillTree(TRUE, pane);
        }
    m_wndSplitter.RecalcLayout();
    LayoutTabColumns();
}

bool CMainFrame::MayDiscardStaged()
{
    // Only the import screen stages: every way out of it empties staging.
    if (!m_bImportMode || !g_pAlbumDB)
        return true;
    CWnd* screen = m_wndSplitter.GetRowPane(ImportRow());
    // A clip being recorded is ended first, as Stop recording ends it: kept,
    // listed and counted in the question like the clips before it.
    if (CImportVideoShowVideoFormView* recorder = VideoImportView(DYNAMIC_DOWNCAST(CTabView1, screen)))
        if (recorder->IsRecording())
            recorder->StopRecording();
    CImportPhotoTopFormView* strip = ImportStripOf(screen);
    if (!strip || strip->MayDiscardStaged())
        return true;
    // Filed through the album picker (which left the screen), nothing is
    // lost by going on; stayed, or the picker cancelled, they are still here.
    return !StagesOnlyCopies();
}

bool CMainFrame::StagesOnlyCopies()
{
    if (!m_bImportMode || !g_pAlbumDB)
        return false;
    // The clip being recorded is one, though not staged until it ends.
    if (CImportVideoShowVideoFormView* recorder =
            VideoImportView(DYNAMIC_DOWNCAST(CTabView1, m_wndSplitter.GetRowPane(ImportRow()))))
        if (recorder->IsRecording())
            return true;
    CImportManager* manager = g_pAlbumDB->GetImportManager();
    return manager && manager->CountOnlyCopies() > 0;
}

bool CMainFrame::IsImportRunning()
{
    // The import manager exists once the import screen was shown.
    if (!(m_bPhotoImportShown || m_bVideoImportShown) || !g_pAlbumDB)
        return false;
    CImportManager* manager = g_pAlbumDB->GetImportManager();
    return manager && manager->IsImportRunning();
}

void CMainFrame::OnLibraryClosing()
{
    // The import manager goes with the library: both screens let go of it,
    // the one shown and one visited before, which still points to it.
    SetImportScreenManager(kPhotoImportRow, nullptr);
    SetImportScreenManager(kVideoImportRow, nullptr);
    // So does a clip of the library that plays: its file must move.
    for (int row = kFirstTabRow; row <= kLastTabRow; ++row)
        if (CShowImageFormView* view = PhotoViewOf(DYNAMIC_DOWNCAST(CTabView1, m_wndSplitter.GetRowPane(row))))
            view->ClosePlayer();
}

void CMainFrame::OnLibraryReopened()
{
    if ((m_bPhotoImportShown || m_bVideoImportShown) && g_pAlbumDB)
        SetImportScreenManager(ImportRow(), g_pAlbumDB->GetImportManager());
}

void CMainFrame::SetImportScreenManager(int row, CImportManager* manager)
{
    CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, m_wndSplitter.GetRowPane(row));
    if (!pane)
        return;
    if (CImportPhotoShowImageFormView* preview = PhotoImportView(pane))
        preview->SetImportManager(manager);
    if (CImportVideoShowVideoFormView* player = VideoImportView(pane))
        player->SetImportManager(manager);
    if (CImportPhotoTopFormView* strip = DYNAMIC_DOWNCAST(CImportPhotoTopFormView, pane->GetImportStrip()))
        strip->SetImportManager(manager ? g_pAlbumDB : nullptr, manager);
}

IXMLDOMElement* CMainFrame::ImportDrivePictures(IXMLDOMElement*)
{
    const CString type = TabTypeOfRow(m_nCurrentRow);
    if (type.IsEmpty() || !g_pAlbumDB)
        return nullptr;
    ShowImportPhotoView();
    if (m_strHandOffDrive.IsEmpty())
        return nullptr;
    CImportManager* manager = g_pAlbumDB->GetImportManager();
    XmlElementPtr list = ListFolderPictures(m_strHandOffDrive);
    if (manager && list) {
        manager->SetVideoMode(false);
        if (manager->StartImport(list.Get())) {
            ImportProgressWindow().Start(m_wndSplitter.GetRowPane(ImportRow()), manager);
            UpdateImportEditing(DYNAMIC_DOWNCAST(CTabView1, m_wndSplitter.GetRowPane(ImportRow())));
        }
    }
    return nullptr;
}
