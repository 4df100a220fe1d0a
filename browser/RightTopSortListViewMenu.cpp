// The album list's context menu and the album commands it gives: edit, add
// and delete an album, sort its pictures, set their order by hand, move
// them to another album, and copy the album to the wallpaper set.
#include "browser/RightTopSortListView.h"

#include "base/LangText.h"
#include "base/XmlHelpers.h"
#include "library/AlbumDB.h"
#include "library/AlbumDBXml.h"
#include "browser/AlbumTabPane.h"
#include "browser/AlbumDlg.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserIds.h"
#include "browser/ListViewEx.h"
#include "browser/PhotoMove.h"
#include "framework/MessageBox.h"
#include "ui/TabView1.h"

namespace {
// The "Album" pop-up of the shared context menu.
const int kAlbumMenuPosition = 7;
// Positions in that pop-up of the items enabled by the album and the tab.
enum { kEditPos = 0, kAddPos = 1, kSortPos = 4, kMovePos = 5, kWallpaperPos = 7, kSlideShowPos = 8, kWebPos = 9 };
const UINT kSortIds[] = {kCmdAlbumSortname, kCmdAlbumSortdate, kCmdAlbumSortsize, kCmdAlbumSortcustom};

void Enable(CMenu* menu, UINT position, bool on)
{
    ::EnableMenuItem(menu->GetSafeHmenu(), position, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}
}  // namespace

void CRightTopSortListView::SetCurrentAlbum(int32_t album)
{
    m_nCurrentAlbum = album;
    m_nCurrentCategory = album > 0 ? CAlbumDB::GetAlbumParent(m_strType, album) : 0;
}

void CRightTopSortListView::OnRButtonDown(UINT nFlags, CPoint point)
{
    (void)nFlags;
    // The menu acts on the album it opens beside: a press on a row first
    // does what a click on it does (the row chosen, its pictures shown), so
    // that the menu, the grid and the tool strip all mean that album. The
    // control never sees the press, so a wallpaper album's box keeps its
    // tick.
    LVHITTESTINFO hit = {};
    hit.pt = point;
    const int row = static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (row >= 0) {
        CListCtrl& list = GetListCtrl();
        list.SetItemState(-1, 0, LVIS_SELECTED);
        list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.EnsureVisible(row, FALSE);
        ClickRow(row);
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    ShowAlbumMenu(screen);
}

void CRightTopSortListView::ShowAlbumMenu(CPoint screen)
{
    CListCtrl& list = GetListCtrl();
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    CBrowserHost* host = GetBrowserHost();
    if (row < 0 || !host || !g_pAlbumDB)
        return;
    SetCurrentAlbum(GetItemKey(row));
    CMenu* menu = host->GetContextMenu(kAlbumMenuPosition, m_strType == "V");
    if (!menu)
        return;
    const UINT count = static_cast<UINT>(::GetMenuItemCount(menu->GetSafeHmenu()));
    for (UINT i = 0; i < count; ++i)
        Enable(menu, i, true);
    for (UINT id : kSortIds)
        ::EnableMenuItem(menu->GetSafeHmenu(), id, MF_BYCOMMAND | MF_ENABLED);
    const bool empty = CAlbumDB::GetAlbumViewPhotoCount(m_strType, m_nCurrentAlbum) <= 0;
    const CString& t = m_strType;
    const bool others = t == "A" || t == "C" || t == "F";
    if (empty || t == "V") {
        for (UINT id : kSortIds)
            ::EnableMenuItem(menu->GetSafeHmenu(), id, MF_BYCOMMAND | MF_GRAYED);
        Enable(menu, kSortPos, false);
    }
    if (empty || CAlbumDB::GetAlbumCount(t) <= 1 || others || t == "V")
        Enable(menu, kMovePos, false);
    if (empty || t == "V")
        Enable(menu, kSlideShowPos, false);
    if (t == "W" || t == "V")
        Enable(menu, kWallpaperPos, false);
    // Only a local album goes to the web, and only with a login.
    if (t != "L" || !host->IsLoggedIn())
        Enable(menu, kWebPos, false);
    if (others) {
        Enable(menu, kEditPos, false);
        Enable(menu, kAddPos, false);
    }
    const UINT command = static_cast<UINT>(::TrackPopupMenu(menu->GetSafeHmenu(),
                                                            TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                                            screen.x, screen.y, 0, m_hWnd, nullptr));
    if (command)
        RunAlbumCommand(command);
}

bool CRightTopSortListView::AddOrEditAlbum(bool edit)
{
    if (!g_pAlbumDB)
        return false;
    if (edit && m_nCurrentAlbum <= 0) {
        const int row = GetListCtrl().GetNextItem(-1, LVNI_SELECTED);
        if (row < 0)
            return false;
        SetCurrentAlbum(GetItemKey(row));
    }
    int32_t album = 0, category = 0;
    try {
        if (!RunAlbumDialog(GetParentFrame(), m_strType, edit ? m_nCurrentAlbum : 0,
                            edit ? m_nCurrentCategory : CategoryForNewAlbum(), &album, &category))
            return false;
        ReopenTreeOn(TabPaneOrCurrent(this), m_strType, category, album);
    } catch (...) {
        AfxMessageBox(DescribeCurrentLibraryFailure(*g_pAlbumDB), MB_OK | MB_ICONWARNING);
        return false;
    }
    m_nCurrentAlbum = album;
    m_nCurrentCategory = category;
    return true;
}

// The show asks the main window for the album through the same "Menu"
// request as the pages' menus: no photo named, so it starts at the album's
// cover, and the adjacent album is the one the page offers next.
void CRightTopSortListView::StartSlideShow()
{
    CBrowserHost* host = GetBrowserHost();
    if (!host || !g_pAlbumDB || m_nCurrentAlbum <= 0)
        return;
    CAlbumDB& db = *g_pAlbumDB;
    const int32_t category = CAlbumDB::GetAlbumParent(m_strType, m_nCurrentAlbum);
    const int32_t branch = db.GetParentUID(category, "Category");
    const int32_t next = db.GetAdjacentAlbum(m_strType, m_nCurrentAlbum);
    XmlElementPtr request = CreateXmlElement(&db, "Menu");
    SetXMLAttribute(request.Get(), "Name", "Album");
    SetXMLAttribute(request.Get(), "PUID", "");
    SetXMLAttributeInt(request.Get(), "AUID", m_nCurrentAlbum);
    SetXMLAttributeInt(request.Get(), "CUID", category);
    SetXMLAttributeInt(request.Get(), "BUID", branch);
    SetXMLAttributeInt(request.Get(), "NUID", next);
    SetXMLAttribute(request.Get(), "Type", m_strType);
    host->ShowPageRequest("Menu", request.Get());
}

void CRightTopSortListView::RunAlbumCommand(UINT id)
{
    if (!g_pAlbumDB)
        return;
    // The tool strip's menu acts on the selected row as well.
    if (m_nCurrentAlbum <= 0) {
        const int row = GetListCtrl().GetNextItem(-1, LVNI_SELECTED);
        if (row >= 0)
            SetCurrentAlbum(GetItemKey(row));
    }
    const int32_t album = m_nCurrentAlbum;
    CBrowserHost* host = GetBrowserHost();
    try {
        switch (id) {
        case kCmdAlbumEdit:
        case kCmdEditalbumEdit:
            AddOrEditAlbum(true);
            break;
        case kCmdAlbumAdd:
        case kCmdEditalbumAdd:
            AddOrEditAlbum(false);
            break;
        case kCmdAlbumDelete:
            DeleteAlbum(m_strType, album, true, true);
            break;
        case kCmdAlbumSortname:
        case kCmdAlbumSortdate:
        case kCmdAlbumSortsize:
        case kCmdEditalbumSortname:
        case kCmdEditalbumSortdate:
        case kCmdEditalbumSortsize: {
            const int key = id == kCmdAlbumSortname || id == kCmdEditalbumSortname   ? 1
                            : id == kCmdAlbumSortdate || id == kCmdEditalbumSortdate ? 2
                                                                                      : 3;
            if (album > 0 && g_pAlbumDB->SortAlbumPhotos(album, key, m_strType))
                ShowAlbumContents(album, false);
            break;
        }
        case kCmdAlbumSortcustom:
        case kCmdEditalbumSortcustom:
            if (album > 0 && host)
                host->EnterOrderMode(m_strType, album);
            break;
        case kCmdAlbumMovephotos:
        case kCmdEditalbumMovephotos:
            if (album > 0 && host) {
                g_bShowCheckBoxes = true;
                if (!host->EnterMoveMode(m_strType, album))
                    g_bShowCheckBoxes = false;
            }
            break;
        case kCmdAlbumAddwallpaper:
            if (album > 0)
                AddAlbumToWallpaper(m_strType, album);
            break;
        case kCmdAlbumSlideshow:
            if (album > 0)
                StartSlideShow();
            break;
        case kCmdAlbumAddweb:
        case kCmdEditalbumAddweb:
            if (album > 0)
                StartAlbumUpload();
            break;
        default:
            break;
        }
    } catch (...) {
        AfxMessageBox(DescribeCurrentLibraryFailure(*g_pAlbumDB), MB_OK | MB_ICONWARNING);
    }
}
