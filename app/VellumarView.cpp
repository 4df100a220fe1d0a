#include "app/VellumarView.h"

#include <cstdlib>

#include "app/MainFrame.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "browser/AlbumTabPane.h"
#include "browser/BrowserHost.h"
#include "browser/ShowImageFormView.h"
#include "import/ImportPhotoShowImageFormView.h"
#include "import/ImportVideoShowVideoFormView.h"
#include "ui/TabView1.h"

IMPLEMENT_DYNCREATE(CVellumarView, CListViewEx)

namespace {
const UINT UWM_THUMBNAILS_LOADED = ::RegisterWindowMessageA("VELLUMAR_16238BA5E530483aB599AFB94BFD8FAD");
// The pop-ups of the translated menu: the photo's and the video's.
const int kImagePopup = 1;
const int kVideoPopup = 10;
}

BEGIN_MESSAGE_MAP(CVellumarView, CListViewEx)
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_SIZE()
    ON_REGISTERED_MESSAGE(UWM_THUMBNAILS_LOADED, &CVellumarView::OnThumbnailsLoaded)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CVellumarView::OnItemChanged)
    ON_NOTIFY_REFLECT(NM_DBLCLK, &CVellumarView::OnDblClk)
    ON_NOTIFY_REFLECT(NM_RETURN, &CVellumarView::OnReturn)
END_MESSAGE_MAP()

CString CVellumarView::TabType() const
{
    if (CTabView1* pane = TabPaneOf(this))
        if (!pane->m_strType.IsEmpty())
            return pane->m_strType;
    CMainFrame* frame = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
    CTabView1* current = frame ? frame->GetCurrentTabPane() : nullptr;
    return current ? current->m_strType : CString();
}

bool CVellumarView::IsImportMode() const
{
    CMainFrame* frame = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
    return frame && frame->IsImportMode();
}

bool CVellumarView::SetCurrentUid(int uid)
{
    const bool changed = uid != m_nCurrentUid;
    m_nCurrentUid = uid;
    return changed;
}

int CVellumarView::GetItemUid(int item) const
{
    const char* key = GetItemKey(item);
    if (!key)
        return 0;
    CString name(key);
    name.MakeLower();
    // Whatever the extension, the UID is the part before it.
    const int dot = name.Find('.');
    return std::atoi(dot >= 0 ? static_cast<const char*>(name.Left(dot)) : static_cast<const char*>(name));
}

void CVellumarView::SetAsAlbumCover(int uid)
{
    const CString type = TabType();
    if (uid <= 0 || !g_pAlbumDB || type.IsEmpty())
        return;
    const char* table = type == "V" ? "AlbumV" : type == "W" ? "AlbumW" : "AlbumG";
    const int32_t album = g_pAlbumDB->GetParentUID(uid, type == "V" ? "Video" : "Photo");
    if (album > 0)
        g_pAlbumDB->SetDUID(album, table, uid);
}

int CVellumarView::ShownItem()
{
    CListCtrl& list = GetListCtrl();
    if (list.GetItemCount() == 0)
        return -1;
    const int item = list.GetNextItem(-1, LVNI_SELECTED);
    return item >= 0 ? item : GetItemToSelect();
}

void CVellumarView::ShowSelectedPhoto()
{
    const int item = ShownItem();
    if (item < 0)
        return;
    SetCurrentUid(GetItemUid(item));
    const char* key = GetItemKey(item);
    CShowImageFormView* view = PhotoView();
    if (!view || !key)
        return;
    if (TabType() == "V")
        ShowVideo(key);
    else
        view->RefreshThumbnail(key, GetItemUid(item));
}

void CVellumarView::ShowVideo(const CString& fileName)
{
    CShowImageFormView* view = PhotoView();
    if (!view || !g_pAlbumDB || fileName.IsEmpty())
        return;
    const int uid = StoreFileUid(fileName);
    const int32_t album = g_pAlbumDB->GetParentUID(uid, "Video");
    CString path;
    path.Format("%s\\%s\\%d\\%s", static_cast<const char*>(g_pAlbumDB->GetDataFolder()),
                static_cast<const char*>(TabType()), album, static_cast<const char*>(fileName));
    // The clip already in the player is not started again by a second
    // notice of the same selection.
    if (view->GetPlayer().GetURL().CompareNoCase(path) == 0 &&
        view->GetPlayer().GetPlayState() != COcx1::kNoClip) {
        view->ShowVideoInfo(uid);
        return;
    }
    view->PlayVideo(path, uid);
}

CShowImageFormView* CVellumarView::PhotoView() const
{
    return PhotoViewOf(TabPaneOf(this));
}

void CVellumarView::ShowImportPhoto()
{
    const int item = ShownItem();
    if (item < 0)
        return;
    const char* name = GetItemKey(item);
    CTabView1* pane = TabPaneOf(this);
    if (!name || !pane)
        return;
    if (CImportPhotoShowImageFormView* preview = DYNAMIC_DOWNCAST(CImportPhotoShowImageFormView, pane->GetPhotoView()))
        preview->ShowImportedPhoto(name);
    // On the video import screen the chosen clip plays.
    if (CImportVideoShowVideoFormView* player = DYNAMIC_DOWNCAST(CImportVideoShowVideoFormView, pane->GetPhotoView()))
        player->PlayFile(name);
}

void CVellumarView::OnItemSelected(int item)
{
    Invalidate();
    if (IsImportMode()) {
        ShowImportPhoto();
        return;
    }
    if (item < 0)
        return;
    const int uid = GetItemUid(item);
    if (TabType() == "V") {
        SetCurrentUid(uid);
        if (const char* key = GetItemKey(item))
            ShowVideo(key);
        SetAsAlbumCover(uid);
        return;
    }
    if (SetCurrentUid(uid)) {
        ShowSelectedPhoto();
        SetAsAlbumCover(uid);
    }
}

void CVellumarView::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
        OnItemSelected(GetListCtrl().GetNextItem(-1, LVNI_SELECTED));
}

void CVellumarView::OnDblClk(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // Two quick clicks on a move view's tick box are two clicks on the box:
    // the second unticks what the first ticked, and no page opens.
    const CPoint point = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->ptAction;
    if (g_bShowCheckBoxes && TickBoxAt(point) >= 0) {
        ClickAt(point);
        return;
    }
    if (IsImportMode() || TabType() == "V" || GetListCtrl().GetNextItem(-1, LVNI_SELECTED) < 0)
        return;
    // The photo is in the preview before its page opens.
    ShowSelectedPhoto();
    if (CShowImageFormView* view = PhotoView())
        view->OnPhotoAction();
}

void CVellumarView::OnReturn(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (!IsImportMode() && TabType() != "V")
        ShowSelectedPhoto();
}

void CVellumarView::KeepShownItemSelected(int before)
{
    // The preview beside the list shows the selected item and its commands
    // act on the selected item: a click on the list's empty space (or a
    // control click on the item) that left none selected would leave the
    // preview describing an item no command reaches. The shown item stays
    // selected instead. The import screens and the move view keep the
    // list's own behaviour.
    CListCtrl& list = GetListCtrl();
    if (before < 0 || before >= list.GetItemCount() || list.GetNextItem(-1, LVNI_SELECTED) >= 0 || IsImportMode() ||
        !PhotoView())
        return;
    list.SetItemState(before, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CVellumarView::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A click on the clip already chosen changes no selection, so the list
    // tells nothing of it: a clip the player let go of plays again.
    CListCtrl& list = GetListCtrl();
    const int item = list.HitTest(point);
    const bool chosen = item >= 0 && (list.GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED);
    const int selected = list.GetNextItem(-1, LVNI_SELECTED);
    CListViewEx::OnLButtonDown(nFlags, point);
    KeepShownItemSelected(selected);
    if (!chosen || IsImportMode() || TabType() != "V" || !(list.GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED))
        return;
    if (CShowImageFormView* view = PhotoView())
        view->ShowSelectedClip();
}

void CVellumarView::OnRButtonDown(UINT nFlags, CPoint point)
{
    const int selected = GetListCtrl().GetNextItem(-1, LVNI_SELECTED);
    CListViewEx::OnRButtonDown(nFlags, point);
    KeepShownItemSelected(selected);
    if (IsImportMode()) {
        ShowImportPhoto();
        return;
    }
    Invalidate();
    const int item = GetListCtrl().HitTest(point);
    if (item < 0)
        return;
    CShowImageFormView* view = PhotoView();
    const bool video = TabType() == "V";
    const int uid = GetItemUid(item);
    if (SetCurrentUid(uid)) {
        SetAsAlbumCover(uid);
        const char* key = GetItemKey(item);
        if (view && key) {
            if (video)
                ShowVideo(key);
            else
                view->RefreshThumbnail(key, uid);
        }
    }
    // The item's menu is the preview's: its commands act on the item the
    // preview shows and go to the preview pane.
    CBrowserHost* host = GetBrowserHost();
    if (!view || !host)
        return;
    CPoint screen;
    ::GetCursorPos(&screen);
    const unsigned command = host->TrackMenuPopup(
        video ? kVideoPopup : kImagePopup,
        [view, video](CMenu* menu) { video ? view->EnableVideoMenuItems(menu) : view->EnableMenuItems(menu); },
        screen.x, screen.y);
    if (command && view->GetSafeHwnd())
        view->SendMessage(WM_COMMAND, command, 0);
}

LRESULT CVellumarView::OnThumbnailsLoaded(WPARAM, LPARAM)
{
    if (!AfxGetMainWnd() && !GetParent())
        return 0;
    if (!IsImportMode())
        ShowSelectedPhoto();
    else
        ShowImportPhoto();
    return 1;
}
