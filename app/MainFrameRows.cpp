#include "app/MainFrameRows.h"

#include <cstdint>
#include <cstring>

#include "app/AlbumDB.h"
#include "app/FileHelpers.h"
#include "app/LibraryReadTransaction.h"
#include "app/PaneViews.h"
#include "app/PhotoStore.h"
#include "app/VellumarView.h"
#include "browser/TopFrame.h"
#include "ui/TabView1.h"

namespace {
const char* const kTabTypes[] = {"W", "L", "O", "A", "C", "F", "V"};

struct MainRow {
    CRuntimeClass* viewClass;
    int height;
};
}  // namespace

const char* TabTypeOfRow(int row)
{
    return row >= kFirstTabRow && row <= kLastTabRow ? kTabTypes[row - kFirstTabRow] : "";
}

BOOL CreateMainRows(CTabView1& splitter, CWnd* parent, CCreateContext* pContext)
{
    if (!splitter.CreateStatic(parent, kMainRows, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return FALSE;
    const MainRow rows[kMainRows] = {
        {RUNTIME_CLASS(CTopFrame), 65},
        {RUNTIME_CLASS(CTabView1), 100},
        {RUNTIME_CLASS(CTabView1), 100},
        {RUNTIME_CLASS(CTabView1), 100},
        {RUNTIME_CLASS(CTabView1), 100},
        {RUNTIME_CLASS(CTabView1), 100},
        {RUNTIME_CLASS(CTabView1), 100},
        {RUNTIME_CLASS(CTabView1), 100},
        {RUNTIME_CLASS(CLoginVellumarFormView), 100},
        {RUNTIME_CLASS(CCustomerOrderPicTopFormView), 40},
        {RUNTIME_CLASS(CMoveAlbumFormView), 40},
        {RUNTIME_CLASS(CVellumarView), 100},
        {RUNTIME_CLASS(CAdvanceEditPhotoFormView), 100},
        {RUNTIME_CLASS(CTabView1), 100},
        {RUNTIME_CLASS(CTabView1), 100},
        {RUNTIME_CLASS(CAdvanceEidtVideoFormView), 100},
    };
    for (int row = 0; row < kMainRows; ++row)
        if (!splitter.CreateView(row, 0, rows[row].viewClass, CSize(100, rows[row].height), pContext))
            return FALSE;
    splitter.SetRowInfo(kOrderPagesRow, 20, 20);
    for (int row = kFirstTabRow; row <= kLastTabRow; ++row)
        if (CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, splitter.GetPane(row, 0)))
            pane->m_strType = TabTypeOfRow(row);
    for (int row = kMainRows - 1; row >= 2; --row)
        splitter.HideRow(row);
    g_pCurrentTabPane = splitter.GetRowPane(kFirstTabRow);
    return TRUE;
}

void SwitchMainRow(CTabView1& splitter, int from, int to)
{
    if (from == to)
        return;
    splitter.ShowRow(to);
    splitter.HideRow(from);
}

int ApplyLoginDetour(CTabView1& splitter, int row, bool loggedIn, int* pendingTab)
{
    const CString type = TabTypeOfRow(row);
    if (loggedIn || (type != "O" && type != "F"))
        return row;
    if (pendingTab)
        *pendingTab = row;
    SwitchMainRow(splitter, row, kLoginRow);
    return kLoginRow;
}

namespace {
// 1 shown, 0 hidden, -1 left as it is.
struct TabControls {
    const char* type;
    int8_t player;
    int8_t photo1094;
    int8_t photo1095;
    int8_t strip1119;
    int8_t strip1122;
    int8_t strip1123;
};
const TabControls kTabControls[] = {
    {"W", -1, 0, 0, -1, -1, 0},
    {"L", -1, 1, 0, -1, -1, 1},
    {"O", -1, 1, 1, 1, 1, 1},
    {"A", -1, 1, 1, -1, -1, 1},
    {"C", -1, 1, 1, -1, -1, 1},
    {"F", -1, 1, 1, 1, 1, 1},
    {"V", 0, 0, -1, 1, 0, 0},
};

void ShowControl(CWnd* view, int id, int8_t show)
{
    if (show < 0 || !view || !view->GetSafeHwnd())
        return;
    if (HWND control = ::GetDlgItem(view->m_hWnd, id))
        ::ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}
}  // namespace

void SetUpTabPaneControls(CTabView1* pane)
{
    if (!pane)
        return;
    for (const TabControls& tab : kTabControls) {
        if (pane->m_strType != tab.type)
            continue;
        CWnd* photo = pane->GetPhotoView();
        CWnd* strip = pane->GetToolStrip();
        ShowControl(photo, kPhotoViewPlayerId, tab.player);
        ShowControl(photo, kPhotoViewControl1094, tab.photo1094);
        ShowControl(photo, kPhotoViewControl1095, tab.photo1095);
        ShowControl(strip, kToolStripControl1119, tab.strip1119);
        ShowControl(strip, kToolStripControl1122, tab.strip1122);
        ShowControl(strip, kToolStripControl1123, tab.strip1123);
        return;
    }
}

bool InitTabPaneOnce(CTabView1* pane)
{
    if (!pane || pane->m_bShown)
        return false;
    CLibraryReadTransaction reads(g_pAlbumDB);
    if (CRightTopSortListView* list = DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList()))
        list->SetupColumns(pane->m_strType);
    if (CLefTopTreeView* tree = DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView()))
        tree->FillTree(pane->m_strType);
    pane->m_bShown = true;
    return true;
}

void LayoutTabPaneColumns(CTabView1* pane, int width)
{
    if (!pane || width <= 0 || !pane->GetTopSplitter().GetSafeHwnd())
        return;
    CSplitterWnd& top = pane->GetTopSplitter();
    top.SetColumnInfo(0, 130, 130);
    top.SetColumnInfo(1, width - 210, 0);
    top.SetColumnInfo(2, 80, 0);
    top.RecalcLayout();
    pane->RecalcLayout();
}

void ApplyMinTrackSize(MINMAXINFO* info)
{
    if (info->ptMinTrackSize.x < kMinTrackWidth + 1)
        info->ptMinTrackSize.x = kMinTrackWidth;
    if (info->ptMinTrackSize.y < kMinTrackHeight + 1)
        info->ptMinTrackSize.y = kMinTrackHeight;
}

namespace {
bool PrepareTarget(const char* root, const char* type2, int32_t album2, CString* error)
{
    if (!CreateDirectoryRecursive(StoreThumbFolder(root, type2, album2))) {
        if (error)
            error->Format("cannot create %s", (const char*)StoreThumbFolder(root, type2, album2));
        return false;
    }
    return true;
}
}  // namespace

bool MoveLibraryPhotoFile(int32_t photoId, const char* root, int32_t album, const char* type, const char* type2,
                          int32_t album2, int32_t photoId2, bool copy, bool isContainer, CString* error)
{
    if (!type2 || !*type2)
        type2 = type;
    const bool container = std::strcmp(type, "A") == 0 || std::strcmp(type, "C") == 0 ||
                           (std::strcmp(type, "W") == 0 && isContainer);
    if (!PrepareTarget(root, type2, album2, error))
        return false;
    return TransferStoreFiles(StorePhotoFile(root, type, album, photoId, !container),
                              StorePhotoThumb(root, type, album, photoId),
                              StorePhotoFile(root, type2, album2, photoId2, !container),
                              StorePhotoThumb(root, type2, album2, photoId2), copy, error);
}

bool MoveLibraryVideoFile(int32_t videoId, const char* root, int32_t album, const char* type, const char* type2,
                          int32_t album2, int32_t videoId2, bool copy, const char* exName, CString* error)
{
    if (!type2 || !*type2)
        type2 = type;
    if (!PrepareTarget(root, type2, album2, error))
        return false;
    return TransferStoreFiles(StoreVideoFile(root, type, album, videoId, exName),
                              StoreVideoThumb(root, type, album, videoId, exName),
                              StoreVideoFile(root, type2, album2, videoId2, exName),
                              StoreVideoThumb(root, type2, album2, videoId2, exName), copy, error);
}
