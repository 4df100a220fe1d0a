// Move mode and order mode: the main list view (row 11) under the
// move-album bar (row 10) or the picture order bar (row 9), in place of
// the tab they were started from.
#include "app/MainFrame.h"

#include "app/CustomerOrderPicTopFormView.h"
#include "app/MainFrameRows.h"
#include "app/VellumarApp.h"
#include "app/VellumarView.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "browser/LefTopTreeView.h"
#include "browser/MoveAlbumFormView.h"
#include "browser/PhotoMove.h"
#include "browser/RightTopSortListView.h"
#include "framework/MessageBox.h"

namespace {
// The bars need two lines of controls (move) or one (order).
const int kMoveBarHeight = 70;
const int kOrderBarHeight = 34;
}  // namespace

// Serves both modes: move mode passes dragMode false, order mode true. Without a list or an open
// library nothing changes, and a failing query is reported here, so the mode is still entered,
// with no exception reaching the caller.
void CMainFrame::FillMainList(const char* type, int32_t album, bool dragMode)
{
    CVellumarView* list = DYNAMIC_DOWNCAST(CVellumarView, m_wndSplitter.GetRowPane(kMainListRow));
    if (!list || !g_pAlbumDB)
        return;
    list->StopLoader();
    list->GetListCtrl().DeleteAllItems();
    list->SetThumbnailMode(true);
    list->SetDragMode(dragMode);
    try {
        // The list is already emptied and switched to its mode by now, so an album without photos
        // just shows as empty.
        if (CAlbumDB::GetAlbumViewPhotoCount(type, album) <= 0)
            return;
        CSQLiteCursor rows = CAlbumDB::QueryAlbumPhotos(type, album);
        list->FillFromQuery(rows, StoreThumbFolder(g_pAlbumDB->GetDataFolder(), type, album), 0);
    } catch (...) {
        AfxMessageBox(DescribeCurrentLibraryFailure(*g_pAlbumDB), MB_OK | MB_ICONWARNING);
    }
}

// Returns false before anything is changed when a pane is missing or when move, order or import
// mode is on; the three exclude each other.
bool CMainFrame::EnterMoveMode(const char* type, int32_t album)
{
    CMoveAlbumFormView* bar = DYNAMIC_DOWNCAST(CMoveAlbumFormView, m_wndSplitter.GetRowPane(kMoveAlbumRow));
    CVellumarView* list = DYNAMIC_DOWNCAST(CVellumarView, m_wndSplitter.GetRowPane(kMainListRow));
    if (!bar || !list || m_bMoveMode || m_bOrderMode || m_bImportMode)
        return false;
    m_bMoveMode = true;
    m_strModeType = type;
    m_nModeAlbum = album;
    // Kept before m_nCurrentRow becomes the main list row below, because LeaveMoveOrOrderMode goes
    // back to this row.
    m_nRowBeforeMode = m_nCurrentRow;
    m_wndSplitter.ShowRow(kMoveAlbumRow);
    m_wndSplitter.ShowRow(kMainListRow);
    m_wndSplitter.HideRow(m_nCurrentRow);
    // Shown rows are numbered by position: the bar stands second.
    m_wndSplitter.SetRowInfo(1, kMoveBarHeight, kMoveBarHeight);
    m_nCurrentRow = kMainListRow;
    FillMainList(type, album, false);
    bar->EnterMoveMode(type, album, list);
    m_wndSplitter.RecalcLayout();
    return true;
}

bool CMainFrame::EnterOrderMode(const char* type, int32_t album)
{
    CCustomerOrderPicTopFormView* bar =
        DYNAMIC_DOWNCAST(CCustomerOrderPicTopFormView, m_wndSplitter.GetRowPane(kOrderPagesRow));
    CVellumarView* list = DYNAMIC_DOWNCAST(CVellumarView, m_wndSplitter.GetRowPane(kMainListRow));
    if (!bar || !list || m_bMoveMode || m_bOrderMode || m_bImportMode)
        return false;
    m_bOrderMode = true;
    m_strModeType = type;
    m_nModeAlbum = album;
    m_nRowBeforeMode = m_nCurrentRow;
    m_wndSplitter.ShowRow(kOrderPagesRow);
    m_wndSplitter.ShowRow(kMainListRow);
    m_wndSplitter.HideRow(m_nCurrentRow);
    m_wndSplitter.SetRowInfo(1, kOrderBarHeight, kOrderBarHeight);
    m_nCurrentRow = kMainListRow;
    FillMainList(type, album, true);
    // The bar ends the mode through this callback. Its stored flag arrives as showAlbum, so a
    // stored order lists the album again, while the tree is left as it is.
    bar->EnterOrderMode(type, album, list, [this](bool stored) { LeaveMoveOrOrderMode(false, stored); });
    m_wndSplitter.RecalcLayout();
    return true;
}

// Does nothing outside the two modes, so ShowImportScreen can call it without asking first.
void CMainFrame::LeaveMoveOrOrderMode(bool refreshTree, bool showAlbum)
{
    if (!m_bMoveMode && !m_bOrderMode)
        return;
    // Chosen before the flags are cleared: afterwards the test would give the order bar even when
    // leaving move mode, and the move bar would stay on screen.
    const int bar = m_bMoveMode ? kMoveAlbumRow : kOrderPagesRow;
    m_bMoveMode = false;
    m_bOrderMode = false;
    g_bShowCheckBoxes = false;
    if (CVellumarView* list = DYNAMIC_DOWNCAST(CVellumarView, m_wndSplitter.GetRowPane(kMainListRow))) {
        list->StopLoader();
        list->ClearTicks();
        list->GetListCtrl().DeleteAllItems();
        list->SetDragMode(false);
    }
    // A remembered row outside the tab rows falls back to the first tab, so leaving always ends on
    // a tab.
    const int row = m_nRowBeforeMode >= kFirstTabRow && m_nRowBeforeMode <= kLastTabRow ? m_nRowBeforeMode
                                                                                          : kFirstTabRow;
    m_wndSplitter.ShowRow(row);
    m_wndSplitter.HideRow(kMainListRow);
    m_wndSplitter.HideRow(bar);
    m_nCurrentRow = row;
    m_wndSplitter.SetRowInfo(0, 65, 65);
    m_wndSplitter.RecalcLayout();
    LayoutTabColumns();
    CTabView1* pane = GetCurrentTabPane();
    if (!pane)
        return;
    // A tree refresh takes precedence: showAlbum counts only when refreshTree is false.
    // m_nModeAlbum still names the album, as leaving the mode does not clear it.
    if (refreshTree) {
        if (CLefTopTreeView* tree = DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView())) {
            tree->GetTreeCtrl().DeleteAllItems();
            tree->RefillTree(TRUE, pane);
        }
    } else if (showAlbum) {
        if (CRightTopSortListView* albums = DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList()))
            albums->ShowAlbumContents(m_nModeAlbum, false, pane);
    }
}
