/*
 * Shows the selected photo or clip of an album tab next to its properties, with the tool buttons,
 * captions and layout that suit the tab's type letter. The selection is not kept here:
 * GetSelectedItem reads it from the thumbnail list, whose item keys are file names that carry the
 * uid, and RefreshThumbnail for a photo or PlayVideo for a clip takes it from there.
 * OnInitialUpdate binds the controls and then allows layout; until it has run, the methods guarded
 * by its two flags return without effect. A change of tab goes through UpdateToolButtons, which
 * ends in RecalcLayout, and that measures the controls shown at that moment and then renews the
 * zoom figure.
 */
#include "browser/ShowImageFormView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "library/LibraryFailure.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "sqlite/SQLiteCursor.h"
#include "browser/AlbumTabPane.h"
#include "browser/BrowserHost.h"
#include "browser/ListViewEx.h"
#include "crypt/ContainerFile.h"
#include "image/PixMemFile.h"
#include "image/codecs/PixImageJPG.h"
#include "resources/resource.h"
#include "ui/HandCursor.h"
#include "ui/PictureButton.h"
#include "ui/TabView1.h"

IMPLEMENT_DYNCREATE(CShowImageFormView, CFormView)

namespace {

// The labels, tool buttons, picture box and erased background share this colour, so the controls
// show no edges against the view.
const COLORREF kFace = RGB(231, 231, 231);
const int kMinColumnWidth = 230;
// The translated menu's pop-ups of a photo and of a video.
const int kImagePopup = 1;
const int kVideoPopup = 10;

// The tool strip's buttons, left to right: id, icon, tooltip key.
struct ToolButton {
    UINT id;
    int icon;
    const char* tip;
};
// The position in this table is also the index into m_toolButtons and into the shown array of
// UpdateToolButtons. A button that is moved or added here has to be moved or added there too, or a
// tab shows the wrong tools.
const ToolButton kToolButtons[8] = {
    {IDC_PHOTO_EDITINFO, IDI_PHOTO_EDIT, "IDC_BASICINFO_EDIT"},
    {IDC_PHOTO_DELETE, IDI_PHOTO_DELETE, "IDC_DEL_PHOTO"},
    {IDC_PHOTO_TURNLEFT, IDI_PHOTO_TURNLEFT, "IDC_LEFT_ROUND"},
    {IDC_PHOTO_TURNRIGHT, IDI_PHOTO_TURNRIGHT, "IDC_RIGHT_ROUND"},
    {IDC_PHOTO_MIRROR, IDI_PHOTO_MIRROR, "IDC_HOR_CHANGE"},
    {IDC_PHOTO_FLIP, IDI_PHOTO_FLIP, "IDC_VER_CHANGE"},
    {IDC_PHOTO_BIGPHOTO, IDI_PHOTO_FULLSCREEN, "IDC_SHOW_BIGPHOTO"},
    {IDC_PHOTO_FULLEDIT, IDI_PHOTO_FULLEDIT, "IDC_FULL_EDIT"},
};

// Caption keys of the ten property rows.
const char* const kCaptionKeys[CShowImageFormView::kPropertyRows] = {
    "IDD_PHOTO_SIZE",  "IDD_SHINK_SIZE",    "IDD_PHOTO_NAME",  "IDD_AUTHONAME",     "IDD_DETAIL",
    "IDD_PHOTO_TIME",  "IDD_PHOTO_ADDRESS", "IDD_PHOTO_HUMAN", "IDD_PHOTO_KEYWORD", "IDD_PHOTO_POINT",
};
// These values index kCaptionKeys, m_captions and m_values alike. kRowScale has two uses: the zoom
// of a photo and the file size of a clip. Rows from kFirstPhotoOnlyRow up are shown on the L and O
// tabs and hidden on the others.
enum { kRowPixels, kRowScale, kRowTitle, kRowAuthor, kRowDetail, kFirstPhotoOnlyRow = 5 };

// Which tool buttons a tab shows: edit, delete, the four turns, full
// screen, full edit.
struct TabTools {
    // One letter for each tab type that shares the row: "LO" serves both L and O. The letters are
    // compared with the first character of the type.
    const char* types;
    bool edit, del, turns, bigPhoto, fullEdit;
};
// The first row that holds the tab's letter is taken. A type found in no row leaves the buttons as
// the last tab set them.
const TabTools kTabTools[] = {
    {"LO", true, true, true, true, true},
    {"WAC", true, true, false, true, false},
    {"F", false, true, false, true, false},
    {"V", true, true, false, false, true},
};

bool IsPhotoDetailTab(const CString& type) { return type == "L" || type == "O"; }

// The item's name as its row holds it now, for the caption under its
// thumbnail; empty (the caption stays as it is) when the library cannot
// say, which the reload of the item's properties tells the user.
CString StoredItemName(bool video, int uid)
{
    if (!g_pAlbumDB)
        return CString();
    try {
        return video ? g_pAlbumDB->GetVideoName(uid) : g_pAlbumDB->GetPhotoName(uid);
    } catch (const CSQLiteException&) {
        return CString();
    }
}

}  // namespace

// What the web client sends the window that follows a transfer.
static const UINT UWM_REQUEST_STATUS = ::RegisterWindowMessageA("VELLUMAR_91DEE28C96DB41e896E5D9D6D0388CF2");
// ShowSelectedClipSoon's message to the view itself.
static const UINT UWM_SHOW_SELECTED_CLIP = WM_APP + 0x131;

// A tool button and the menu entries for the same action have ids of their own but share one
// handler. The context menu relies on this: OnRButtonDown sends the chosen id back to the view as
// WM_COMMAND, and it is routed here like a button press.
BEGIN_MESSAGE_MAP(CShowImageFormView, CFormView)
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_RBUTTONDOWN()
    ON_COMMAND(IDC_PHOTO_EDITINFO, &CShowImageFormView::OnEditCommand)
    ON_COMMAND(ID_PHOTO_EDIT, &CShowImageFormView::OnEditCommand)
    ON_COMMAND(ID_VIDEO_PROPERTIES, &CShowImageFormView::OnEditCommand)
    ON_COMMAND(IDC_PHOTO_DELETE, &CShowImageFormView::OnDeleteCommand)
    ON_COMMAND(ID_PHOTO_DELETE, &CShowImageFormView::OnDeleteCommand)
    ON_COMMAND(ID_VIDEO_DELETE, &CShowImageFormView::OnDeleteCommand)
    ON_COMMAND(IDC_PHOTO_TURNLEFT, &CShowImageFormView::OnRotateLeft)
    ON_COMMAND(IDC_PHOTO_TURNRIGHT, &CShowImageFormView::OnRotateRight)
    ON_COMMAND(IDC_PHOTO_MIRROR, &CShowImageFormView::OnMirror)
    ON_COMMAND(IDC_PHOTO_FLIP, &CShowImageFormView::OnFlip)
    ON_COMMAND(IDC_PHOTO_BIGPHOTO, &CShowImageFormView::OnPhotoActionCommand)
    ON_COMMAND(ID_PHOTO_FULLSCREEN, &CShowImageFormView::OnFullScreen)
    ON_COMMAND(IDC_PHOTO_FULLEDIT, &CShowImageFormView::OnFullEditCommand)
    ON_COMMAND(ID_PHOTO_FULLEDIT, &CShowImageFormView::OnFullEditCommand)
    ON_COMMAND(ID_VIDEO_FULLEDIT, &CShowImageFormView::OnFullEditCommand)
    ON_COMMAND(IDC_PHOTO_SETWALLPAPER, &CShowImageFormView::OnSetDesktopCommand)
    ON_COMMAND(ID_PHOTO_SETDESKTOP, &CShowImageFormView::OnSetDesktopCommand)
    ON_COMMAND(IDC_PHOTO_ADDWALLPAPER, &CShowImageFormView::OnAddWallpaperScreenSaver)
    ON_COMMAND(ID_PHOTO_ADDWALLPAPER, &CShowImageFormView::OnAddWallpaperScreenSaver)
    ON_COMMAND(IDC_PHOTO_ONLINE, &CShowImageFormView::OnOnlineOptions)
    ON_COMMAND(ID_PHOTO_ADDWEBALBUM, &CShowImageFormView::OnAddWebAlbum)
    ON_COMMAND(ID_VIDEO_ADDWEB, &CShowImageFormView::OnAddWebVideo)
    ON_COMMAND(ID_PHOTO_ORDERPRINT, &CShowImageFormView::OnOrderPrint)
    ON_COMMAND(ID_ONLINE_PRINT, &CShowImageFormView::OnOrderPrint)
    ON_COMMAND(ID_PHOTO_ORDERGIFT, &CShowImageFormView::OnOrderGift)
    ON_COMMAND(ID_ONLINE_GIFT, &CShowImageFormView::OnOrderGift)
    ON_COMMAND(ID_PHOTO_SENDECARD, &CShowImageFormView::OnSendECard)
    ON_COMMAND(ID_ONLINE_ECARD, &CShowImageFormView::OnSendECard)
    ON_COMMAND(ID_PHOTO_BROWSEONLINE, &CShowImageFormView::OnBrowseOnline)
    ON_COMMAND(ID_ONLINE_BROWSE, &CShowImageFormView::OnBrowseOnline)
    ON_COMMAND(ID_VIDEO_BROWSEONLINE, &CShowImageFormView::OnVideoBrowseOnline)
    ON_COMMAND(ID_VIDEO_COMPRESS, &CShowImageFormView::OnCompressVideo)
    ON_REGISTERED_MESSAGE(UWM_REQUEST_STATUS, &CShowImageFormView::OnRequestStatus)
    ON_COMMAND(IDC_PHOTO_PREVIOUS, &CShowImageFormView::OnPrevious)
    ON_COMMAND(IDC_PHOTO_NEXT, &CShowImageFormView::OnNext)
    ON_CONTROL(COcx1::kClipWanted, kPlayerId, &CShowImageFormView::OnPlayerClipWanted)
    ON_MESSAGE(UWM_SHOW_SELECTED_CLIP, &CShowImageFormView::OnShowSelectedClip)
END_MESSAGE_MAP()

CShowImageFormView::CShowImageFormView() : CFormView(IDD_SHOWIMAGE_FORM) {}

CShowImageFormView::~CShowImageFormView() = default;

void CShowImageFormView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    for (int i = 0; i < 8; ++i)
        DDX_Control(pDX, kToolButtons[i].id, m_toolButtons[i]);
    DDX_Control(pDX, IDC_PHOTO_TOOLFRAME, m_toolFrame);
    DDX_Control(pDX, IDC_PHOTO_PICTURE, m_pictureBox);
    DDX_Control(pDX, IDC_PHOTO_FRAME, m_previewFrame);
    DDX_Control(pDX, IDC_PHOTO_SETWALLPAPER, m_btnSetWallpaper);
    DDX_Control(pDX, IDC_PHOTO_ADDWALLPAPER, m_btnAddWallpaper);
    DDX_Control(pDX, IDC_PHOTO_ONLINE, m_btnOnline);
    DDX_Control(pDX, IDC_PHOTO_PREVIOUS, m_btnPrevious);
    DDX_Control(pDX, IDC_PHOTO_NEXT, m_btnNext);
    // The ids are reckoned from the first of each kind, so the ten caption ids must follow one
    // another without a gap in the resources, and so must the ten value ids.
    for (int i = 0; i < kPropertyRows; ++i) {
        DDX_Control(pDX, IDC_PHOTO_CAPTION1 + i, m_captions[i]);
        DDX_Control(pDX, IDC_PHOTO_VALUE1 + i, m_values[i]);
    }
}

void CShowImageFormView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    // The base call above binds the controls through DoDataExchange. The set-up below is done
    // once: a second initial update would create the player again and add the fonts and tooltips
    // anew.
    if (m_bControlsBound)
        return;
    m_bControlsBound = true;
    m_dialogFont.Apply(AfxGetInstanceHandle(), this, IDD_SHOWIMAGE_FORM, 96.0);
    for (int i = 0; i < kPropertyRows; ++i) {
        m_captions[i].SetText(LangString(kCaptionKeys[i]));
        m_captions[i].SetTextFont("Arial", 14, 700);
        m_captions[i].SetBkColor(kFace);
        m_values[i].SetText("");
        m_values[i].SetBkColor(kFace);
    }
    // The captions share one width, wide enough for the longest of them in
    // the language shown.
    int captionWidth = 0;
    // The larger of a caption's present width and the width its text needs counts, so the captions
    // can grow but not shrink. With windows 90 wide and a longest text that needs 130, all ten
    // become 130 wide and the values beside them line up.
    for (CLabelCtrl& caption : m_captions) {
        CRect r;
        caption.GetWindowRect(&r);
        captionWidth = (std::max)({captionWidth, static_cast<int>(r.Width()), static_cast<int>(caption.GetFitWidth())});
    }
    for (CLabelCtrl& caption : m_captions) {
        CRect r;
        caption.GetWindowRect(&r);
        caption.SetWindowPos(nullptr, 0, 0, captionWidth, r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (int i = 0; i < 8; ++i) {
        CImageButton& button = m_toolButtons[i];
        // Without the icon the button says what it does.
        if (button.SetIcon(kToolButtons[i].icon) != CImageButton::BTNST_OK)
            button.SetWindowText(LangString(kToolButtons[i].tip));
        button.SetColor(CImageButton::BTNST_COLOR_BK_OUT, kFace);
        button.SetColor(CImageButton::BTNST_COLOR_BK_IN, kFace);
        button.SetDrawBorder(FALSE);
        button.SetTooltipText(LangString(kToolButtons[i].tip));
        button.SetBtnCursor(kHandCursorId);
    }
    SetupPictureButton(m_btnPrevious, LangString("IMPORT_PHOTO_PREVIOUSE"), LangString("IMPORT_PHOTO_PREVIOUSE_TIPS"), kFace);
    SetupPictureButton(m_btnNext, LangString("IMPORT_PHOTO_NEXT"), LangString("IMPORT_PHOTO_NEXT_TIPS"), kFace);
    SetupPictureButton(m_btnSetWallpaper, LangString("BMP_ADD_WALLPAPER"), LangString("BMP_ADD_WALLPAPER_TIPS"), kFace);
    SetupPictureButton(m_btnAddWallpaper, LangString("BMP_ADD_SCREEN_SAVER"), LangString("BMP_ADD_SCREEN_SAVER_TIPS"), kFace);
    SetupPictureButton(m_btnOnline, LangString("BMP_ONLINE_OPTION"), LangString("BMP_ONLINE_OPTION_TIPS"), kFace);
    m_pictureBox.m_crBackground = kFace;
    for (int i = kFirstPhotoOnlyRow; i < kPropertyRows; ++i) {
        m_captions[i].ShowWindow(SW_HIDE);
        m_values[i].ShowWindow(SW_HIDE);
    }
    // The player stays out of sight until the video tab shows it.
    if (m_player.Create(CRect(0, 0, 10, 10), this, kPlayerId)) {
        m_player.SetUiMode("invisible");
        m_player.ShowWindow(SW_HIDE);
    }
    m_btnAddWallpaper.ShowWindow(SW_HIDE);
    m_btnOnline.ShowWindow(SW_HIDE);
    for (UINT id : {IDC_PHOTO_TURNLEFT, IDC_PHOTO_TURNRIGHT, IDC_PHOTO_MIRROR, IDC_PHOTO_FLIP, IDC_PHOTO_FULLEDIT})
        if (CWnd* button = GetDlgItem(id))
            button->ShowWindow(SW_HIDE);
    // m_bLayoutReady is still false here, so the layout this call ends with returns at once. The
    // first real layout is the one below, after the buttons, captions and player have been shown
    // or hidden for the tab.
    UpdateToolButtons();
    m_bLayoutReady = true;
    RecalcLayout();
}

BOOL CShowImageFormView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    CBrush brush(kFace);
    CBrush* old = pDC->SelectObject(&brush);
    pDC->PatBlt(client.left, client.top, client.Width(), client.Height(), PATCOPY);
    // The old brush goes back before the local one is destroyed: a GDI object must not be deleted
    // while a device context still has it selected.
    pDC->SelectObject(old);
    // TRUE tells Windows that the background is done, so it is not erased a second time in another
    // colour.
    return TRUE;
}

void CShowImageFormView::OnSize(UINT nType, int cx, int cy)
{
    // The view lays its controls out to fit and never scrolls (the layout
    // hides the bars): the form's own sizing would show its scroll bars
    // again, sizing the view anew, a dozen layouts for one resize.
    CView::OnSize(nType, cx, cy);
    RecalcLayout();
}

CString CShowImageFormView::GetTabType() const
{
    // The view's own pane decides. The host's current pane stands in when the view has no pane yet
    // or its pane has no type. With neither, the type is empty, which the callers take as a tab
    // that is neither video nor photo detail.
    CTabView1* pane = TabPaneOf(this);
    if (!pane || pane->m_strType.IsEmpty()) {
        CBrowserHost* host = GetBrowserHost();
        pane = host ? host->GetCurrentTabPane() : nullptr;
    }
    return pane ? pane->m_strType : CString();
}

CListViewEx* CShowImageFormView::GetThumbnailList() const
{
    // Unlike GetTabType this has no fallback to the current pane: a list of another tab would
    // yield a selection that is not this view's. Null is a normal result, and callers check for
    // it.
    CTabView1* pane = TabPaneOf(this);
    return pane ? DYNAMIC_DOWNCAST(CListViewEx, pane->GetListView()) : nullptr;
}

// --- layout ----------------------------------------------------------------

void CShowImageFormView::UpdateToolButtons()
{
    if (!m_bControlsBound)
        return;
    const CString type = GetTabType();
    for (const TabTools& tools : kTabTools) {
        // The empty type has to be ruled out before the search. Its first character would be the
        // terminating zero, which strchr finds at the end of every string, so the first row would
        // match.
        if (type.IsEmpty() || !std::strchr(tools.types, type[0]))
            continue;
        // One flag for turns drives four buttons. The order is that of kToolButtons: the W tab,
        // for example, shows positions 0, 1 and 6, which are edit, delete and full screen.
        const bool shown[8] = {tools.edit,  tools.del,  tools.turns,    tools.turns,
                               tools.turns, tools.turns, tools.bigPhoto, tools.fullEdit};
        for (int i = 0; i < 8; ++i)
            m_toolButtons[i].ShowWindow(shown[i] ? SW_SHOW : SW_HIDE);
        break;
    }
    if (m_player.GetSafeHwnd()) {
        // On the video tab the player takes the preview's place, with its
        // full set of controls.
        if (type == "V") {
            m_pictureBox.ShowWindow(SW_HIDE);
            m_player.SetUiMode("full");
            m_player.ShowWindow(SW_SHOW);
        } else {
            // Closing comes before hiding, so the clip stops and its file is let go when the video
            // tab is left. The picture box is not shown again here; ShowPreviewImage does that
            // once a photo has been decoded.
            m_player.Close();
            m_player.SetUiMode("invisible");
            m_player.ShowWindow(SW_HIDE);
        }
    }
    if (type == "V")
        SetVideoPropertyCaptions();
    else if (IsPhotoDetailTab(type))
        ShowPropertyLabels();
    else
        HidePropertyLabels();
    // Layout comes last because the buttons and rows just shown or hidden decide the width of the
    // tool strip and the places of the property rows.
    RecalcLayout();
}

void CShowImageFormView::HidePropertyLabels()
{
    // The bound flag is part of the loop condition, so before the controls exist the body does not
    // run at all.
    for (int i = kFirstPhotoOnlyRow; i < kPropertyRows && m_bControlsBound; ++i) {
        m_captions[i].ShowWindow(SW_HIDE);
        m_values[i].ShowWindow(SW_HIDE);
    }
}

void CShowImageFormView::ShowPropertyLabels()
{
    if (!m_bControlsBound)
        return;
    // The video tab writes its own caption over this row, so the photo caption is put back along
    // with the rows.
    m_captions[kRowScale].SetText(LangString("IDD_SHINK_SIZE"));
    for (int i = kFirstPhotoOnlyRow; i < kPropertyRows; ++i) {
        m_captions[i].ShowWindow(SW_SHOW);
        m_values[i].ShowWindow(SW_SHOW);
    }
}

void CShowImageFormView::SetVideoPropertyCaptions()
{
    if (!m_bControlsBound)
        return;
    // For a clip this row holds the file size that ShowVideoInfo writes. UpdateZoom leaves the row
    // alone on this tab, so a zoom figure does not overwrite the size.
    m_captions[kRowScale].SetText(LangString("IDD_VIDEO_SIZE"));
    HidePropertyLabels();
}

namespace {
// Shown by the view's own choice. The style, not the visibility: the view
// is laid out while its tab pane is hidden too.
bool IsShownControl(const CWnd& control)
{
    return control.GetSafeHwnd() && (control.GetStyle() & WS_VISIBLE);
}
}  // namespace

int CShowImageFormView::ToolButtonsWidth()
{
    int total = 0, count = 0;
    for (CImageButton& button : m_toolButtons)
        if (IsShownControl(button)) {
            CRect r;
            button.GetWindowRect(&r);
            total += r.Width();
            ++count;
        }
    // Two pixels lie between neighbours, none at the ends. Three shown buttons of 24 give 72 + 4 =
    // 76; with none shown the count less one would be -1, and the lower bound keeps the result at
    // 0.
    return total + 2 * (std::max)(count - 1, 0);
}

void CShowImageFormView::PlaceToolButtons(const CRect& strip)
{
    // The row is centred as a whole: in a strip from 0 to 200, buttons 76 wide in total start at
    // 62. The step of 2 between buttons below must stay equal to the gap that ToolButtonsWidth
    // counts, or the row drifts off centre.
    int x = strip.left + (strip.Width() - ToolButtonsWidth()) / 2;
    for (CImageButton& button : m_toolButtons) {
        if (!IsShownControl(button))
            continue;
        CRect r;
        button.GetWindowRect(&r);
        button.MoveWindow(x, strip.top + (strip.Height() - r.Height()) / 2, r.Width(), r.Height());
        x += r.Width() + 2;
    }
}

void CShowImageFormView::RecalcLayout()
{
    if (!m_bLayoutReady || !m_bControlsBound || !GetSafeHwnd())
        return;
    ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
    CRect client;
    GetClientRect(&client);
    // GetWindowRect gives screen coordinates. In this method such rectangles serve for their
    // widths and heights alone; the places are worked out from the client area.
    CRect wallpaper, addSet, online;
    m_btnSetWallpaper.GetWindowRect(&wallpaper);
    m_btnAddWallpaper.GetWindowRect(&addSet);
    m_btnOnline.GetWindowRect(&online);
    // The right-hand column: the wallpaper buttons on top, the property
    // panel under them.
    // The column is at least wide enough for a caption and a short value.
    const int columnWidth = (std::max)(2 * wallpaper.Width() + 2, kMinColumnWidth);
    // The column does not start left of the middle, so a narrow window keeps half its width for
    // the preview. With wallpaper buttons 100 wide the column needs max(202, 230) = 230: a client
    // width of 800 puts it at 570, while a width of 400 puts it at 200 instead of 170.
    const int column = (std::max)(static_cast<int>(client.right) - columnWidth, static_cast<int>(client.right) / 2);
    m_btnSetWallpaper.MoveWindow(column, 4, wallpaper.Width(), wallpaper.Height());
    m_btnAddWallpaper.MoveWindow(column + wallpaper.Width() + 2, 4, addSet.Width(), addSet.Height());
    m_btnOnline.MoveWindow(column, 4 + wallpaper.Height() + 2, online.Width(), online.Height());
    int y = 2 * addSet.Height() + 5;
    for (int i = 0; i < kPropertyRows; ++i) {
        // A hidden row takes no height, so the rows after it close up. The caption alone is asked,
        // which holds as long as a caption and its value are shown and hidden together.
        if (!IsShownControl(m_captions[i]))
            continue;
        CRect caption;
        m_captions[i].GetWindowRect(&caption);
        const int height = caption.Height();
        m_captions[i].MoveWindow(column, y, caption.Width(), height);
        // A caption may be wider than the column in a narrow window; the value then gets width 0
        // rather than a negative one.
        m_values[i].MoveWindow(column + caption.Width(), y, (std::max)(static_cast<int>(client.right) - column - caption.Width(), 0),
                               height);
        y += height + 2;
    }
    // The preview on the left: the tool strip over it, previous and next
    // on either side of the strip.
    CRect strip, previous, next;
    m_toolFrame.GetWindowRect(&strip);
    m_btnPrevious.GetWindowRect(&previous);
    m_btnNext.GetWindowRect(&next);
    const int previewWidth = (std::max)(column - 4, 0);
    // The frame's own height is one of the three, and the frame is then moved to the largest, so
    // repeated layouts arrive at the same height.
    const int stripHeight = (std::max)({strip.Height(), previous.Height(), next.Height()});
    // The strip holds every shown tool button, with room between them and
    // the previous and next buttons on either side.
    const int toolsWidth = ToolButtonsWidth() + 8;
    // The strip is centred: the wider of previous and next sets the room
    // left on both of its sides.
    const int side = (std::max)(previous.Width(), next.Width()) + 4;
    // With a preview 566 wide and step buttons of 60, each side takes 64 and 438 are left. Eight
    // tools of 24 need 206 + 8 = 214, so the steps stay beside the strip. With a preview of 196
    // just 68 are left, and the steps move to the row below.
    const int besideRoom = (std::max)(previewWidth - 2 * side, 0);
    const bool besideStrip = toolsWidth <= besideRoom;
    // In a narrow window the tool buttons alone fill the row: previous and
    // next go to a row of their own under it, at the preview's two ends,
    // rather than over the tool buttons or past the property column.
    const int stripWidth = (std::min)((std::max)(static_cast<int>(strip.Width()), toolsWidth),
                                      besideStrip ? besideRoom : previewWidth);
    // The strip is centred over the preview: 214 in a preview of 566 runs from 176 to 390. The
    // width it starts from is the frame's present one, so after a narrow window it widens again as
    // far as the tools need, not back to its first width.
    const CRect stripRect((previewWidth - stripWidth) / 2, 4, (previewWidth + stripWidth) / 2, 4 + stripHeight);
    m_toolFrame.MoveWindow(stripRect);
    int stepsBottom = stripRect.bottom;
    if (besideStrip) {
        m_btnPrevious.MoveWindow(stripRect.left - previous.Width() - 4,
                                 stripRect.top + (stripHeight - previous.Height()) / 2, previous.Width(),
                                 previous.Height());
        m_btnNext.MoveWindow(stripRect.right + 4, stripRect.top + (stripHeight - next.Height()) / 2, next.Width(),
                             next.Height());
    } else {
        const int rowHeight = (std::max)(previous.Height(), next.Height());
        const int rowTop = stripRect.bottom + 2;
        m_btnPrevious.MoveWindow(0, rowTop + (rowHeight - previous.Height()) / 2, previous.Width(), previous.Height());
        // Next normally ends at the preview's right edge. Where the two would overlap it is placed
        // 4 beyond previous instead: with a preview of 100 and buttons of 60, at 64 rather than
        // 40.
        m_btnNext.MoveWindow((std::max)(previewWidth - next.Width(), static_cast<int>(previous.Width()) + 4),
                             rowTop + (rowHeight - next.Height()) / 2, next.Width(), next.Height());
        stepsBottom = rowTop + rowHeight;
    }
    PlaceToolButtons(stripRect);
    // stepsBottom is the lower edge of whichever row came last, so the preview frame starts below
    // the step buttons in both arrangements. In a very low window the frame's height can fall
    // below zero, hence the lower bounds of 0 on the sizes below.
    const CRect frame(0, stepsBottom + 4, previewWidth, client.bottom);
    m_previewFrame.MoveWindow(frame);
    m_pictureBox.MoveWindow(frame.left + 6, frame.top + 10, (std::max)(frame.Width() - 14, 0),
                            (std::max)(frame.Height() - 18, 0));
    if (m_player.GetSafeHwnd())
        m_player.MoveWindow(frame.left + 6, frame.top + 12, (std::max)(frame.Width() - 14, 0),
                            (std::max)(frame.Height() - 25, 0));
    // This must follow the move of the preview frame, whose client area sets how large the picture
    // is drawn.
    UpdateZoom();
    // The system may carry a moved child's old pixels along: the view and
    // every child paint anew at their new places.
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// --- preview and properties --------------------------------------------------

CString CShowImageFormView::StorePath(const CString& type, int album, const CString& fileName)
{
    // The library keeps a file by type and album number: type L, album 12 and "345.jpg" give the
    // data folder followed by \L\12\345.jpg. With no library open the folder part is empty, so the
    // result is of use only while one is open.
    CString path;
    path.Format("%s\\%s\\%d\\%s", g_pAlbumDB ? static_cast<const char*>(g_pAlbumDB->GetDataFolder()) : "",
                static_cast<const char*>(type), album, static_cast<const char*>(fileName));
    return path;
}

void CShowImageFormView::UpdateZoom()
{
    CPixImage* image = m_pictureBox.GetImage();
    // The width is the divisor further down, so an image without width ends here, as does having
    // no image.
    if (!image || !image->GetWidth() || !m_previewFrame.GetSafeHwnd())
        return;
    CRect frame;
    m_previewFrame.GetClientRect(&frame);
    frame.DeflateRect(10, 10);
    const CSize shown = CPictureBox::FitSize(static_cast<int32_t>(image->GetWidth()),
                                             static_cast<int32_t>(image->GetHeight()), frame.Width(), frame.Height());
    // The zoom is the drawn width as a whole percentage of the true one, rounded down: 4000 pixels
    // drawn over 600 give 15. The product is taken in 64 bits so that a very wide image cannot
    // overflow it.
    m_nZoom = static_cast<int>(static_cast<int64_t>(shown.cx) * 100 / static_cast<int64_t>(image->GetWidth()));
    CString zoom;
    zoom.Format("%d%%", m_nZoom);
    if (GetTabType() != "V")
        SetValue(kRowScale, zoom);
}

void CShowImageFormView::ShowPreviewImage(CPixImage* image)
{
    m_pictureBox.SetImage(image);
    m_pictureBox.ShowWindow(SW_SHOW);
    m_pictureBox.Invalidate();
    m_previewFrame.Invalidate();
    // The zoom is worked out from the image the box now holds, so it can only be renewed after
    // SetImage.
    UpdateZoom();
}

void CShowImageFormView::ClearPreview()
{
    m_pictureBox.Clear();
    m_pictureBox.ShowWindow(SW_HIDE);
    m_nZoom = 0;
}

void CShowImageFormView::RefreshThumbnail(const CString& fileName, int uid)
{
    // Despite the name, this loads the album's stored picture into the preview and renews the
    // properties; the cell in the list is not touched. The properties come first, so they show
    // even when the picture then cannot be read, in which case the preview stays as it was.
    if (!m_bControlsBound || !g_pAlbumDB)
        return;
    CWaitCursor wait;
    const CString type = GetTabType();
    try {
        if (type == "W") {
            CString source = g_pAlbumDB->GetPhotoSType(uid);
            // The source letter is compared without regard to case. It decides whether the online
            // button is offered for this photo; on tabs other than W the button is left as it is.
            source.MakeUpper();
            const bool online = source == "O" || source == "A" || source == "C" || source == "F";
            m_btnOnline.ShowWindow(online ? SW_SHOW : SW_HIDE);
        }
        // The album comes from the photo's own row, not from the selection, so the path is right
        // for a uid that is not the selected one.
        const int album = g_pAlbumDB->GetParentUID(uid, "photo");
        if (album > 0)
            m_strAlbum.Format("%d", album);
        // The scale row is emptied too, because the figure belongs to the picture shown before.
        // ShowPreviewImage fills it again once the new one is decoded.
        ShowPhotoInfo(uid, TRUE);
        const CString path = StorePath(type, album, fileName);
        // The last four characters choose the reader: "7.JPG" becomes ".jpg" and is loaded
        // directly, while a ".vlw" name is decrypted first.
        CString extension = fileName.Right(4);
        extension.MakeLower();
        auto image = std::make_unique<CPixImageJPG>();
        if (extension == ".jpg") {
            if (!IsExistingFile(path) || !image->Load(path))
                return;
        } else {
            // A photo container: its body is the JPEG; one without header
            // text is no photo of ours and is not shown.
            int32_t length = 0;
            char* header = nullptr;
            uint8_t* body = DecryptContainerFile(path, &length, &header, true);
            // The header is judged now because its buffer is deleted before the result is used.
            const bool hasHeader = header && *header;
            bool decoded = false;
            if (body && length > 0) {
                // The memory file reads from body and lives in this block alone, so it is gone
                // before body is deleted.
                CPixMemFile memory(body, static_cast<uint32_t>(length));
                decoded = image->Decode(&memory) && image->IsValid();
            }
            // Both buffers are given back before the result is judged, so a body that does not
            // decode or a missing header does not leak them. Deleting a null pointer does nothing.
            delete[] body;
            delete[] header;
            if (!decoded || !hasHeader)
                return;
        }
        // On the failing returns above, the smart pointer deletes the image. From here on it no
        // longer owns it: the bare pointer passes to the picture box.
        ShowPreviewImage(image.release());
    } catch (const CSQLiteException& error) {
        AfxMessageBox(DescribeLibraryFailure(error, LibraryFilePath()), MB_OK | MB_ICONWARNING);
    }
}

void CShowImageFormView::SetValue(int row, const CString& text)
{
    // A row out of range, or a label that has no window yet, is passed over silently, so callers
    // need not check first.
    if (row >= 0 && row < kPropertyRows && m_values[row].GetSafeHwnd())
        m_values[row].SetText(text);
}

CString CShowImageFormView::GetPropertyText(int row) const
{
    return row >= 0 && row < kPropertyRows ? m_values[row].GetText() : CString();
}

void CShowImageFormView::ClearPropertyTexts(BOOL scaleToo)
{
    for (int i = 0; i < kPropertyRows; ++i)
        if (i != kRowScale || scaleToo)
            SetValue(i, "");
}

void CShowImageFormView::ShowPhotoInfo(int uid, BOOL clearScale)
{
    // The old texts go first, so a uid without a row leaves empty fields and not those of the last
    // photo. A library exception is not caught here; RefreshThumbnail makes the call inside its
    // own try block.
    ClearPropertyTexts(clearScale);
    if (!g_pAlbumDB)
        return;
    const CString type = GetTabType();
    CSQLiteCursor row = CAlbumDB::QueryPhoto(type, uid);
    if (row.AtEnd())
        return;
    CString pixels;
    pixels.Format("%d X %d", row.GetIntColumn("Width"), row.GetIntColumn("Height"));
    SetValue(kRowPixels, pixels);
    SetValue(kRowTitle, row.GetTextColumn("Name"));
    SetValue(kRowAuthor, row.GetTextColumn("PhotographerName"));
    SetValue(kRowDetail, row.GetTextColumn("Notes"));
    // The rows from 5 on are hidden on the other tabs, so their data, with the extra lookups of
    // persons and keywords, is not fetched there.
    if (!IsPhotoDetailTab(type))
        return;
    // Rows 5 to 9 follow the order of kCaptionKeys: date, place, persons, keywords and score.
    // Changing one order without the other puts values under the wrong captions.
    SetValue(5, row.GetTextColumn("TakeDate"));
    SetValue(6, row.GetTextColumn("TakePlace"));
    const CString score = row.GetTextColumn("Score");
    SetValue(7, g_pAlbumDB->GetPersons(uid, CAlbumDB::LinkOwner::Photo));
    SetValue(8, g_pAlbumDB->GetKeywords(uid, CAlbumDB::LinkOwner::Photo));
    SetValue(9, score);
}

void CShowImageFormView::ShowVideoInfo(int uid)
{
    ClearPropertyTexts(TRUE);
    if (!g_pAlbumDB)
        return;
    CSQLiteCursor row = CAlbumDB::QueryVideo(uid);
    if (row.AtEnd())
        return;
    CString text;
    text.Format("%d X %d", row.GetIntColumn("Width"), row.GetIntColumn("Height"));
    SetValue(kRowPixels, text);
    // Megabytes of 1048576 bytes with one decimal: 5767168 bytes show as 5.5M, and a clip of 10240
    // bytes shows as 0.0M. A size of zero or less is written as 0M.
    const int size = row.GetIntColumn("FileSize");
    if (size > 0)
        text.Format("%0.1fM", size / 1048576.0);
    else
        text = "0M";
    SetValue(kRowScale, text);
    text.Format("%s.%s", row.GetTextColumn("Name"), row.GetTextColumn("ExName"));
    SetValue(kRowTitle, text);
    SetValue(kRowAuthor, row.GetTextColumn("VideographerName"));
    SetValue(kRowDetail, row.GetTextColumn("Notes"));
}

void CShowImageFormView::PlayVideo(const CString& path, int uid)
{
    // When this check fails the user is told and nothing else changes: the player and the
    // properties stay as they were.
    if (!PathExistsOrCreate(path, false)) {
        AfxMessageBox(LangString("ERROR_FILENOT_EXSIT"), MB_OK | MB_ICONWARNING);
        return;
    }
    if (m_player.GetSafeHwnd()) {
        m_pictureBox.ShowWindow(SW_HIDE);
        m_player.ShowWindow(SW_SHOW);
        // Another clip chosen while this one opened (in our own graph) took
        // its place, and its properties show.
        if (!m_player.SetURL(path) && m_player.PlaysThroughGraph() && !m_player.GetURL().IsEmpty() &&
            m_player.GetURL().CompareNoCase(path) != 0)
            return;
    }
    // The properties are shown without a player window too, and also when the clip could not be
    // opened, as long as no other clip has taken its place.
    ShowVideoInfo(uid);
}

void CShowImageFormView::ClosePlayer()
{
    // Commands that move, delete or rewrite a clip call this first, since an open player holds the
    // file. Each such command must hand the clip back on the ways out where it stays, through
    // ShowSelectedClip, PlayVideo or RefreshSelectedItem.
    if (m_player.GetSafeHwnd())
        m_player.Close();
}

void CShowImageFormView::ShowSelectedClip()
{
    // This may be called freely after a command that was given up: a player that still has a clip
    // is left alone, so a clip is not started over, and on other tabs nothing happens.
    if (!m_player.GetSafeHwnd() || m_player.GetPlayState() != COcx1::kNoClip || GetTabType() != "V")
        return;
    CListViewEx* list = GetThumbnailList();
    // While the list is still being filled by its loader, no clip is started from it.
    if (!list || list->IsLoaderRunning())
        return;
    int uid = 0, album = 0;
    CString fileName;
    if (GetSelectedItem(nullptr, &fileName, &uid, &album))
        PlayVideo(StorePath("V", album, fileName), uid);
}

void CShowImageFormView::ShowSelectedClipSoon()
{
    // The message is posted, so the clip opens after the current message has been dealt with and
    // not in the midst of a tab change. Without a window there is nobody to post to, and the
    // request is dropped.
    if (GetSafeHwnd())
        PostMessage(UWM_SHOW_SELECTED_CLIP);
}

LRESULT CShowImageFormView::OnShowSelectedClip(WPARAM, LPARAM)
{
    // The tab may have been left again meanwhile: nothing plays unseen.
    if (IsWindowVisible())
        ShowSelectedClip();
    return 0;
}

void CShowImageFormView::ClearShownItem(Player player)
{
    if (!m_bControlsBound)
        return;
    // For the case that no item is left to show. Both values of player close the clip; kHidden
    // takes the player's window away as well, while kClosed leaves the empty player in its place.
    ClearPreview();
    if (m_player.GetSafeHwnd()) {
        // A hidden clip would play on unseen, heard and holding its file.
        m_player.Close();
        if (player == Player::kHidden)
            m_player.ShowWindow(SW_HIDE);
    }
    ClearPropertyTexts(TRUE);
}

void CShowImageFormView::ShowSelectedPhotoAgain()
{
    // The video tab's clip plays again by itself once its tab shows.
    if (!m_bControlsBound || GetTabType() == "V")
        return;
    // With no item selected the view is emptied, so that it does not go on showing a photo that is
    // no longer the selected one.
    int uid = 0;
    CString fileName;
    if (GetSelectedItem(nullptr, &fileName, &uid, nullptr))
        RefreshThumbnail(fileName, uid);
    else
        ClearShownItem(Player::kClosed);
}

// --- the selected item, previous and next -----------------------------------

bool CShowImageFormView::GetSelectedItem(int* index, CString* fileName, int* uid, int* album) const
{
    CListViewEx* list = GetThumbnailList();
    if (!list || !list->GetSafeHwnd() || !g_pAlbumDB)
        return false;
    // The first selected item counts when several are. On a false return the caller's variables
    // keep their values, and a null pointer is allowed for what the caller does not need.
    const int item = list->GetListCtrl().GetNextItem(-1, LVNI_SELECTED);
    const char* key = item >= 0 ? list->GetItemKey(item) : nullptr;
    if (!key)
        return false;
    const int id = StoreFileUid(key);
    if (index)
        *index = item;
    if (fileName)
        *fileName = key;
    if (uid)
        *uid = id;
    // The album is the parent recorded in the library, looked up in the table that fits the tab.
    // The lookup is made only when the caller asks for it.
    if (album)
        *album = g_pAlbumDB->GetParentUID(id, GetTabType() == "V" ? "video" : "photo");
    return true;
}

void CShowImageFormView::ShowItem(int index)
{
    CListViewEx* list = GetThumbnailList();
    if (!list)
        return;
    CListCtrl& control = list->GetListCtrl();
    // Any selection is taken off first, so that exactly one item is selected afterwards.
    // GetSelectedItem returns the first selected item, and one left over above the new one would
    // be taken in its stead.
    for (int i = control.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = control.GetNextItem(i, LVNI_SELECTED))
        control.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    control.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    control.EnsureVisible(index, FALSE);
    const char* key = list->GetItemKey(index);
    if (!key)
        return;
    // The list's own selection handler shows the item as well; showing it
    // here keeps the view right when the list already had it as current.
    if (GetTabType() == "V")
        ShowVideoInfo(StoreFileUid(key));
    else
        RefreshThumbnail(key, StoreFileUid(key));
}

void CShowImageFormView::ShowPreviousItem()
{
    CListViewEx* list = GetThumbnailList();
    int index = -1;
    if (!list || !GetSelectedItem(&index, nullptr, nullptr, nullptr))
        return;
    const int count = list->GetListCtrl().GetItemCount();
    if (count < 2)
        return;
    // Stepping back wraps round: from 0 in a list of five to 4. With fewer than two items there is
    // nowhere to go, which the check above catches.
    ShowItem(index == 0 ? count - 1 : index - 1);
}

void CShowImageFormView::ShowNextItem(int index)
{
    CListViewEx* list = GetThumbnailList();
    if (!list)
        return;
    const int count = list->GetListCtrl().GetItemCount();
    // An index other than -1 names the position to show, without needing a selection. After a
    // deletion the following item has moved up to the deleted one's index, so that same index is
    // passed: with four items left, 2 shows item 2, while 4 lies past the end and shows item 0.
    if (index != -1) {
        if (count < 1)
            return;
        ShowItem(index >= count ? 0 : index);
        return;
    }
    int selected = -1;
    if (!GetSelectedItem(&selected, nullptr, nullptr, nullptr) || count < 2)
        return;
    // Here the step starts from the selection: in a list of five, item 4 is followed by item 0.
    ShowItem(selected + 1 >= count ? 0 : selected + 1);
}

void CShowImageFormView::RefreshSelectedItem()
{
    int index = -1, uid = 0, album = 0;
    CString fileName;
    if (!GetSelectedItem(&index, &fileName, &uid, &album))
        return;
    const CString type = GetTabType();
    if (type == "V") {
        // The edited clip: its cell shows the renewed thumbnail and name,
        // and the player, which let go of the file for the editor, takes it
        // again.
        // A clip saved in another container has another extension now.
        const CString exName =
            g_pAlbumDB->QueryString(SqlText("Select ExName From Video Where UID=%d", static_cast<int>(uid)));
        // An empty extension means that the library gave none; the name from the list is then
        // kept.
        if (!exName.IsEmpty()) {
            const CString stored = StoreVideoFile(g_pAlbumDB->GetDataFolder(), type, album, uid, exName);
            fileName = stored.Mid(stored.ReverseFind('\\') + 1);
        }
        if (CListViewEx* list = GetThumbnailList()) {
            // The key has to follow the file's new extension. GetSelectedItem takes the file name
            // from it, so with the old key the next command would build the path of a file that is
            // no longer there.
            list->SetItemKey(index, fileName);
            list->DrawThumbnail(index, StoreThumbFolder(g_pAlbumDB->GetDataFolder(), type, album) + "\\" + fileName,
                                StoredItemName(true, uid));
        }
        PlayVideo(StorePath(type, album, fileName), uid);
        return;
    }
    RefreshSelectedPhoto(StoreAlbumFolder(g_pAlbumDB->GetDataFolder(), type, album));
}

void CShowImageFormView::RefreshSelectedPhoto(const CString& albumFolder)
{
    int index = -1, uid = 0;
    CString fileName;
    if (!GetSelectedItem(&index, &fileName, &uid, nullptr))
        return;
    RefreshThumbnail(fileName, uid);
    CString thumbnail;
    // The thumbnail is a JPEG whatever the photo's own file is: photo 345, stored as 345.vlw, has
    // its thumbnail at TH\345.jpg under the album's folder.
    thumbnail.Format("%s\\TH\\%d.jpg", static_cast<const char*>(albumFolder), uid);
    if (CListViewEx* list = GetThumbnailList())
        list->DrawThumbnail(index, thumbnail, StoredItemName(false, uid));
}

// --- context menu ------------------------------------------------------------

void CShowImageFormView::EnableMenuItems(CMenu* menu)
{
    if (!menu)
        return;
    // Everything is enabled first, so the rules below start from the same state whatever was
    // greyed before.
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i)
        menu->EnableMenuItem(i, MF_BYPOSITION | MF_ENABLED);
    const CString type = GetTabType();
    // The numbers are positions in the pop-up, not command ids, and separators count as positions.
    // An entry added to or taken from the menu shifts the numbers in every rule after it.
    auto grey = [menu](std::initializer_list<int> items) {
        for (int i : items)
            menu->EnableMenuItem(static_cast<UINT>(i), MF_BYPOSITION | MF_GRAYED);
    };
    auto enable = [menu](std::initializer_list<int> items) {
        for (int i : items)
            menu->EnableMenuItem(static_cast<UINT>(i), MF_BYPOSITION | MF_ENABLED);
    };
    if (type == "W") {
        // The entries that depend on where the photo came from are greyed first and then given
        // back by its source letter: 7 to 10 for O, 8 to 10 for A, C and F. Any other source, or
        // no selection, leaves them grey.
        grey({2, 7, 8, 9, 10, 11, 12, 13});
        int uid = 0;
        if (GetSelectedItem(nullptr, nullptr, &uid, nullptr) && g_pAlbumDB) {
            CString source = g_pAlbumDB->GetPhotoSType(uid);
            source.MakeUpper();
            if (source == "O")
                enable({7, 8, 9, 10});
            else if (source == "A" || source == "C" || source == "F")
                enable({8, 9, 10});
        }
    } else if (type == "L") {
        grey({7, 8, 9, 10, 11});
        CBrowserHost* host = GetBrowserHost();
        // Entry 12 needs a user who is logged in; a missing host counts as not logged in.
        if (!host || !host->IsLoggedIn())
            grey({12});
    } else if (type == "O") {
        grey({12});
    } else if (type == "A" || type == "C") {
        grey({2, 7, 12});
    } else if (type == "F") {
        grey({0, 2, 7, 8, 9, 12});
    }
}

void CShowImageFormView::EnableVideoMenuItems(CMenu* menu)
{
    if (!menu)
        return;
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i)
        menu->EnableMenuItem(i, MF_BYPOSITION | MF_ENABLED);
    CBrowserHost* host = GetBrowserHost();
    // Entries 5 and 6 need a logged-in user, and entries 0 to 3 a selected clip. Entry 4 depends
    // on neither here and stays enabled.
    if (!host || !host->IsLoggedIn())
        for (UINT i : {5u, 6u})
            menu->EnableMenuItem(i, MF_BYPOSITION | MF_GRAYED);
    if (!GetSelectedItem(nullptr, nullptr, nullptr, nullptr))
        for (UINT i : {0u, 1u, 2u, 3u})
            menu->EnableMenuItem(i, MF_BYPOSITION | MF_GRAYED);
}

void CShowImageFormView::OnRButtonDown(UINT nFlags, CPoint point)
{
    CFormView::OnRButtonDown(nFlags, point);
    const bool video = GetTabType() == "V";
    CRect box;
    m_pictureBox.GetWindowRect(&box);
    // The click comes in client coordinates and the box in screen coordinates, so the box is
    // converted before the two are compared.
    ScreenToClient(&box);
    if (video) {
        // On the video tab the picture box is hidden, but RecalcLayout still moves it with the
        // frame, so its rectangle marks the preview area.
        if (!box.PtInRect(point))
            return;
    } else {
        // Only a click on the drawn picture opens the photo's menu.
        CRect drawn = m_pictureBox.GetDrawRect();
        // The drawn rectangle is relative to the picture box and is shifted to the view's
        // coordinates. The margins beside a picture narrower or lower than the box thus open no
        // menu.
        drawn.OffsetRect(box.left, box.top);
        if (!m_pictureBox.GetImage() || !m_pictureBox.IsWindowVisible() || !drawn.PtInRect(point))
            return;
    }
    CBrowserHost* host = GetBrowserHost();
    if (!host)
        return;
    CPoint screen = point;
    // The menu is placed in screen coordinates, so a copy is converted and the click's own point
    // stays as it was.
    ClientToScreen(&screen);
    const unsigned command = host->TrackMenuPopup(
        video ? kVideoPopup : kImagePopup,
        [this, video](CMenu* menu) { video ? EnableVideoMenuItems(menu) : EnableMenuItems(menu); }, screen.x,
        screen.y);
    // Zero means that nothing was chosen. A chosen id goes through the message map, and the
    // handler has finished by the time SendMessage returns.
    if (command)
        SendMessage(WM_COMMAND, command, 0);
}

