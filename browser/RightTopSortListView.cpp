/*
 * Fills a tab's album list and carries out what is done to the albums in it. A mouse click, a
 * keyboard selection and a right press all end in ClickRow, which makes the row's album the
 * current one, stores it as its category's remembered album and has ShowAlbumContents refill the
 * pane's thumbnail list. The type letter set in SetupColumns picks the columns and goes along with
 * nearly every database call, so it must be set before rows are used. Deleting and copying change
 * the database and the stored files first and move the pane to the result afterwards.
 */
#include "browser/RightTopSortListView.h"

#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "library/LibraryTransaction.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "browser/AlbumTabPane.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserIds.h"
#include "browser/LefTopTreeView.h"
#include "browser/ListViewEx.h"
#include "browser/ShowImageFormView.h"
#include "ui/TabView1.h"

IMPLEMENT_DYNCREATE(CRightTopSortListView, CSortListViewEx)

namespace {
// The album upload's end and the web client's status notices.
const UINT g_nUploadFinished = ::RegisterWindowMessageA("VELLUMAR_8DAAC7279E464b17846460F68D5B4B25");
// The system gives the same message number to every caller that registers the same text, so a
// sender has to use this exact string to reach the handler.
const UINT g_nRequestStatus = ::RegisterWindowMessageA("VELLUMAR_91DEE28C96DB41e896E5D9D6D0388CF2");
}  // namespace

// The context menu and the tool strip send different ids for the same actions; both sets go
// through OnAlbumCommand to RunAlbumCommand, so an id added to the switch there needs an entry
// here too. Double clicks end in an empty handler, which keeps them from the control.
BEGIN_MESSAGE_MAP(CRightTopSortListView, CSortListViewEx)
    ON_NOTIFY_REFLECT(NM_CLICK, &CRightTopSortListView::OnClick)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CRightTopSortListView::OnItemChanged)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CRightTopSortListView::OnColumnClick)
    ON_WM_LBUTTONDOWN()
    VL_ON_WM(WM_LBUTTONDBLCLK, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &CRightTopSortListView::OnIgnoredButton)
    VL_ON_WM(WM_RBUTTONDBLCLK, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &CRightTopSortListView::OnIgnoredButton)
    ON_WM_DESTROY()
    ON_REGISTERED_MESSAGE(g_nUploadFinished, &CRightTopSortListView::OnUploadFinished)
    ON_REGISTERED_MESSAGE(g_nRequestStatus, &CRightTopSortListView::OnRequestStatus)
    ON_WM_RBUTTONDOWN()
    ON_COMMAND_EX(kCmdAlbumEdit, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdAlbumAdd, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdAlbumDelete, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdAlbumSortname, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdAlbumSortdate, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdAlbumSortsize, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdAlbumSortcustom, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdAlbumMovephotos, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdAlbumAddwallpaper, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdAlbumSlideshow, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdAlbumAddweb, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdEditalbumAdd, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdEditalbumEdit, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdEditalbumSortname, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdEditalbumSortdate, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdEditalbumSortsize, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdEditalbumSortcustom, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdEditalbumMovephotos, &CRightTopSortListView::OnAlbumCommand)
    ON_COMMAND_EX(kCmdEditalbumAddweb, &CRightTopSortListView::OnAlbumCommand)
END_MESSAGE_MAP()

namespace {
struct Column {
    const char* key;
    int width;
};
struct TabColumns {
    const char* type;
    std::vector<Column> columns;
};
// The order of the entries fixes the cell numbers used elsewhere. SetAlbumCount expects the
// picture count in cell 2, or in cell 3 on "W", where the tick column comes first and shifts the
// rest by one. Moving a column means changing that method as well.
const TabColumns kTabColumns[] = {
    {"W",
     {{"LISTVIEW_SELECTALL", 100}, {"LISTVIEW_ALBUM_NAME", 120}, {"LISTVIEW_CATEGORY", 120},
      {"LISTVIEW_PHOTO_NUMBER", 60}, {"LISTVIEW_LASTUPDATE_TIME", 120}}},
    {"L",
     {{"LISTVIEW_ALBUM_NAME", 120}, {"LISTVIEW_CATEGORY", 120}, {"LISTVIEW_PHOTO_NUMBER", 60},
      {"LISTVIEW_ALBUM_DATE", 80}, {"LISTVIEW_ADDRESS", 120}, {"LISTVIEW_LASTUPDATE_TIME", 100},
      {"LISTVIEW_KEYWORD", 120}}},
    {"O",
     {{"LISTVIEW_ALBUM_NAME", 120}, {"LISTVIEW_CATEGORY", 120}, {"LISTVIEW_PHOTO_NUMBER", 60},
      {"LISTVIEW_VIEW_NUMBER", 60}, {"LISTVIEW_DOWNLOAD_NUMBER", 80}, {"LISTVIEW_LASTUPDATE_TIME", 100},
      {"LISTVIEW_KEYWORD", 120}}},
    {"A",
     {{"LISTVIEW_ALBUM_NAME", 120}, {"LISTVIEW_CATEGORY", 120}, {"LISTVIEW_PHOTO_NUMBER", 60},
      {"LISTVIEW_LASTUPDATE_TIME", 100}}},
    {"C",
     {{"LISTVIEW_ALBUM_NAME", 120}, {"LISTVIEW_CATEGORY", 120}, {"LISTVIEW_PHOTO_NUMBER", 60},
      {"LISTVIEW_LASTUPDATE_TIME", 100}}},
    {"F",
     {{"LISTVIEW_ALBUM_NAME", 120}, {"LISTVIEW_PEOPLE_NAME", 120}, {"LISTVIEW_PHOTO_NUMBER", 60},
      {"LISTVIEW_LASTUPDATE_TIME", 100}}},
    {"V",
     {{"LISTVIEW_VIDEO_ALBUM_NAME", 120}, {"LISTVIEW_CATEGORY", 120}, {"LISTVIEW_VIDEO_NUMBER", 60},
      {"LISTVIEW_VIEW_NUMBER", 60}, {"LISTVIEW_DOWNLOAD_NUMBER", 80}, {"LISTVIEW_LASTUPDATE_TIME", 100},
      {"LISTVIEW_KEYWORD", 120}}},
};

// Gives the UID of the picture to preselect in the grid; video albums keep theirs in a table of
// their own, and the flag tells wallpaper albums from the rest.
int32_t CoverOf(const CString& type, int32_t album)
{
    if (type == "V")
        return g_pAlbumDB->GetDUID(album, "AlbumV");
    return g_pAlbumDB->GetAlbumDUID(album, type == "W");
}
}  // namespace

// Looks the letter up in kTabColumns and appends that tab's columns from left to right. A letter
// without an entry is still stored in m_strType, but the list gets no columns and no header.
// Existing columns are not removed, so a second call would add the set again.
void CRightTopSortListView::SetupColumns(const char* type)
{
    m_strType = type;
    CListCtrl& list = GetListCtrl();
    for (const TabColumns& tab : kTabColumns) {
        if (m_strType != tab.type)
            continue;
        int index = 0;
        for (const Column& column : tab.columns)
            list.InsertColumn(index++, LangString(column.key), LVCFMT_LEFT, column.width);
        // After the loop index equals the number of columns inserted, for example 5 on "W" and 7
        // on "L".
        SetColumnCount(index);
        SetupHeader(m_strType == "W");
        return;
    }
}

void CRightTopSortListView::OnInitialUpdate()
{
    CSortListViewEx::OnInitialUpdate();
    // One album at a time: the grid, the count cells and the tool strip
    // all act on the one row chosen.
    ModifyStyle(0, LVS_SINGLESEL);
}

// Matches rows by album UID and rewrites the one cell, so the list needs no refill and keeps its
// order and selection.
void CRightTopSortListView::SetAlbumCount(int32_t album, int count)
{
    CString text;
    text.Format("%d", count);
    // The year view may list the album more than once.
    for (int row = 0; row < GetListCtrl().GetItemCount(); ++row)
        if (GetItemKey(row) == album)
            SetRowText(row, m_strType == "W" ? 3 : 2, text);
}

// Tries the tree's selection first and the highlighted row second; 0 means that neither gave a
// category.
int32_t CRightTopSortListView::CategoryForNewAlbum()
{
    CTabView1* pane = TabPaneOrCurrent(this);
    CLefTopTreeView* tree = pane ? DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView()) : nullptr;
    if (tree) {
        // A category of the first branch (the year categories are not
        // the album's own).
        CTreeCtrl& control = tree->GetTreeCtrl();
        HTREEITEM node = control.GetSelectedItem();
        // A branch node has no parent and fails the first test, as does a category under another
        // branch; both fall through to the highlighted row.
        if (node && control.GetParentItem(node) && control.GetParentItem(node) == tree->GetBranchItem(0))
            return static_cast<int32_t>(control.GetItemData(node));
    }
    // The row is asked for its album's stored parent, which is right even where the tree shows
    // something other than a category.
    const int row = GetListCtrl().GetNextItem(-1, LVNI_SELECTED);
    if (row >= 0 && g_pAlbumDB)
        return CAlbumDB::GetAlbumParent(m_strType, GetItemKey(row));
    return 0;
}

// Clears the grid, then refills it from the album's photo or video query. An album without
// pictures leaves the grid empty.
void CRightTopSortListView::ShowAlbumContents(int32_t albumUID, bool dragMode, CTabView1* pane)
{
    pane = pane ? pane : TabPaneOrCurrent(this);
    CListViewEx* thumbnails = pane ? DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView()) : nullptr;
    if (!thumbnails || !g_pAlbumDB)
        return;
    // The letter comes from the pane and not from this list, because a caller may pass a pane
    // other than the one this list sits in.
    const CString type = pane->m_strType;
    const CString folder = StoreThumbFolder(g_pAlbumDB->GetDataFolder(), type, albumUID);
    // The loader is stopped before the items go, so that it does not work on rows that are being
    // removed.
    thumbnails->StopLoader();
    thumbnails->GetListCtrl().DeleteAllItems();
    thumbnails->Invalidate();
    thumbnails->SetThumbnailMode(true);
    thumbnails->SetDragMode(dragMode);
    if (CAlbumDB::GetAlbumViewPhotoCount(type, albumUID) <= 0)
        return;
    const int32_t cover = CoverOf(type, albumUID);
    if (type == "V") {
        CSQLiteCursor rows = CAlbumDB::QueryAlbumVideos(type, albumUID);
        thumbnails->FillFromVideoQuery(rows, folder, cover);
    } else {
        CSQLiteCursor rows = CAlbumDB::QueryAlbumPhotos(type, albumUID);
        thumbnails->FillFromQuery(rows, folder, cover);
    }
}

// Runs in a fixed order: collect what is needed afterwards, ask, delete on the service, delete
// locally, then repair the display. A refusal at any step returns FALSE before the steps after it.
BOOL CRightTopSortListView::DeleteAlbum(const char* typeLetter, int32_t albumUID, bool ask, bool refresh)
{
    if (!g_pAlbumDB || albumUID <= 0)
        return FALSE;
    const CString type(typeLetter);
    CBrowserHost* host = GetBrowserHost();
    // The neighbour, the category and the name are read now because they can't be looked up once
    // the album's row is gone.
    const int32_t adjacent = g_pAlbumDB->GetAdjacentAlbum(type, albumUID);
    int32_t category = CAlbumDB::GetAlbumParent(type, albumUID);
    const CString name =
        type == "V" ? g_pAlbumDB->GetVideoAlbumName(albumUID) : g_pAlbumDB->GetAlbumName(albumUID, type == "W");
    if (m_bAskBeforeDelete && ask) {
        CString text;
        text.Format(LangString(type == "V" ? "IDS_CONFIRM_DELETEALBUM_V" : "IDS_CONFIRM_DELETEALBUM"),
                    static_cast<const char*>(name));
        bool noMore = false;
        // Without a host nobody can be asked, and that counts as a refusal.
        if (!host || !host->Confirm(text, &noMore))
            return FALSE;
        // Taken over only after the user agreed to the delete. The flag belongs to this list
        // object, so the question returns with a new one.
        if (noMore)
            m_bAskBeforeDelete = false;
    }
    CWaitCursor wait;
    if (type == "O") {
        const int32_t serviceId = g_pAlbumDB->GetVLUID(albumUID, "AlbumG");
        // A service id of 0 or less means there is nothing to delete remotely and the local delete
        // goes ahead. Otherwise the service must agree first, so a refusal leaves the local album
        // in place.
        if (serviceId > 0 && (!host || !host->DeleteOnService("A", serviceId)))
            return FALSE;
    }
    // A clip of the album playing in the view holds its file.
    CTabView1* pane = TabPaneOrCurrent(this);
    CShowImageFormView* player = type == "V" ? PhotoViewOf(pane) : nullptr;
    if (player)
        player->ClosePlayer();
    if (!g_pAlbumDB->DeleteAlbum(albumUID, &category, type, true)) {
        // Held by another program: the album stays whole, and is said.
        CString text;
        text.Format(LangString("IDS_DELETEVIDEOALBUM_INUSE"), static_cast<const char*>(name));
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
        if (player)
            player->ShowSelectedClip();
        return FALSE;
    }
    if (g_nLastShownAlbum == albumUID)
        g_nLastShownAlbum = 0;
    // ClickRow skips an album it takes as already shown; a stale UID here would make it skip a
    // later album that got the same number.
    if (m_nShownAlbum == albumUID)
        m_nShownAlbum = 0;
    // The caller takes over the display from here: tree, list and grid still show the state before
    // the delete.
    if (!refresh)
        return TRUE;
    CListViewEx* thumbnails = pane ? DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView()) : nullptr;
    if (CShowImageFormView* view = PhotoViewOf(pane))
        view->ClearShownItem(CShowImageFormView::Player::kClosed);
    if (adjacent > 0 && pane && pane->GetTreeView()) {
        ReopenTreeOn(pane, type, category, adjacent);
        return TRUE;
    }
    // With no neighbour to open, the category must not go on remembering the deleted album as its
    // default.
    g_pAlbumDB->SetDUID(category, "Category", 0);
    // The delete may have taken the album's year category with it: the
    // tree shows what is left.
    if (pane && pane->GetTreeView()) {
        RefillTabTree(pane);
        return TRUE;
    }
    if (thumbnails) {
        thumbnails->StopLoader();
        thumbnails->GetListCtrl().DeleteAllItems();
    }
    DeleteAllItems();
    return TRUE;
}

// Finds or makes the category and album of the same names on "W", then copies row and file photo
// by photo inside one transaction. Files are outside the transaction's reach, so their paths are
// collected for removal on failure.
bool CRightTopSortListView::AddAlbumToWallpaper(const char* typeLetter, int32_t albumUID)
{
    if (!g_pAlbumDB || albumUID <= 0)
        return false;
    CWaitCursor wait;
    CAlbumDB& db = *g_pAlbumDB;
    const CString type(typeLetter);
    int32_t sourceCategory = 0, photos = 0;
    CString albumName;
    {
        // The inner block ends the cursor's life before the transaction below begins.
        CSQLiteCursor row = db.ExecuteQuery(SqlText("Select PUID,Name,Photos from AlbumG where UID=%d", albumUID));
        if (row.AtEnd())
            return false;
        sourceCategory = row.GetIntColumn(0);
        albumName = row.GetTextColumn(1);
        photos = row.GetIntColumn(2);
    }
    (void)photos;
    const CString categoryName = db.GetCategoryName(sourceCategory);
    const std::vector<int32_t> source = db.GetAlbumPhotoUIDs(albumUID, type);
    std::vector<CString> copied;
    int32_t category = 0, wallpaper = 0;
    try {
        CLibraryTransaction transaction(db);
        bool created = false;
        category = db.GetOrAddCategory(&created, "W", categoryName, 0, true, true);
        wallpaper = db.GetOrAddAlbum(&created, "W", albumName, category, 0, true);
        // New photos go behind the existing ones. With 4 photos present order starts at 5; two
        // copies raise it to 7, and order - 1 stores a count of 6. A skipped photo does not use up
        // a number.
        int32_t order = created ? 1 : db.GetAlbumPhotoCount(wallpaper, "W") + 1;
        for (size_t i = 0; i < source.size(); ++i) {
            const int32_t photo = source[i];
            // Photos already copied are passed over, so running the command again adds just what
            // is new in the source album.
            if (photo <= 0 || db.PhotoCopyExists(photo, "W", wallpaper))
                continue;
            const int32_t copy = db.InsertWallpaperCopy(photo, wallpaper, order);
            if (i == 0)
                db.UpdateNodeDUID(wallpaper, copy, 3, "W");
            const bool container = db.IsPhotoContainer(photo);
            CString error;
            if (!MoveLibraryPhotoFile(photo, db.GetDataFolder(), albumUID, type, "W", wallpaper, copy, true,
                                      container, &error))
                throw error;
            copied.push_back(StorePhotoFile(db.GetDataFolder(), "W", wallpaper, copy, !container));
            copied.push_back(StorePhotoThumb(db.GetDataFolder(), "W", wallpaper, copy));
            ++order;
        }
        db.ExecSQL(SqlText("Update AlbumW set Photos=%d Where UID=%d", order - 1, wallpaper));
        // Committing comes last, after every file is in place; an exception before this point
        // takes the rows back.
        transaction.Commit();
    } catch (...) {
        // The rows went back with the transaction; so do the files.
        for (const CString& file : copied)
            RemoveStoreFile(file);
        return false;
    }
    // The wallpaper tab opens on the copy, as after a single photo's.
    if (CBrowserHost* host = GetBrowserHost())
        host->ShowAlbumInTab("W", category, wallpaper);
    return true;
}

// Uses the selected row, not the position of the click. With nothing selected the row is -1, which
// ClickRow ignores.
void CRightTopSortListView::OnClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    ClickRow(GetListCtrl().GetNextItem(-1, LVNI_SELECTED));
}

void CRightTopSortListView::ClickRow(int row)
{
    if (row < 0 || !g_pAlbumDB)
        return;
    const int32_t album = GetItemKey(row);
    if (album <= 0)
        return;
    // The current album is set even if its pictures are already in the grid, since the menu
    // commands act on it and not on the shown one.
    m_nCurrentAlbum = album;
    m_nCurrentCategory = CAlbumDB::GetAlbumParent(m_strType, album);
    // One mouse click can arrive twice, first as a selection change and then as NM_CLICK. The
    // second call stops here instead of loading the grid again.
    if (album == m_nShownAlbum)
        return;
    m_nShownAlbum = album;
    CTabView1* pane = TabPaneOrCurrent(this);
    if (CShowImageFormView* view = PhotoViewOf(pane))
        view->ClearShownItem(CShowImageFormView::Player::kHidden);
    CLefTopTreeView* tree = pane ? DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView()) : nullptr;
    if (tree) {
        CTreeCtrl& control = tree->GetTreeCtrl();
        HTREEITEM node = control.GetSelectedItem();
        // A branch remembers a category, never an album: with a branch
        // chosen the album becomes the default of its own category.
        if (node && control.GetParentItem(node))
            g_pAlbumDB->SetDUID(static_cast<int32_t>(control.GetItemData(node)), "Category", album);
        else if (m_nCurrentCategory > 0)
            g_pAlbumDB->SetDUID(m_nCurrentCategory, "Category", album);
    }
    if (m_strType == "L")
        g_nLastShownAlbum = album;
    ShowAlbumContents(album, false, pane);
}

void CRightTopSortListView::SetActive(int row)
{
    const int32_t album = GetItemKey(row);
    // Only a real album: without a key the statement would reach every
    // wallpaper album of the category.
    if (album <= 0 || !g_pAlbumDB)
        return;
    // The state image number sits in bits 12 to 15, and the list's check boxes use 1 for empty and
    // 2 for ticked: 0x2000 >> 12 gives 2, so 'Y' is stored.
    const bool ticked = (GetListCtrl().GetItemState(row, LVIS_STATEIMAGEMASK) >> 12) == 2;
    g_pAlbumDB->ExecSQL(SqlText("Update AlbumW Set IsActive='%s' Where UID=%d", ticked ? "Y" : "N", album));
}

void CRightTopSortListView::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    CSortListViewEx::OnItemChanged(pNMHDR, pResult);
    // While rows are being filled or all ticked at once, the changes come from code; acting on
    // them would switch albums or write to the database for each row.
    if (m_bFilling)
        return;
    const NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    // A row chosen by the keyboard (or any way other than a click) shows
    // its album as a click does, so the grid never stays on the album
    // before.
    if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
        !(change->uOldState & LVIS_SELECTED) && change->iItem >= 0)
        ClickRow(change->iItem);
    if (!IsHeaderImageReady() || !IsCheckBoxMode())
        return;
    // The XOR keeps the bits that differ: going from 0x1000 to 0x2000 leaves 0x3000 and passes,
    // while a mere change of selection leaves 0 and returns.
    if (!(change->uChanged & LVIF_STATE) || !((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK))
        return;
    const DWORD at = ::GetMessagePos();
    LVHITTESTINFO hit = {};
    // The position is in screen coordinates and can be negative on a monitor left of or above the
    // primary one; the cast to short keeps the sign.
    hit.pt.x = static_cast<short>(LOWORD(at));
    hit.pt.y = static_cast<short>(HIWORD(at));
    ScreenToClient(&hit.pt);
    const int row = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    // The change is stored when the mouse message was on this row's own box, which leaves out
    // state changes that come from elsewhere.
    if (row == change->iItem && (hit.flags & LVHT_ONITEMSTATEICON))
        SetActive(row);
}

// The base class handles the header click with m_bFilling set, which mutes OnItemChanged. After a
// click on the tick column, each row's final state is then written once.
void CRightTopSortListView::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const bool tickAll = IsCheckBoxMode() && reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem == 0;
    m_bFilling = true;
    CSortListViewEx::OnColumnClick(pNMHDR, pResult);
    m_bFilling = false;
    if (!tickAll)
        return;
    for (int row = 0; row < GetListCtrl().GetItemCount(); ++row)
        SetActive(row);
}

void CRightTopSortListView::OnLButtonDown(UINT nFlags, CPoint point)
{
    LVHITTESTINFO hit = {};
    hit.pt = point;
    // Presses beside the cells do nothing (the control would clear the
    // selection and the tab would lose its album).
    if (SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0)
        return;
    // Passes the press on unchanged to the control, which moves the selection and sends the
    // notifications that OnItemChanged and OnClick answer.
    Default();
}
