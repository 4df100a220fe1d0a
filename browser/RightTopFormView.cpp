/*
 * Runs a column of picture buttons that act on the album selected in the neighbouring list, and
 * drives the download synchronisation from start to end. The handlers ask the tab pane afresh for
 * its list, type and selected album, then pass the work to the list, the database or the browser
 * host. StartSync creates the shared progress window and hands the host this view's handle and the
 * window's labels; registered messages then bring status and end back here. OnSyncFinished undoes
 * what StartSync set up and also serves as its cleanup when the start fails.
 */
#include "browser/RightTopFormView.h"

#include "base/DesktopHelpers.h"
#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "library/SqlText.h"
#include "browser/AlbumTabPane.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserIds.h"
#include "browser/LefTopTreeView.h"
#include "browser/ListViewEx.h"
#include "browser/ProgressDlg.h"
#include "browser/RightTopSortListView.h"
#include "ui/PictureButton.h"
#include "ui/TabView1.h"

// Created in StartSync and deleted in OnSyncFinished. Code that uses it in between has to test for
// null.
CProgressDlg* g_pSyncProgress = nullptr;

namespace {
// The system hands out these ids at run time and gives the same id for the same string, so a
// sender has to register exactly these strings.
const UINT g_nSyncStatus = ::RegisterWindowMessageA("VELLUMAR_91DEE28C96DB41e896E5D9D6D0388CF2");
const UINT g_nSyncFinished = ::RegisterWindowMessageA("VELLUMAR_DAA6288CD39540faBEFDE222CB318E58");

// Both keys are looked up as language texts; the text found under bitmapKey in turn names the
// picture.
struct ButtonSpec {
    int id;
    const char* bitmapKey;
    const char* tipKey;
};
// The order matters twice: entry i belongs to m_buttons[i], and the column is laid out in this
// order from the top. Other methods address the buttons by number (0 menu, 1 synchronisation, 2
// web page, 4 wallpaper), so a new entry in the middle would shift them.
const ButtonSpec kButtons[5] = {
    {CRightTopFormView::IDC_ALBUMMENU, "BMP_ALBUM_USEFULL", "BMP_ALBUM_USEFULL_TIPS"},
    {CRightTopFormView::IDC_SYNCH, "BMP_DOWNLOAD_ALBUM", "BMP_DOWNLOAD_ALBUM_TIPS"},
    {CRightTopFormView::IDC_WEBPAGE, "BMP_SHARE_ALBUM", "BMP_SHARE_ALBUM_TIPS"},
    {CRightTopFormView::IDC_SLIDESHOW, "BMP_SLIDESHOW_ALBUM", "BMP_SLIDESHOW_ALBUM_TIPS"},
    {CRightTopFormView::IDC_WALLPAPER, "BMP_WALLPAPERSAVER_ALBUM", "BMP_WALLPAPERSAVER_ALBUM_TIPS"},
};

// The picture the language text of bitmapKey names, tipKey's text as the tip.
void SetupButton(CImageButton& button, const char* bitmapKey, const char* tipKey)
{
    SetupPictureButton(button, LangString(bitmapKey), LangString(tipKey), CRightTopFormView::kBackground);
}

// Positions of the album menu's items, and the items of its sort pop-up.
enum { kMenuNew = 0, kMenuEdit = 1, kMenuDelete = 2, kMenuSort = 4, kMenuMove = 5, kMenuWebAlbum = 6 };
const UINT kSortItems[] = {kCmdEditalbumSortname, kCmdEditalbumSortdate, kCmdEditalbumSortsize,
                           kCmdEditalbumSortcustom};
}  // namespace

IMPLEMENT_DYNCREATE(CRightTopFormView, CFormView)

BEGIN_MESSAGE_MAP(CRightTopFormView, CFormView)
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_BN_CLICKED(CRightTopFormView::IDC_ALBUMMENU, &CRightTopFormView::OnAlbumMenu)
    ON_BN_CLICKED(CRightTopFormView::IDC_SYNCH, &CRightTopFormView::OnSyncButton)
    ON_BN_CLICKED(CRightTopFormView::IDC_WEBPAGE, &CRightTopFormView::OnWebPage)
    ON_BN_CLICKED(CRightTopFormView::IDC_SLIDESHOW, &CRightTopFormView::OnSlideShow)
    ON_BN_CLICKED(CRightTopFormView::IDC_WALLPAPER, &CRightTopFormView::OnWallpaper)
    ON_COMMAND(CRightTopFormView::ID_DELETE, &CRightTopFormView::OnDeleteAlbum)
    ON_COMMAND(CRightTopFormView::ID_SORTNAME, &CRightTopFormView::OnSortByName)
    ON_COMMAND(CRightTopFormView::ID_SORTDATE, &CRightTopFormView::OnSortByDate)
    ON_COMMAND(CRightTopFormView::ID_SORTSIZE, &CRightTopFormView::OnSortBySize)
    ON_COMMAND(CRightTopFormView::ID_ADDWEB, &CRightTopFormView::OnAddWebAlbum)
    ON_COMMAND_EX(kCmdEditalbumAdd, &CRightTopFormView::OnListCommand)
    ON_COMMAND_EX(kCmdEditalbumEdit, &CRightTopFormView::OnListCommand)
    ON_COMMAND_EX(kCmdEditalbumMovephotos, &CRightTopFormView::OnListCommand)
    ON_COMMAND_EX(kCmdEditalbumSortcustom, &CRightTopFormView::OnListCommand)
    ON_REGISTERED_MESSAGE(g_nSyncStatus, &CRightTopFormView::OnSyncStatus)
    ON_REGISTERED_MESSAGE(g_nSyncFinished, &CRightTopFormView::OnSyncFinished)
END_MESSAGE_MAP()

CRightTopFormView::CRightTopFormView() : CFormView(CRightTopFormView::IDD) {}

CRightTopFormView::~CRightTopFormView() = default;

void CRightTopFormView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    // A button object can be bound to its control only once, while the pictures and tips below are
    // set again on each initial update.
    if (!m_bButtonsBound) {
        for (int i = 0; i < 5; ++i)
            m_buttons[i].SubclassDlgItem(kButtons[i].id, this);
        m_bButtonsBound = true;
    }
    for (int i = 0; i < 5; ++i)
        SetupButton(m_buttons[i], kButtons[i].bitmapKey, kButtons[i].tipKey);
    // The strip starts with just the menu and slide show buttons; ShowAllButtons brings the others
    // back.
    m_buttons[1].ShowWindow(SW_HIDE);
    m_buttons[2].ShowWindow(SW_HIDE);
    m_buttons[4].ShowWindow(SW_HIDE);
    RecalcLayout();
}

void CRightTopFormView::SetAlbumMenuPicture(const char* bitmapKey, const char* tipKey)
{
    if (!m_bButtonsBound || !m_buttons[0].GetSafeHwnd())
        return;
    // RecalcLayout gives all buttons the size of the first one, so a new picture here can change
    // the whole column.
    SetupButton(m_buttons[0], bitmapKey, tipKey);
    RecalcLayout();
    m_buttons[0].Invalidate();
}

void CRightTopFormView::ShowAllButtons()
{
    for (CImageButton& button : m_buttons)
        if (button.GetSafeHwnd())
            button.ShowWindow(SW_SHOW);
    RecalcLayout();
}

void CRightTopFormView::HideOnlineButtons()
{
    // The wallpaper button is left as it is, so after ShowAllButtons it stays in view.
    if (m_buttons[1].GetSafeHwnd())
        m_buttons[1].ShowWindow(SW_HIDE);
    if (m_buttons[2].GetSafeHwnd())
        m_buttons[2].ShowWindow(SW_HIDE);
    RecalcLayout();
}

void CRightTopFormView::OnSize(UINT nType, int cx, int cy)
{
    // The strip never scrolls: the form's own sizing would bring its scroll
    // bars back as soon as they were hidden (and size the view again).
    CWnd::OnSize(nType, cx, cy);
    ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
    RecalcLayout();
}

void CRightTopFormView::RecalcLayout()
{
    // Size messages come before OnInitialUpdate has bound the buttons; until then there is nothing
    // to place.
    if (!m_bButtonsBound || !m_buttons[0].GetSafeHwnd())
        return;
    CRect client, first;
    GetClientRect(&client);
    m_buttons[0].GetWindowRect(&first);
    // The first button sets the size for the column. In a strip 40 wide with a first button of 30
    // x 24, left is 5 and the tops are 3, 30 and 57. A hidden button takes no slot, so with only
    // buttons 0 and 3 shown the second one sits at 30.
    const int left = (client.Width() - first.Width()) / 2;
    int top = 3;
    for (CImageButton& button : m_buttons) {
        // The style, not the visibility: the strip itself may be hidden.
        if (!(button.GetStyle() & WS_VISIBLE))
            continue;
        button.SetWindowPos(nullptr, left, top, first.Width(), first.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        top += first.Height() + 3;
    }
    // Moved buttons paint anew rather than keep the pixels they carried.
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

BOOL CRightTopFormView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, kBackground);
    // TRUE says the background is done, so no default erase follows. The buttons are set up with
    // the same colour and blend into the strip.
    return TRUE;
}

CRightTopSortListView* CRightTopFormView::AlbumList() const
{
    // Null when there is no pane or its list is of another class, so callers test the result
    // before using it.
    CTabView1* pane = TabPaneOrCurrent(this);
    return pane ? DYNAMIC_DOWNCAST(CRightTopSortListView, pane->GetAlbumList()) : nullptr;
}

CString CRightTopFormView::TabType() const
{
    CTabView1* pane = TabPaneOrCurrent(this);
    // Without a pane the type is empty and matches none of the letters the callers compare with.
    return pane ? pane->m_strType : CString();
}

int32_t CRightTopFormView::SelectedAlbum() const
{
    CRightTopSortListView* list = AlbumList();
    if (!list)
        return 0;
    // Starting at -1 includes row 0 in the search; a negative result means that no row is
    // selected.
    const int row = list->GetListCtrl().GetNextItem(-1, LVNI_SELECTED);
    return row < 0 ? 0 : list->GetItemKey(row);
}

void CRightTopFormView::OnAlbumMenu()
{
    CBrowserHost* host = GetBrowserHost();
    CRightTopSortListView* list = AlbumList();
    const CString type = TabType();
    // A missing host leaves the menu null too, so the test below also covers the later use of
    // host.
    CMenu* menu = host ? host->GetAlbumMenu(type == "V") : nullptr;
    if (!menu || !list || !g_pAlbumDB)
        return;
    const int32_t album = SelectedAlbum();
    // Only fills a gap: an album the list already holds as current is not replaced just by opening
    // the menu.
    if (list->GetCurrentAlbum() <= 0 && album > 0)
        list->SetCurrentAlbum(album);
    // The menu is shared and keeps its states: everything is offered
    // again, then taken away by the album and the tab.
    const UINT count = menu->GetMenuItemCount();
    for (UINT i = 0; i < count; ++i)
        menu->EnableMenuItem(i, MF_BYPOSITION | MF_ENABLED);
    // The sort items sit in a pop-up of this menu. The loop by position reaches only the top
    // level, whereas a command id is also found inside pop-ups.
    for (UINT id : kSortItems)
        menu->EnableMenuItem(id, MF_BYCOMMAND | MF_ENABLED);
    auto disable = [menu](int position) { menu->EnableMenuItem(position, MF_BYPOSITION | MF_GRAYED); };
    auto disableSorting = [menu, &disable] {
        for (UINT id : kSortItems)
            menu->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
        disable(kMenuSort);
    };
    // An album without photos has nothing to sort or move; a web album can
    // still be made of it.
    if (CAlbumDB::GetAlbumViewPhotoCount(type, album) <= 0) {
        disableSorting();
        disable(kMenuMove);
    }
    // Tabs "W" and "V" have album tables of their own; the other types share AlbumG and are told
    // apart by its Type column. %q escapes quotes in the type so that it cannot break the
    // statement.
    const CString albums = type == "W"   ? CString("Select count(*) From AlbumW")
                           : type == "V" ? CString("Select count(*) From AlbumV")
                                         : SqlText("Select count(*) From AlbumG Where Type='%q'", (const char*)type);
    // Moving photos needs a second album as the target, so with a count of 1 there is nowhere to
    // move them.
    if (g_pAlbumDB->QueryInt(albums) <= 1)
        disable(kMenuMove);
    // These branches take away what the tab does not offer, on top of what the photo and album
    // counts have already greyed. A type not named here keeps the state it has so far.
    if (type == "W") {
        disable(kMenuMove);
        disable(kMenuWebAlbum);
    } else if (type == "O") {
        disable(kMenuWebAlbum);
    } else if (type == "A" || type == "C" || type == "F") {
        disable(kMenuNew);
        disable(kMenuMove);
        disable(kMenuEdit);
        disable(kMenuWebAlbum);
    } else if (type == "L") {
        // Here the login decides, and the item is set either way.
        menu->EnableMenuItem(kMenuWebAlbum, MF_BYPOSITION | (host->IsLoggedIn() ? MF_ENABLED : MF_GRAYED));
    } else if (type == "V") {
        disableSorting();
        disable(kMenuMove);
        disable(kMenuWebAlbum);
    }
    // With no album selected there is nothing to edit or delete; a new album can still be offered.
    if (album <= 0) {
        disable(kMenuEdit);
        disable(kMenuDelete);
    }
    CRect at;
    m_buttons[0].GetWindowRect(&at);
    // Opens just under the button. This view is the menu's owner, so the chosen command arrives at
    // the message map above.
    menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.left, at.bottom, this);
}

void CRightTopFormView::OnDeleteAlbum()
{
    if (CRightTopSortListView* list = AlbumList())
        list->DeleteAlbum(TabType(), SelectedAlbum(), true, true);
}

void CRightTopFormView::SortAlbum(int32_t mode)
{
    CRightTopSortListView* list = AlbumList();
    const int32_t album = SelectedAlbum();
    if (!list || album <= 0 || !g_pAlbumDB)
        return;
    // The new order goes into the database first, and the list is then filled again to show it.
    // The modes are 1 for name, 2 for date and 3 for size, as the three handlers below pass them.
    g_pAlbumDB->SortAlbumPhotos(album, mode, TabType());
    list->ShowAlbumContents(album, false, TabPaneOrCurrent(this));
}

void CRightTopFormView::OnSortByName() { SortAlbum(1); }
void CRightTopFormView::OnSortByDate() { SortAlbum(2); }
void CRightTopFormView::OnSortBySize() { SortAlbum(3); }

void CRightTopFormView::OnAddWebAlbum()
{
    CRightTopSortListView* list = AlbumList();
    const int32_t album = SelectedAlbum();
    if (!list || album <= 0)
        return;
    // StartAlbumUpload takes no album, so the selected one has to be made the list's current album
    // first.
    list->SetCurrentAlbum(album);
    list->StartAlbumUpload();
}

// The menu's album dialog, move and order commands are the album list's
// own, on the album the strip acts on.
BOOL CRightTopFormView::OnListCommand(UINT id)
{
    CRightTopSortListView* list = AlbumList();
    // TRUE even without a list: the command counts as handled and is not passed on to another
    // target.
    if (!list)
        return TRUE;
    const int32_t album = SelectedAlbum();
    // With nothing selected the command still runs, as adding an album needs no selection; the
    // list's current album then stays as it was.
    if (album > 0)
        list->SetCurrentAlbum(album);
    list->RunAlbumCommand(id);
    return TRUE;
}

void CRightTopFormView::OnSyncButton() { StartSync(); }

void CRightTopFormView::OnWebPage()
{
    CBrowserHost* host = GetBrowserHost();
    const int32_t album = SelectedAlbum();
    if (host && album > 0 && g_pAlbumDB)
        host->OpenAlbumWebPage(TabType(), "AlbumG", g_pAlbumDB->GetVLUID(album, "AlbumG"));
}

void CRightTopFormView::OnSlideShow()
{
    CBrowserHost* host = GetBrowserHost();
    const int32_t album = SelectedAlbum();
    // An empty album starts nothing and shows no message.
    if (host && album > 0 && CAlbumDB::GetAlbumViewPhotoCount(TabType(), album) > 0)
        host->StartAlbumSlideShow(TabType(), album);
}

void CRightTopFormView::OnWallpaper()
{
    CRightTopSortListView* list = AlbumList();
    const int32_t album = SelectedAlbum();
    // The call stands last in the condition, so the warning appears only when adding was tried and
    // failed, not when no album is selected.
    if (list && album > 0 && !list->AddAlbumToWallpaper(TabType(), album))
        AfxMessageBox(LangString("IDS_SYNCH_SYSTEMERROR1"), MB_OK | MB_ICONWARNING);
}

bool CRightTopFormView::StartSync()
{
    CBrowserHost* host = GetBrowserHost();
    if (!host)
        return false;
    // Both refusals come before anything is created or set, so a second press leaves the running
    // work untouched.
    if (host->IsWebSynchRunning()) {
        AfxMessageBox(LangString("IDS_SYNCH_CONFLICT"), MB_OK | MB_ICONWARNING);
        return false;
    }
    const int kind = host->GetSynchKind();
    if (kind == 1 || kind == 4) {
        AfxMessageBox(LangString("IDS_SYNCH_DOWNLOADING"), MB_OK | MB_ICONWARNING);
        return false;
    }
    const CString type = TabType();
    CTabView1* pane = host->GetCurrentTabPane();
    if (!g_pSyncProgress) {
        // The download layout with both detail lines and no Stop button.
        g_pSyncProgress = new CProgressDlg(FALSE, FALSE);
        if (!g_pSyncProgress->Create(pane)) {
            delete g_pSyncProgress;
            g_pSyncProgress = nullptr;
            AfxMessageBox(LangString("IDS_SYNCH_SYSTEMERROR1"), MB_OK | MB_ICONWARNING);
            return false;
        }
        // Has to be set before the window is placed, because the size change made there is what
        // arranges the labels.
        g_pSyncProgress->m_bLayoutReady = TRUE;
        host->SetSynchRunning(g_pSyncProgress);
        PlaceSyncProgressWindow();
        // Remembered because the user may change tabs meanwhile; the end handler refreshes this
        // pane, not the current one. The pane object has to live as long as this pointer is set.
        m_pSyncPane = pane;
    }
    // Set before the start, so the kind is already in place when the host begins. Type "F" runs as
    // kind 3 and other types as kind 2; OnSyncFinished puts it back to 0.
    host->SetSynchKind(type == "F" ? 3 : 2);
    if (!host->StartWebSynch(type, m_hWnd, g_pSyncProgress->m_detail1.GetSafeHwnd(),
                             g_pSyncProgress->m_detail2.GetSafeHwnd(), g_pSyncProgress->m_status.GetSafeHwnd())) {
        // Nothing runs: no end message will come to take the window down.
        OnSyncFinished(0, 0);
        return false;
    }
    return true;
}

void CRightTopFormView::PlaceSyncProgressWindow()
{
    CBrowserHost* host = GetBrowserHost();
    CTabView1* pane = host ? host->GetCurrentTabPane() : nullptr;
    if (!g_pSyncProgress || !g_pSyncProgress->GetSafeHwnd() || !pane || !pane->GetSafeHwnd())
        return;
    CRect rect;
    pane->GetWindowRect(&rect);
    // The window was created hidden, and this call shows it. It is a pop-up, so the pane's screen
    // rectangle fits unconverted, and the null handle means the top of the window order, which
    // puts it above the pane without activating it.
    g_pSyncProgress->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                                  SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

LRESULT CRightTopFormView::OnSyncStatus(WPARAM, LPARAM)
{
    CBrowserHost* host = GetBrowserHost();
    // The item in hand (the album, or the picture the client fetches, as the
    // line above shows it) ahead of its transfer's share.
    if (g_pSyncProgress && g_pSyncProgress->GetSafeHwnd() && host)
        g_pSyncProgress->m_status.SetText(g_pSyncProgress->m_detail2.GetText() + host->GetTransferText());
    return 1;
}

LRESULT CRightTopFormView::OnSyncFinished(WPARAM, LPARAM)
{
    CBrowserHost* host = GetBrowserHost();
    // The host lets go of the window before it is deleted, so it is not left holding a dead
    // pointer.
    if (host)
        host->SetSynchRunning(nullptr);
    if (g_pSyncProgress) {
        // Stops size messages during the teardown from arranging the controls.
        g_pSyncProgress->m_bLayoutReady = FALSE;
        delete g_pSyncProgress;
        g_pSyncProgress = nullptr;
    }
    // Taken into a local and cleared at once, so GetSyncPane already answers null while the tree
    // is being refilled.
    CTabView1* pane = m_pSyncPane;
    m_pSyncPane = nullptr;
    if (pane && pane->GetSafeHwnd() && g_pAlbumDB) {
        const CString type = pane->m_strType;
        // The database is updated before the tree is rebuilt, so the refill reads the new state.
        g_pAlbumDB->SetDUID(g_pAlbumDB->GetBranchUID(-1, type), "Branch", g_pAlbumDB->GetBranchUID(0, type));
        if (CLefTopTreeView* tree = DYNAMIC_DOWNCAST(CLefTopTreeView, pane->GetTreeView())) {
            // Emptied first, so the refill starts from a bare tree rather than adding to the old
            // items.
            tree->GetTreeCtrl().DeleteAllItems();
            tree->RefillTree(TRUE, pane);
        }
    }
    // Last of all, so the refresh above still runs with the synchronisation's kind set.
    if (host)
        host->SetSynchKind(0);
    return 1;
}
