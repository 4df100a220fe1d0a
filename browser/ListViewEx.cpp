/*
 * Feeds picture entries to a list control shown as a thumbnail grid or a report, and handles its
 * layout, clicks and painting. A fill runs through BeginFill, which stops the loader before the
 * lists are emptied, then AddEntry for each picture, then StartLoader. An item's index is also its
 * index in the file name, caption and key lists and in m_thumbnails, so these must stay in step.
 * ArrangeThumbnails and PlaceNextItem share a running grid position, and ColumnsFor repeats their
 * wrapping rule so that OnSize can tell whether a new width moves anything. Ticks are kept by item
 * key in m_tickedKeys.
 */
#include "browser/ListViewEx.h"

#include <algorithm>
#include <cstring>

#include "sqlite/SQLiteCursor.h"
#include "browser/ThumbnailRender.h"
#include "image/PixImage.h"
#include "ui/HandCursor.h"

bool g_bShowCheckBoxes = false;

IMPLEMENT_DYNCREATE(CListViewEx, CListView)

BEGIN_MESSAGE_MAP(CListViewEx, CListView)
    ON_NOTIFY_REFLECT(LVN_BEGINDRAG, &CListViewEx::OnBeginDrag)
    ON_NOTIFY_REFLECT(LVN_GETINFOTIPA, &CListViewEx::OnInfoTip)
    ON_NOTIFY_REFLECT(NM_CLICK, &CListViewEx::OnClick)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_PRINTCLIENT, &CListViewEx::OnPrintClient)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_MESSAGE(CListViewEx::kLoaderMessage, &CListViewEx::OnLoaderBatch)
END_MESSAGE_MAP()

namespace {
const COLORREF kPaneBackground = RGB(0xE7, 0xE7, 0xE7);

bool EndsWithNoCase(const CString& name, const char* ending)
{
    const int n = static_cast<int>(std::strlen(ending));
    return name.GetLength() >= n && name.Right(n).CompareNoCase(ending) == 0;
}
}  // namespace

CListViewEx::CListViewEx()
{
    // The array has no initialiser in the class; -1 is no item's index.
    std::fill(std::begin(m_dragSelection), std::end(m_dragSelection), -1);
}

CListViewEx::~CListViewEx()
{
    StopLoader();
    // The page thread writes to the pixels of m_thumbnails, so it has to end before the members
    // go. Destroying a std::thread that is still joinable would also end the program.
    StopTouchingImagePages();
    delete m_pDragImage;
}

BOOL CListViewEx::PreCreateWindow(CREATESTRUCTA& cs)
{
    // The view owns its image lists; the control only borrows them.
    cs.style |= WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_SHAREIMAGELISTS;
    return CListView::PreCreateWindow(cs);
}

void CListViewEx::OnInitialUpdate()
{
    CListView::OnInitialUpdate();
    SetBkColor(kPaneBackground);
    // Keeps the selected picture marked while another pane has the keyboard focus.
    ModifyStyle(0, LVS_SHOWSELALWAYS);
}

COLORREF CListViewEx::GetBkColor() const
{
    return static_cast<COLORREF>(::SendMessageA(m_hWnd, LVM_GETBKCOLOR, 0, 0));
}

void CListViewEx::SetBkColor(COLORREF color)
{
    GetListCtrl().SetBkColor(color);
}

void CListViewEx::SetThumbnailMode(bool on)
{
    CListCtrl& list = GetListCtrl();
    m_bThumbnailMode = on;
    // Has to come before either branch deletes the image list whose pixels that thread touches.
    StopTouchingImagePages();
    if (on) {
        // The items go before m_itemKeys is cleared, because their LPARAMs point into those
        // copies.
        list.DeleteAllItems();
        m_itemKeys.clear();
        m_thumbnails.DeleteImageList();
        m_thumbnails.Create(kThumbSize, kThumbSize, ILC_COLOR24, 0, 1);
        list.SetImageList(&m_thumbnails, LVSIL_NORMAL);
        ModifyStyle(LVS_TYPEMASK, LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED);
        list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
        FitItemsToThePitch();
    } else {
        list.DeleteAllItems();
        m_itemKeys.clear();
        // Column 0 is deleted until the call fails, since the columns to the right move down one
        // place each time.
        while (list.DeleteColumn(0)) {
        }
        // The control lets go of the image list before its handle is destroyed; with
        // LVS_SHAREIMAGELISTS it never frees the list itself.
        list.SetImageList(nullptr, LVSIL_NORMAL);
        m_thumbnails.DeleteImageList();
        ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
        // Replaces the whole extended style, so the info tip bit set for the thumbnail look goes
        // too.
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    }
}

bool CListViewEx::BeginFill(const char* folder, int uidToSelect)
{
    if (!m_bThumbnailMode)
        return false;
    StopLoader();
    // Asked a second time because StopLoader answers sent messages while it waits, and one of them
    // may have switched the view to the report look.
    if (!m_bThumbnailMode)
        return false;
    m_strFolder = folder;
    m_fileNames.clear();
    m_captions.clear();
    m_keys.clear();
    // Holds a UID for now; once the loader has made its selection the same field holds an item
    // index.
    m_nItemToSelect = uidToSelect;
    return true;
}

void CListViewEx::AddEntry(const CString& fileName, const CString& caption, const CString& key)
{
    m_fileNames.push_back(fileName);
    m_captions.push_back(caption);
    m_keys.push_back(key);
}

// Reads the UID from column 0, the caption from column 4 and a yes/no mark from column 7. For UID
// 12 the file is 12.jpg in either case, while the key is 12.jpg when the mark is "Y" or "y" and
// 12.vlw otherwise. A cursor without fields counts as an empty result.
void CListViewEx::FillFromQuery(CSQLiteCursor& cursor, const char* folder, int uidToSelect)
{
    if (!BeginFill(folder, uidToSelect))
        return;
    bool any = false;
    for (; cursor.NumFields() > 0 && !cursor.AtEnd(); cursor.MoveNext()) {
        const CString uid = cursor.GetTextColumn(0);
        CString isJpeg = cursor.GetTextColumn(7);
        isJpeg.MakeUpper();
        AddEntry(uid + ".jpg", cursor.GetTextColumn(4), uid + (isJpeg == "Y" ? ".jpg" : ".vlw"));
        any = true;
    }
    // An empty result leaves the lists empty and starts no loader, whereas FillFromFolder starts
    // one even when it finds no picture.
    if (any)
        StartLoader();
}

void CListViewEx::FillFromVideoQuery(CSQLiteCursor& cursor, const char* folder, int uidToSelect)
{
    if (!BeginFill(folder, uidToSelect))
        return;
    bool any = false;
    for (; cursor.NumFields() > 0 && !cursor.AtEnd(); cursor.MoveNext()) {
        // The file name and the key are the same here: UID 7 with "avi" in column 5 gives 7.avi
        // for both.
        const CString name = CString(cursor.GetTextColumn(0)) + "." + cursor.GetTextColumn(5);
        AddEntry(name, cursor.GetTextColumn(4), name);
        any = true;
    }
    if (any)
        StartLoader();
}

void CListViewEx::FillFromFolder(const char* folder, int uidToSelect)
{
    if (!BeginFill(folder, uidToSelect))
        return;
    WIN32_FIND_DATAA found;
    const CString pattern = m_strFolder + "\\*.*";
    // A pattern of MAX_PATH characters or more is not searched and is treated like a folder
    // without pictures.
    HANDLE search = pattern.GetLength() < MAX_PATH ? ::FindFirstFileA(pattern, &found) : INVALID_HANDLE_VALUE;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // In a do-while loop, continue still evaluates the condition, so the search moves on
            // to the next file.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            CString name = found.cFileName;
            // Only 0 is left out. A file marked kPictureNotRead still gets an item with its name,
            // though DrawThumbnail will load no picture for it.
            if (GetPictureFormat(name) == 0)
                continue;
            name.MakeLower();
            AddEntry(name, name, name);
        } while (::FindNextFileA(search, &found));
        ::FindClose(search);
    }
    StartLoader();
}

// The first matching table entry wins, and a null name is taken as an empty one, giving 0. Paths
// ending in .avi or .mpg get the JPEG format, so DrawThumbnail loads the file at such a path as
// JPEG data.
int CListViewEx::GetPictureFormat(const char* fileName)
{
    const CString name(fileName ? fileName : "");
    static const struct {
        const char* ending;
        int format;
    } table[] = {
        {".bmp", PIXIMAGE_FORMAT_BMP}, {".gif", PIXIMAGE_FORMAT_GIF},   {".jpg", PIXIMAGE_FORMAT_JPG},
        {"jpeg", PIXIMAGE_FORMAT_JPG}, {".avi", PIXIMAGE_FORMAT_JPG},   {".mpg", PIXIMAGE_FORMAT_JPG},
        {".ico", PIXIMAGE_FORMAT_ICO}, {".tga", PIXIMAGE_FORMAT_TGA},   {".pcx", PIXIMAGE_FORMAT_PCX},
        {"wbmp", PIXIMAGE_FORMAT_WBMP}, {".wmf", PIXIMAGE_FORMAT_WMF}, {".emf", PIXIMAGE_FORMAT_WMF},
        {".png", kPictureNotRead},     {".tif", kPictureNotRead},      {"tiff", kPictureNotRead},
        {".j2k", kPictureNotRead},     {".jp2", kPictureNotRead},      {".j2c", kPictureNotRead},
        {".jpc", kPictureNotRead},     {".pgx", kPictureNotRead},      {".pnm", kPictureNotRead},
        {".pgm", kPictureNotRead},     {".ppm", kPictureNotRead},      {".ras", kPictureNotRead},
    };
    for (const auto& entry : table) {
        // Three-letter endings are compared on their last three characters
        // (the dot only marks them here).
        const char* ending = entry.ending[0] == '.' ? entry.ending + 1 : entry.ending;
        if (EndsWithNoCase(name, ending))
            return entry.format;
    }
    return 0;
}

// Relies on both bytes of a double-byte character being 0xA1 or above, and on start lying on a
// character boundary. An odd number of such bytes then means the last character was split. With
// one ASCII letter followed by two double-byte characters and a count of 4, three high bytes are
// found, so 3 bytes are returned and *cut becomes -1.
CString CListViewEx::DoubleByteSafeHead(const CString& text, int start, int count, int* cut)
{
    if (cut)
        *cut = 0;
    const int length = text.GetLength();
    if (length == 0 || start < 0 || start > length || count <= 0)
        return CString();
    const int n = std::min({count, length - start, 255});
    CString head = text.Mid(start, n);
    int high = 0;
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(head[i]) >= 0xA1)
            ++high;
    if (high % 2 != 0) {
        head = head.Left(n - 1);
        if (cut)
            *cut = -1;
    }
    return head;
}

// Shortens the text in passes, measuring again after each. With 30 ASCII bytes of 6 pixels each, a
// maxWidth of 120 and a charWidth of 10, the passes keep 22, 20, 19 and then 18 bytes; 18 bytes
// and the two dots measure exactly 120. The last pass would have kept 19 again but for the limit
// on cut. A charWidth of 0 or less returns the text whole, which also avoids dividing by zero.
CString CListViewEx::FitCaption(HDC hdc, int maxWidth, const CString& text, int charWidth)
{
    auto extentOf = [hdc](const CString& s) {
        SIZE size = {0, 0};
        ::GetTextExtentPoint32A(hdc, s, s.GetLength(), &size);
        return static_cast<int>(size.cx);
    };
    int extent = extentOf(text);
    if (extent <= maxWidth || charWidth <= 0)
        return text;
    CString head = text;  // the part of the text kept so far, without ".."
    CString result = text;
    while (extent > maxWidth) {
        // The division estimates how many characters are too many. The extra 2 makes room for the
        // dots on the first pass and takes the old dots off on later ones.
        int cut = result.GetLength() - ((extent - maxWidth) / charWidth + 2);
        // A pass that would keep as much as before never ends: drop at
        // least one byte of the kept part.
        cut = std::min(cut, head.GetLength() - 1);
        if (cut <= 0)
            return "..";
        // A byte below 0x80 at the cut ends a whole character. Otherwise one byte fewer is kept
        // and DoubleByteSafeHead drops a half character if that leaves one.
        if (static_cast<unsigned char>(head[cut - 1]) < 0x80)
            head = head.Left(cut);
        else
            head = DoubleByteSafeHead(head, 0, cut - 1);
        result = head + "..";
        extent = extentOf(result);
    }
    return result;
}

void CListViewEx::ArrangeThumbnails()
{
    CListCtrl& list = GetListCtrl();
    const int count = list.GetItemCount();
    m_nArrangeX = 8;
    m_nArrangeY = 0;
    CRect client;
    GetClientRect(&client);
    // The loader's next items are placed for this width too.
    m_nArrangedColumns = ColumnsFor(client.Width());
    if (count == 0)
        return;
    list.EnsureVisible(0, FALSE);
    // Redrawing is held back so that moving thousands of items ends in a single repaint.
    SetRedraw(FALSE);
    // The loader goes on from where these rows end.
    for (int i = 0; i < count; ++i)
        PlaceNextItem(i, client.Width());
    SetRedraw(TRUE);
    Invalidate();
}

void CListViewEx::FitItemsToThePitch()
{
    // The control makes an item as wide as the icon spacing, which a
    // 100-pixel image list sets wider than the rows' pitch: neighbours'
    // bounds would overlap, and a click meant for one would hit the other.
    const DWORD spacing = static_cast<DWORD>(SendMessage(LVM_GETITEMSPACING, FALSE, 0));
    // Only the horizontal spacing changes; the control's own vertical spacing is passed back as it
    // was.
    SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(kThumbPitch, HIWORD(spacing)));
}

// Items must be placed in index order, because each call continues from the position the last one
// left. Item 0 also measures the row height that later items use. In a client area 440 pixels
// wide, items go to x = 8, 116, 224 and 332; the fifth would start at 440 and end at 540, so it
// wraps to x = 8 one row down.
void CListViewEx::PlaceNextItem(int index, int clientWidth)
{
    if (index == 0) {
        CRect bounds;
        GetListCtrl().GetItemRect(0, &bounds, LVIR_BOUNDS);
        m_nItemHeight = bounds.Height();
    }
    if (m_nArrangeX + kThumbSize >= clientWidth) {
        m_nArrangeX = 8;
        m_nArrangeY += m_nItemHeight;
    }
    POINT at = {m_nArrangeX, m_nArrangeY};
    SendMessage(LVM_SETITEMPOSITION32, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&at));
    m_nArrangeX += kThumbPitch;
}

const char* CListViewEx::GetItemKey(int item) const
{
    if (item < 0 || item >= GetListCtrl().GetItemCount())
        return nullptr;
    return reinterpret_cast<const char*>(GetListCtrl().GetItemData(item));
}

void CListViewEx::SetItemKey(int item, const char* key)
{
    if (!key || item < 0 || item >= GetListCtrl().GetItemCount())
        return;
    const size_t length = std::strlen(key);
    std::unique_ptr<char[]> copy(new char[length + 1]);
    std::memcpy(copy.get(), key, length + 1);
    GetListCtrl().SetItemData(item, reinterpret_cast<DWORD_PTR>(copy.get()));
    // The item's former copy stays in m_itemKeys, so a pointer GetItemKey gave out earlier remains
    // valid until the items are cleared. Moving the unique_ptr does not move the characters the
    // LPARAM points to.
    m_itemKeys.push_back(std::move(copy));
    if (static_cast<size_t>(item) < m_keys.size())
        m_keys[static_cast<size_t>(item)] = key;
}

// Being in the map is what makes a key ticked; the stored value is always null, so the result of
// Lookup counts and not the value.
bool CListViewEx::IsTicked(const char* key) const
{
    void* value = nullptr;
    return key && m_tickedKeys.Lookup(key, value);
}

void CListViewEx::SetTicked(const char* key, bool ticked)
{
    if (!key)
        return;
    if (ticked)
        m_tickedKeys.SetAt(key, nullptr);
    else
        m_tickedKeys.RemoveKey(key);
}

// The caption and the picture are handled separately: a picture that cannot be loaded leaves the
// item's old image in place, but the new caption has been set by then.
void CListViewEx::DrawThumbnail(int item, const CString& path, const CString& caption)
{
    CListCtrl& list = GetListCtrl();
    if (item < 0 || item >= list.GetItemCount())
        return;
    if (!caption.IsEmpty()) {
        HDC dc = ::GetDC(m_hWnd);
        // The measuring uses the control's own font; a fresh device context would measure with the
        // system font.
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
        TEXTMETRICA metrics;
        ::GetTextMetricsA(dc, &metrics);
        m_nMaxCharWidth = metrics.tmMaxCharWidth;
        m_nCaptionLineHeight = metrics.tmAscent + 1;
        list.SetItemText(item, 0, FitCaption(dc, kCaptionWidth, caption, m_nMaxCharWidth));
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        // The lists hold the captions before fitting, as the fills made them.
        if (static_cast<size_t>(item) < m_captions.size())
            m_captions[static_cast<size_t>(item)] = caption;
        list.RedrawItems(item, item);
    }
    const int format = path.IsEmpty() ? 0 : GetPictureFormat(path);
    // Also stops the negative kPictureNotRead before the cast to an unsigned format below.
    if (format <= 0 || !m_thumbnails.GetSafeHandle())
        return;
    CPixImage image;
    if (!image.Load(path, static_cast<uint32_t>(format)))
        return;
    CThumbnailCanvas canvas;
    if (canvas.Render(image))
        ::ImageList_Replace(m_thumbnails, item, canvas.Bitmap(), nullptr);
    list.RedrawItems(item, item);
    UpdateWindow();
}

void CListViewEx::OnInfoTip(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
}

void CListViewEx::OnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // The item named in the notification is ignored; ClickAt finds its own from the point.
    ClickAt(reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->ptAction);
}

// The range is inclusive, so it reaches one item past a full page and covers a row partly shown at
// the bottom. In the icon look the control reports top index 0 and the total count, so every item
// is covered. An empty list gives a last of -1 and the callers' loops do not run.
void CListViewEx::GetVisibleItems(int* first, int* last)
{
    *first = std::max(0, static_cast<int>(SendMessage(LVM_GETTOPINDEX)));
    *last = std::min(GetListCtrl().GetItemCount() - 1, *first + static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)));
}

int CListViewEx::TickBoxAt(CPoint point)
{
    CListCtrl& list = GetListCtrl();
    int top = 0, last = -1;
    GetVisibleItems(&top, &last);
    for (int item = top; item <= last; ++item) {
        CRect icon, label;
        if (list.GetItemRect(item, &icon, LVIR_ICON) && list.GetItemRect(item, &label, LVIR_LABEL) &&
            CellOf(icon, label).tickBox.PtInRect(point))
            return item;
    }
    return -1;
}

void CListViewEx::ClickAt(CPoint point)
{
    CListCtrl& list = GetListCtrl();
    // The tick boxes come first: a box answers on every pixel it is drawn
    // on, also where it reaches past its own item's bounds or into a
    // neighbour's.
    int hit = TickBoxAt(point);
    // Noted before the loop below can set hit for an ordinary click on an item, which selects
    // without ticking.
    const bool onTickBox = hit >= 0;
    int top = 0, last = -1;
    GetVisibleItems(&top, &last);
    for (int item = top; item <= last && hit < 0; ++item) {
        CRect bounds;
        if (list.GetItemRect(item, &bounds, LVIR_BOUNDS) && bounds.PtInRect(point))
            hit = item;
    }
    if (hit < 0)
        return;
    if (onTickBox) {
        if (const char* key = GetItemKey(hit)) {
            // RemoveKey fails when the key was not ticked, and then it is added, so each click on
            // the box reverses the tick.
            if (!m_tickedKeys.RemoveKey(key))
                m_tickedKeys.SetAt(key, nullptr);
        }
    }
    list.SetItemState(hit, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.RedrawItems(hit, hit);
}

void CListViewEx::UpdateCursor(CPoint point)
{
    LVHITTESTINFO hit = {};
    hit.pt = point;
    if (m_bThumbnailMode) {
        const int item = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        if (item >= 0)
            ::SetCursor(m_bDragMode ? ::LoadCursor(nullptr, IDC_SIZEALL) : LoadHandCursor());
        else
            ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        return;
    }
    const int item = static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    ::SetCursor(item >= 0 && hit.iSubItem >= 0 ? LoadHandCursor() : ::LoadCursor(nullptr, IDC_ARROW));
}

void CListViewEx::OnLButtonDown(UINT nFlags, CPoint point)
{
    UpdateCursor(point);
    Default();
}

void CListViewEx::OnRButtonDown(UINT nFlags, CPoint point)
{
    // In the report look the message ends here and the control never sees it.
    if (!m_bThumbnailMode)
        return;
    UpdateCursor(point);
    Default();
}

void CListViewEx::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bThumbnailMode)
        return;
    UpdateCursor(point);
    Default();
}

// m_nArrangedColumns starts at -1, which ColumnsFor never returns, so the first size in the
// thumbnail look always places the items.
void CListViewEx::OnSize(UINT nType, int cx, int cy)
{
    Default();
    // A size that keeps the rows' length moves no item: the grid's scroll
    // bar showing up as the items grow past a screen is such a change, and
    // placing every item again there held the window for a tenth of a
    // second.
    if (m_bThumbnailMode && (cx <= 0 || ColumnsFor(cx) != m_nArrangedColumns))
        ArrangeThumbnails();
    // The first tab's grid is filled before the main window has its size,
    // and a tab's panes are laid out after their first fill: the photo the
    // loader selected and scrolled to stays in view through the layout.
    // Wine's control moves its items without repainting what it moved, so
    // the whole grid paints anew.
    Invalidate();
    if (m_bFollowSelection && !m_bLoaderRunning) {
        CListCtrl& list = GetListCtrl();
        const int item = list.GetNextItem(-1, LVNI_SELECTED);
        if (item >= 0)
            list.EnsureVisible(item, FALSE);
    }
}

void CListViewEx::OnVScroll(UINT, UINT, CScrollBar*)
{
    // The user has chosen what to look at.
    m_bFollowSelection = false;
    Default();
}

BOOL CListViewEx::OnMouseWheel(UINT, short, CPoint)
{
    m_bFollowSelection = false;
    return static_cast<BOOL>(Default());
}

// Widths from 433 to 540 all give 4 columns, so a scroll bar that narrows the client area from 520
// to 503 moves nothing. The loop's test must stay the exact opposite of the wrap test in
// PlaceNextItem, or OnSize would skip needed layouts.
int CListViewEx::ColumnsFor(int clientWidth)
{
    // PlaceNextItem's rule: an item goes on in its row while its square
    // ends left of the edge.
    int columns = 0;
    for (int x = 8; x + kThumbSize < clientWidth; x += kThumbPitch)
        ++columns;
    return columns;
}

void CListViewEx::OnPaint()
{
    if (m_bThumbnailMode) {
        PAINTSTRUCT paint;
        // BeginPaint marks the area as painted; without it Windows would keep sending WM_PAINT.
        // The report look must not call it first, as the control's own handler does so itself.
        HDC hdc = ::BeginPaint(m_hWnd, &paint);
        PaintThumbnails(hdc, CRect(paint.rcPaint));
        ::EndPaint(m_hWnd, &paint);
    } else {
        Default();
    }
}

void CListViewEx::OnDestroy()
{
    // The loader is stopped while the window still exists, since its results are applied to this
    // control.
    StopLoader();
    CListView::OnDestroy();
}

