// The thumbnail look of CListViewEx paints itself.
//
// Under Wine the list control's own paint costs tens of milliseconds
// whether it holds a page of items or thousands: it draws each visible item
// through its notifications, where the grid drew the picture a second time,
// and the system's drawing of an image-list image alone takes a tenth of a
// millisecond and more. The loader's image batches and every uncovering of
// the window ask for such paints again and again while an album fills. The
// grid's items sit in rows in index order, so a paint finds its items by
// bisection and copies each picture once, straight from the image list's
// pixels.
#include <algorithm>

#include "browser/ListViewEx.h"

namespace {
const COLORREF kFrameColour = 0xE4E4E4;

class CSolidBrush {
public:
    explicit CSolidBrush(COLORREF colour) : m_brush(::CreateSolidBrush(colour)) {}
    ~CSolidBrush() { ::DeleteObject(m_brush); }
    HBRUSH Get() const { return m_brush; }

private:
    CSolidBrush(const CSolidBrush&) = delete;
    CSolidBrush& operator=(const CSolidBrush&) = delete;
    HBRUSH m_brush;
};

CRect MovedBy(const CRect& rect, CPoint by)
{
    return CRect(rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y);
}

// The part of a caption line the caption covers: its text as DrawText
// lays it out with `format`, two pixels to spare on each side, centred,
// never wider than the line.
CRect CaptionArea(HDC hdc, const char* text, const CRect& line, UINT format)
{
    RECT measured = line;
    ::DrawTextA(hdc, text, -1, &measured, format | DT_CALCRECT);
    const int width = std::min(static_cast<int>(measured.right - measured.left) + 4, line.Width());
    const int left = line.left + (line.Width() - width) / 2;
    return CRect(left, line.top, left + width, line.bottom);
}

// A selected or drop-target caption stands on a fill of its own, with the
// text colour made for it: the highlight while it is the live choice (the
// grid has the focus, or a drag points at the item), the button face once
// the focus has gone, as the control shows a selection that stays.
void FillMarkedCaption(HDC hdc, const CRect& caption, bool live)
{
    ::FillRect(hdc, &caption, ::GetSysColorBrush(live ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    ::SetTextColor(hdc, ::GetSysColor(live ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
}

const int kTickBoxSize = 12;
}  // namespace

CListViewEx::ThumbnailCell CListViewEx::CellOf(const CRect& icon, const CRect& label)
{
    ThumbnailCell cell;
    const int left = icon.left + (icon.Width() - kThumbSize) / 2;
    const int top = icon.top + std::max(0, static_cast<int>(icon.Height() - kThumbSize) / 2);
    cell.square = CRect(left, top, left + kThumbSize, top + kThumbSize);
    cell.tickBox = CRect(left, label.top, left + kTickBoxSize, label.top + kTickBoxSize);
    cell.caption = CRect(left + kTickBoxSize + 1, label.top, cell.square.right + 1, label.top + kTickBoxSize);
    return cell;
}

BOOL CListViewEx::OnEraseBkgnd(CDC* pDC)
{
    // The paint fills the background itself, once, beside the items.
    if (m_bThumbnailMode)
        return TRUE;
    return static_cast<BOOL>(Default());
}

LRESULT CListViewEx::OnPrintClient(WPARAM wParam, LPARAM)
{
    if (!m_bThumbnailMode)
        return Default();
    CRect client;
    GetClientRect(&client);
    PaintThumbnails(reinterpret_cast<HDC>(wParam), client);
    return 0;
}

void CListViewEx::PaintThumbnails(HDC hdc, const CRect& area)
{
    {
        CSolidBrush background(GetBkColor());
        ::FillRect(hdc, &area, background.Get());
    }
    CListCtrl& list = GetListCtrl();
    const int count = list.GetItemCount();
    if (count == 0 || area.IsRectEmpty())
        return;
    // Every item has the same shape: its rectangles are measured once, on
    // the first item, as offsets from its position, and each item needs
    // only its position from the control.
    ThumbnailShape shape;
    POINT first = {};
    SendMessage(LVM_GETITEMPOSITION, 0, reinterpret_cast<LPARAM>(&first));
    CRect bounds, icon, label;
    list.GetItemRect(0, &bounds, LVIR_BOUNDS);
    list.GetItemRect(0, &icon, LVIR_ICON);
    list.GetItemRect(0, &label, LVIR_LABEL);
    // The control's own origin for an item's rectangles is its position,
    // less the scrolled-off part of the grid.
    const CPoint origin(bounds.left, bounds.top);
    shape.bounds = CRect(0, 0, bounds.Width(), bounds.Height());
    shape.icon = MovedBy(icon, CPoint(-origin.x, -origin.y));
    shape.label = CRect(0, label.top - origin.y, bounds.Width(), label.bottom - origin.y);
    shape.scroll = CSize(origin.x - first.x, origin.y - first.y);
    shape.focused = ::GetFocus() == m_hWnd;
    auto topOf = [this, &shape](int item) {
        POINT at = {};
        SendMessage(LVM_GETITEMPOSITION, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&at));
        return CPoint(at) + shape.scroll;
    };
    // The first item whose bounds end below the area's top.
    int low = 0, high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (topOf(middle).y + shape.bounds.bottom <= area.top)
            low = middle + 1;
        else
            high = middle;
    }
    HGDIOBJ oldFont = ::SelectObject(hdc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    const int oldMode = ::SetBkMode(hdc, TRANSPARENT);
    const COLORREF oldText = ::GetTextColor(hdc);
    shape.framePen = ::CreatePen(PS_SOLID, 1, kFrameColour);
    // The image list's pixels, where they can be read in place.
    IMAGEINFO info = {};
    DIBSECTION section = {};
    if (m_thumbnails.GetSafeHandle() && ::ImageList_GetImageInfo(m_thumbnails, 0, &info) && info.hbmImage &&
        ::GetObjectA(info.hbmImage, sizeof(section), &section) == sizeof(section) && section.dsBm.bmBits &&
        section.dsBmih.biBitCount >= 24 && section.dsBmih.biCompression == BI_RGB) {
        ::GdiFlush();
        shape.images = section;
        shape.bitmap = info.hbmImage;
    }
    for (int item = low; item < count; ++item) {
        const CPoint at = topOf(item);
        if (at.y >= area.bottom)
            break;
        CRect shown;
        if (shown.IntersectRect(MovedBy(shape.bounds, at), &area))
            PaintThumbnailItem(hdc, item, at, shape);
    }
    ::DeleteObject(shape.framePen);
    ::SetTextColor(hdc, oldText);
    ::SetBkMode(hdc, oldMode);
    ::SelectObject(hdc, oldFont);
}

void CListViewEx::PaintThumbnailItem(HDC hdc, int item, CPoint at, const ThumbnailShape& shape)
{
    CListCtrl& list = GetListCtrl();
    char text[260] = {0};
    LVITEMA lvItem = {};
    lvItem.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    lvItem.iItem = item;
    lvItem.pszText = text;
    lvItem.cchTextMax = sizeof(text);
    lvItem.stateMask = LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED;
    if (!list.GetItem(&lvItem))
        return;
    const bool selected = (lvItem.state & LVIS_SELECTED) != 0;
    const bool marked = selected || (lvItem.state & LVIS_DROPHILITED) != 0;
    const CRect icon = MovedBy(shape.icon, at);
    const CRect label = MovedBy(shape.label, at);
    const ThumbnailCell cell = CellOf(icon, label);
    const CRect& square = cell.square;

    if (g_bShowCheckBoxes) {
        // The move-album bar's look: a white cell, a tick box before the
        // caption.
        ::FillRect(hdc, &icon, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        DrawThumbnailImage(hdc, lvItem.iImage, square.TopLeft(), shape);
        DrawFrame(hdc, icon, square, selected, shape.framePen);
        RECT box = cell.tickBox;
        ::DrawFrameControl(hdc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (IsTicked(GetItemKey(item)) ? DFCS_CHECKED : 0));
        // The caption line lies below the white cell, on the grid's own
        // background: the highlight text colour alone would not show there.
        const UINT format = DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_WORD_ELLIPSIS;
        if (selected)
            FillMarkedCaption(hdc, CaptionArea(hdc, text, cell.caption, format), shape.focused);
        else
            ::SetTextColor(hdc, ::GetSysColor(COLOR_BTNTEXT));
        RECT textBox = cell.caption;
        ::DrawTextA(hdc, text, -1, &textBox, format);
        return;
    }
    // While items are dragged only the dragged ones keep their picture.
    if (selected || !m_bDragging)
        DrawThumbnailImage(hdc, lvItem.iImage, square.TopLeft(), shape);
    if (!m_bDragMode)
        DrawFrame(hdc, icon, square, selected, shape.framePen);
    // The caption (fitted to one line when it was added), highlighted while
    // the item is selected or a drop target.
    const UINT format = DT_CENTER | DT_SINGLELINE | DT_NOPREFIX;
    const CRect caption = CaptionArea(hdc, text, label, format);
    if (marked)
        FillMarkedCaption(hdc, caption, shape.focused || (lvItem.state & LVIS_DROPHILITED) != 0);
    else
        ::SetTextColor(hdc, ::GetSysColor(COLOR_WINDOWTEXT));
    RECT textBox = caption;
    ::DrawTextA(hdc, text, -1, &textBox, format | DT_END_ELLIPSIS);
    if (shape.focused && (lvItem.state & LVIS_FOCUSED))
        ::DrawFocusRect(hdc, &caption);
}

void CListViewEx::DrawThumbnailImage(HDC hdc, int image, CPoint at, const ThumbnailShape& shape)
{
    IMAGEINFO info = {};
    if (!shape.images.dsBm.bmBits || !::ImageList_GetImageInfo(m_thumbnails, image, &info) ||
        info.hbmImage != shape.bitmap) {
        // The system's own drawing of the image list costs a tenth of a
        // millisecond and more an image under Wine; it stays for lists
        // whose pixels cannot be read in place.
        ::ImageList_Draw(m_thumbnails, image, hdc, at.x, at.y, ILD_NORMAL);
        return;
    }
    // Straight from the image list's own pixels. A bottom-up bitmap counts
    // its source rows from the bottom.
    BITMAPINFO header = {};
    header.bmiHeader = shape.images.dsBmih;
    header.bmiHeader.biSizeImage = 0;
    const int height = std::abs(static_cast<int>(header.bmiHeader.biHeight));
    const RECT& place = info.rcImage;
    const int width = place.right - place.left, rows = place.bottom - place.top;
    const int sourceY = header.bmiHeader.biHeight > 0 ? height - place.bottom : place.top;
    ::StretchDIBits(hdc, at.x, at.y, width, rows, place.left, sourceY, width, rows, shape.images.dsBm.bmBits, &header,
                    DIB_RGB_COLORS, SRCCOPY);
}

void CListViewEx::DrawFrame(HDC hdc, const CRect& iconRect, const CRect& square, bool selected, HPEN framePen)
{
    HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(HOLLOW_BRUSH));
    if (selected) {
        const int width = std::max(1, static_cast<int>(std::min(square.left - iconRect.left, square.top - iconRect.top)));
        LOGBRUSH brush = {BS_SOLID, ::GetSysColor(COLOR_HIGHLIGHT), 0};
        HPEN pen = ::ExtCreatePen(PS_GEOMETRIC | PS_INSIDEFRAME, static_cast<DWORD>(width), &brush, 0, nullptr);
        HGDIOBJ oldPen = ::SelectObject(hdc, pen);
        ::Rectangle(hdc, square.left - width, square.top - width, square.right + width - 1, square.bottom + width - 1);
        ::SelectObject(hdc, oldPen);
        ::DeleteObject(pen);
    } else {
        HGDIOBJ oldPen = ::SelectObject(hdc, framePen);
        ::Rectangle(hdc, square.left, square.top, square.right, square.bottom);
        ::SelectObject(hdc, oldPen);
    }
    ::SelectObject(hdc, oldBrush);
}
