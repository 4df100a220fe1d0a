#include "browser/LefTopTreeView.h"

#include <algorithm>

#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "browser/AlbumTabPane.h"
#include "browser/BrowserHost.h"
#include "browser/ListViewEx.h"
#include "browser/RightTopSortListView.h"
#include "browser/ShowImageFormView.h"
#include "ui/TabView1.h"

IMPLEMENT_DYNCREATE(CLefTopTreeView, CTreeCtrlEx)

BEGIN_MESSAGE_MAP(CLefTopTreeView, CTreeCtrlEx)
    ON_NOTIFY_REFLECT(NM_CLICK, &CLefTopTreeView::OnClick)
    ON_NOTIFY_REFLECT(TVN_SELCHANGEDA, &CLefTopTreeView::OnSelChanged)
    ON_WM_LBUTTONDOWN()
    VL_ON_WM(WM_LBUTTONDBLCLK, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &CLefTopTreeView::OnIgnoredButton)
    VL_ON_WM(WM_RBUTTONDOWN, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &CLefTopTreeView::OnIgnoredButton)
    VL_ON_WM(WM_RBUTTONDBLCLK, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), &CLefTopTreeView::OnIgnoredButton)
END_MESSAGE_MAP()

namespace {
CTabView1* PaneOrCurrent(CTabView1* pane)
{
    if (pane)
        return pane;
    CBrowserHost* host = GetBrowserHost();
    return host ? host->GetCurrentTabPane() : nullptr;
}

CRightTopSortListView* AlbumListOf(CTabView1* pane)
{
    return pane ? DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList()) : nullptr;
}

CListViewEx* ThumbnailsOf(CTabView1* pane)
{
    return pane ? DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView()) : nullptr;
}
}  // namespace

void CLefTopTreeView::OnInitialUpdate()
{
    CTreeCtrlEx::OnInitialUpdate();
    GetTreeCtrl().SetBkColor(RGB(0xE7, 0xE7, 0xE7));
}

CString CLefTopTreeView::TranslateBranchName(const char* name)
{
    CString text(name ? name : "");
    text.TrimRight();
    static const struct {
        const char* stored;
        const char* key;
    } names[] = {{"All types", "CATEGORY_ALLTYPES"},
                 {"All stars", "CATEGORY_ALLSTARS"},
                 {"All net-friends", "CATEGORY_NETFRIENDS"},
                 {"Time ordered", "CATEGORY_TIMEORDERED"}};
    for (const auto& entry : names)
        if (text == entry.stored)
            return LangString(entry.key);
    return text;
}

HTREEITEM CLefTopTreeView::FindChildByData(HTREEITEM parent, int32_t data) const
{
    CTreeCtrl& tree = GetTreeCtrl();
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child))
        if (static_cast<int32_t>(tree.GetItemData(child)) == data)
            return child;
    return nullptr;
}

void CLefTopTreeView::AddCategoryItems(const char* type, HTREEITEM branch, int32_t branchUID)
{
    CTreeCtrl& tree = GetTreeCtrl();
    CSQLiteCursor rows = CAlbumDB::QueryCategories(type, branchUID);
    for (; rows.NumFields() > 0 && !rows.AtEnd(); rows.MoveNext()) {
        HTREEITEM item = tree.InsertItem(rows.GetTextColumn(1), 2, 3, branch, TVI_LAST);
        tree.SetItemData(item, static_cast<DWORD_PTR>(rows.GetIntColumn(0)));
    }
}

void CLefTopTreeView::RefillTree(BOOL showContents, CTabView1* pane)
{
    pane = pane ? pane : TabPaneOf(this);
    if (!pane || !g_pAlbumDB)
        return;
    const CString type = pane->m_strType;
    CTreeCtrl& tree = GetTreeCtrl();
    m_branchItems[0] = m_branchItems[1] = nullptr;
    std::vector<std::pair<int32_t, CString>> branches;
    {
        CSQLiteCursor rows = CAlbumDB::QueryBranches(type);
        for (; rows.NumFields() > 0 && !rows.AtEnd(); rows.MoveNext())
            branches.emplace_back(rows.GetIntColumn(0), CString(rows.GetTextColumn(1)));
    }
    for (size_t i = 0; i < branches.size() && i < 2; ++i) {
        HTREEITEM item = tree.InsertItem(TranslateBranchName(branches[i].second), 0, 1, TVI_ROOT, TVI_LAST);
        m_branchItems[i] = item;
        tree.SetItemData(item, static_cast<DWORD_PTR>(branches[i].first));
        SetItemColor(item, RGB(0, 0, 0));
        SetItemBold(item, TRUE);
        AddCategoryItems(type, item, branches[i].first);
    }
    if (!m_branchItems[0])
        return;
    const int32_t remembered = g_pAlbumDB->GetRootBranchDUID(type);
    const bool first = remembered == static_cast<int32_t>(tree.GetItemData(m_branchItems[0])) || !m_branchItems[1];
    HTREEITEM branch = first ? m_branchItems[0] : m_branchItems[1];
    tree.Expand(branch, TVE_EXPAND);
    tree.SetItemImage(branch, 1, 1);
    const int32_t chosen = g_pAlbumDB->GetBranchDUID(type, static_cast<int32_t>(tree.GetItemData(branch)));
    HTREEITEM item = FindChildByData(branch, chosen);
    if (!item)
        item = tree.GetChildItem(branch);
    if (!item)
        return;
    tree.SelectItem(item);
    ShowCategoryAlbums(first ? FALSE : TRUE, type, static_cast<int32_t>(tree.GetItemData(item)), showContents, pane);
}

void CLefTopTreeView::ShowCategoryAlbums(BOOL yearMode, const char* type, int32_t categoryUID, BOOL showContents,
                                         CTabView1* pane)
{
    pane = PaneOrCurrent(pane);
    CRightTopSortListView* list = AlbumListOf(pane);
    if (!pane || !list || !g_pAlbumDB)
        return;
    const CString paneType = pane->m_strType;
    const CString kind(type);
    // The photo view shows nothing of the album left behind.
    if (showContents)
        if (CShowImageFormView* view = PhotoViewOf(pane))
            view->ClearShownItem(CShowImageFormView::Player::kClosed);
    list->DeleteAllItems();
    int32_t wanted = g_pAlbumDB->GetCategoryDUID(categoryUID);

    CSQLiteCursor rows;
    if (kind == "W")
        rows = CAlbumDB::QueryWAlbums(categoryUID);
    else if (kind == "L" || kind == "O")
        rows = yearMode ? CAlbumDB::QueryYearAlbums(paneType, categoryUID) : CAlbumDB::QueryGAlbums(paneType, categoryUID);
    else if (kind == "V")
        rows = CAlbumDB::QueryVAlbums(paneType, categoryUID);
    else
        rows = CAlbumDB::QueryGAlbums(paneType, categoryUID);

    struct Listed {
        int32_t uid;
        std::vector<CString> texts;
        bool active;
    };
    std::vector<Listed> listed;
    for (; rows.NumFields() > 0 && !rows.AtEnd(); rows.MoveNext()) {
        Listed row;
        row.uid = rows.GetIntColumn(0);
        row.active = false;
        auto text = [&rows](int column) { return CString(rows.GetTextColumn(column)); };
        if (kind == "W") {
            row.texts = {CString(), text(2), text(4), text(3), text(5)};
            row.active = text(6) == "Y";
        } else if (kind == "L") {
            row.texts = {text(2), text(4), text(3), text(6), text(7), text(5), CString()};
        } else if (kind == "O" || kind == "V") {
            row.texts = {text(2), text(4), text(3), text(8), text(9), text(5), CString()};
        } else {
            row.texts = {text(2), text(4), text(3), text(5)};
        }
        listed.push_back(std::move(row));
    }
    rows.Finalize();
    // The category's default album when it is one of the listed ones (an
    // album moved to another category or deleted leaves it naming an album
    // this list does not hold), else the first album listed.
    if (std::none_of(listed.begin(), listed.end(), [wanted](const Listed& row) { return row.uid == wanted; }))
        wanted = listed.empty() ? 0 : listed.front().uid;
    int32_t selected = 0;
    list->BeginFilling();
    for (Listed& row : listed) {
        if (kind == "L" || kind == "O" || kind == "V")
            row.texts.back() = g_pAlbumDB->GetKeywords(row.uid, CAlbumDB::AlbumLinkOwner(kind));
        const int index = list->AddItem(row.texts);
        if (index < 0)
            continue;
        list->SetItemKey(index, row.uid);
        CListCtrl& control = list->GetListCtrl();
        if (kind == "W" && row.active)
            control.SetItemState(index, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
        // The year view lists an album once per year category it matches:
        // one row is chosen.
        if (row.uid == wanted && selected == 0) {
            control.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            selected = row.uid;
            if (paneType == "L" || paneType == "V")
                g_nLastShownAlbum = row.uid;
        }
    }
    list->EndFilling();
    list->ShowSelectedRow();
    // A branch shows the pictures of the album it highlights, as a
    // category does: the list, the grid and the tool strip mean one album.
    list->SetShownAlbum(showContents ? selected : 0);
    list->SetCurrentAlbum(selected);
    if (!showContents)
        return;
    if (selected > 0) {
        list->ShowAlbumContents(selected, false, pane);
    } else if (CListViewEx* thumbnails = ThumbnailsOf(pane)) {
        thumbnails->StopLoader();
        thumbnails->GetListCtrl().DeleteAllItems();
        thumbnails->Invalidate();
    }
}

void CLefTopTreeView::SelectNode(HTREEITEM item, BOOL showContents)
{
    CTabView1* pane = TabPaneOf(this);
    if (!item || !pane || !g_pAlbumDB)
        return;
    const CString type = pane->m_strType;
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM parent = tree.GetParentItem(item);
    const int32_t uid = static_cast<int32_t>(tree.GetItemData(item));
    if (!parent) {
        g_pAlbumDB->SetDUID(g_pAlbumDB->GetBranchUID(-1, type), "Branch", uid);
        ShowCategoryAlbums(item == m_branchItems[1], type, 0, showContents, pane);
    } else {
        g_pAlbumDB->SetDUID(static_cast<int32_t>(tree.GetItemData(parent)), "Branch", uid);
        ShowCategoryAlbums(parent == m_branchItems[1], type, uid, showContents, pane);
    }
}

void CLefTopTreeView::DeleteCategory(HTREEITEM item)
{
    CTabView1* pane = TabPaneOf(this);
    CTreeCtrl& tree = GetTreeCtrl();
    if (!item || !pane || !g_pAlbumDB)
        return;
    HTREEITEM parent = tree.GetParentItem(item);
    // Branches and the year categories of the time branch stay.
    if (!parent || parent == m_branchItems[1] || tree.ItemHasChildren(item))
        return;
    const CString type = pane->m_strType;
    const int32_t category = static_cast<int32_t>(tree.GetItemData(item));
    CBrowserHost* host = GetBrowserHost();
    if (m_bConfirmDeletes) {
        CString text;
        text.Format(LangString(type == "V" ? "IDS_CONFIRM_DELETECATEGORY_V" : "IDS_CONFIRM_DELETECATEGORY"),
                    static_cast<const char*>(tree.GetItemText(item)));
        bool noMore = false;
        if (!host || !host->Confirm(text, &noMore))
            return;
        if (noMore)
            m_bConfirmDeletes = FALSE;
    }
    CRightTopSortListView* list = AlbumListOf(pane);
    // The albums go first, each on the service and then here with its
    // files, and the category last. The service deletes a category with
    // its albums, so a web category deleted there first would leave its
    // albums here with nothing on the service to delete them from. In this
    // order, whichever call fails, the library and the service hold the
    // same albums and the same category.
    const CString albums = g_pAlbumDB->GetCategoryAlbumUIDList(type, category);
    std::vector<int32_t> uids;
    for (int start = 0; start < albums.GetLength();) {
        int end = albums.Find(',', start + 1);
        if (end < 0)
            end = albums.GetLength();
        uids.push_back(std::atoi(albums.Mid(start + 1, end - start - 1)));
        start = end;
    }
    size_t deleted = 0;
    bool whole = true;
    for (auto uid = uids.rbegin(); uid != uids.rend() && whole; ++uid) {
        if (list && list->DeleteAlbum(type, *uid, false, false))
            ++deleted;
        else
            whole = false;
    }
    if (whole && type == "O") {
        const int32_t serviceId = g_pAlbumDB->GetVLUID(category, "Category");
        if (serviceId > 0 && (!host || !host->DeleteOnService("C", serviceId)))
            whole = false;
    }
    if (!whole && deleted == 0)
        return;
    // A category that stays keeps only the albums not reached: the lists
    // are filled anew either way, so none shows an album that is gone.
    if (whole)
        g_pAlbumDB->DeleteCategoryRow(category, type, true);
    if (CShowImageFormView* view = PhotoViewOf(pane))
        view->ClearShownItem(CShowImageFormView::Player::kClosed);
    tree.DeleteAllItems();
    if (list)
        list->DeleteAllItems();
    if (CListViewEx* thumbnails = ThumbnailsOf(pane)) {
        thumbnails->StopLoader();
        thumbnails->GetListCtrl().DeleteAllItems();
    }
    RefillTree(TRUE, pane);
}

void CLefTopTreeView::OnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    CTreeCtrl& tree = GetTreeCtrl();
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    HTREEITEM item = tree.HitTest(point);
    if (!item)
        return;
    if (item == tree.GetSelectedItem()) {
        ToggleItemAtCursor(pNMHDR, pResult);
        return;
    }
    SelectNode(item, TRUE);
    *pResult = 0;
}

void CLefTopTreeView::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // The arrow keys and typed letters move the highlight without a click:
    // the node they reach is shown as a click shows it, so that the tree,
    // the album list and the grid never name different categories. The
    // mouse's and the program's own selections are shown where they are
    // made.
    const NMTREEVIEWA* change = reinterpret_cast<const NMTREEVIEWA*>(pNMHDR);
    if (change->action == TVC_BYKEYBOARD && change->itemNew.hItem)
        SelectNode(change->itemNew.hItem, TRUE);
}

void CLefTopTreeView::OnLButtonDown(UINT nFlags, CPoint point)
{
    UINT flags = 0;
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM item = tree.HitTest(point, &flags);
    if (item && (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)) &&
        tree.GetParentItem(item) && point.x > 23 && point.x < 28) {
        DeleteCategory(item);
        // The press was the delete's: the refilled tree has another row
        // under the mouse (the next category, or the time branch), which
        // the control's own handling would choose and show in place of
        // the category the tree fell back to.
        return;
    }
    Default();
}
