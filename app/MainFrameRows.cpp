/*
 * Builds the main splitter from one table indexed by row number, then answers questions about its
 * rows and swaps which one is shown. CreateMainRows runs first, because the switching functions
 * expect the panes to exist. SwitchMainRow changes the visible row, and ApplyLoginDetour builds on
 * it to put the login view in a tab's place. The current row is not stored here: callers pass it
 * in and must keep the row that ApplyLoginDetour returns.
 */
#include "app/MainFrameRows.h"

#include "app/CustomerOrderPicTopFormView.h"
#include "app/VellumarView.h"
#include "browser/LefTopTreeView.h"
#include "browser/MoveAlbumFormView.h"
#include "browser/RightTopFormView.h"
#include "browser/RightTopSortListView.h"
#include "browser/ShowImageFormView.h"
#include "browser/TopFrame.h"
#include "edit/AdvanceEditPhotoFormView.h"
#include "edit/AdvanceEidtVideoFormView.h"
#include "import/ImportPhotoShowImageFormView.h"
#include "import/ImportPhotoTopFormView.h"
#include "import/ImportVideoShowVideoFormView.h"
#include "ui/TabView1.h"
#include "web/LoginVellumarFormView.h"

namespace {
// The main splitter's rows: the view's run-time class, its height, the
// tab's type letter and what a tab pane holds.
struct MainRow {
    CRuntimeClass* viewClass;
    int height;
    // Empty outside rows 1 to 7, so the import panes in rows 13 and 14 have no letter although
    // they are CTabView1 too.
    const char* type;
    CTabView1::PaneKind kind;
};

const MainRow* MainRows()
{
    // An entry's position is its row number, so the order must match the row constants in the
    // header. An entry left out would shift the later ones and leave the last with a null view
    // class.
    static const MainRow rows[kMainRows] = {
        {RUNTIME_CLASS(CTopFrame), 65, "", CTabView1::kAlbumPane},
        {RUNTIME_CLASS(CTabView1), 100, "W", CTabView1::kAlbumPane},
        {RUNTIME_CLASS(CTabView1), 100, "L", CTabView1::kAlbumPane},
        {RUNTIME_CLASS(CTabView1), 100, "O", CTabView1::kAlbumPane},
        {RUNTIME_CLASS(CTabView1), 100, "A", CTabView1::kAlbumPane},
        {RUNTIME_CLASS(CTabView1), 100, "C", CTabView1::kAlbumPane},
        {RUNTIME_CLASS(CTabView1), 100, "F", CTabView1::kAlbumPane},
        {RUNTIME_CLASS(CTabView1), 100, "V", CTabView1::kAlbumPane},
        {RUNTIME_CLASS(CLoginVellumarFormView), 100, "", CTabView1::kAlbumPane},
        {RUNTIME_CLASS(CCustomerOrderPicTopFormView), 40, "", CTabView1::kAlbumPane},
        {RUNTIME_CLASS(CMoveAlbumFormView), 40, "", CTabView1::kAlbumPane},
        {RUNTIME_CLASS(CVellumarView), 100, "", CTabView1::kAlbumPane},
        {RUNTIME_CLASS(CAdvanceEditPhotoFormView), 100, "", CTabView1::kAlbumPane},
        {RUNTIME_CLASS(CTabView1), 100, "", CTabView1::kPhotoImportPane},
        {RUNTIME_CLASS(CTabView1), 100, "", CTabView1::kVideoImportPane},
        {RUNTIME_CLASS(CAdvanceEidtVideoFormView), 100, "", CTabView1::kAlbumPane},
    };
    return rows;
}

}  // namespace

const char* TabTypeOfRow(int row)
{
    // The range is tested before the table is indexed, so -1 or 16 gives an empty string, never
    // null.
    return row >= kFirstTabRow && row <= kLastTabRow ? MainRows()[row].type : "";
}

BOOL CreateMainRows(CTabView1& splitter, CWnd* parent, CCreateContext* pContext)
{
    CTabView1::PaneViews views;
    views.tree = RUNTIME_CLASS(CLefTopTreeView);
    views.albumList = RUNTIME_CLASS(CRightTopSortListView);
    views.toolStrip = RUNTIME_CLASS(CRightTopFormView);
    views.listView = RUNTIME_CLASS(CVellumarView);
    views.photoView = RUNTIME_CLASS(CShowImageFormView);
    views.importStrip = RUNTIME_CLASS(CImportPhotoTopFormView);
    views.photoImportPreview = RUNTIME_CLASS(CImportPhotoShowImageFormView);
    views.videoImportPlayer = RUNTIME_CLASS(CImportVideoShowVideoFormView);
    // The view classes are handed over before any row is created, so that they are known when the
    // panes are built.
    splitter.SetPaneViews(views);
    if (!splitter.CreateStatic(parent, kMainRows, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return FALSE;
    const MainRow* rows = MainRows();
    for (int row = 0; row < kMainRows; ++row)
        if (!splitter.CreateRowView(row, rows[row].viewClass, CSize(100, rows[row].height), rows[row].kind,
                                    pContext))
            return FALSE;
    splitter.SetRowInfo(kOrderPagesRow, 20, 20);
    // Import panes lie outside this range and keep whatever type they were created with.
    for (int row = kFirstTabRow; row <= kLastTabRow; ++row)
        if (CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, splitter.GetPane(row, 0)))
            pane->m_strType = rows[row].type;
    for (int row = kMainRows - 1; row >= 2; --row)
        splitter.HideRow(row);
    return TRUE;
}

CWnd* SwitchMainRow(CTabView1& splitter, int from, int to)
{
    // Without this return, the row just shown would be hidden again by the HideRow below.
    if (from == to)
        return splitter.GetRowPane(to);
    CWnd* pane = splitter.ShowRow(to);
    splitter.HideRow(from);
    return pane;
}

int ApplyLoginDetour(CTabView1& splitter, int row, bool loggedIn, int* pendingTab)
{
    // Held as a CString so that the comparisons below look at the text and not at pointers.
    const CString type = TabTypeOfRow(row);
    if (loggedIn || (type != "O" && type != "F"))
        return row;
    // Written only when the detour is taken; otherwise the caller's earlier value stays. Logged
    // out on row 3 ("O"), it becomes 3 and the result is 8.
    if (pendingTab)
        *pendingTab = row;
    SwitchMainRow(splitter, row, kLoginRow);
    return kLoginRow;
}

void ApplyMinTrackSize(MINMAXINFO* info)
{
    // A width of 800 becomes 884, 884 is set to itself, and 885 or more stays.
    if (info->ptMinTrackSize.x < kMinTrackWidth + 1)
        info->ptMinTrackSize.x = kMinTrackWidth;
    if (info->ptMinTrackSize.y < kMinTrackHeight + 1)
        info->ptMinTrackSize.y = kMinTrackHeight;
}
