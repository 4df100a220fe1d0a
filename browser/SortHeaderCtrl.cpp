/*
 * Paints header cells and turns column widths into bytes and back. SetSortArrow stores the column
 * and direction and marks the column owner-drawn, which makes the control call DrawItem for it;
 * DrawItem compares the drawn index with the stored one to decide on an arrow. The two Serialize
 * overloads mirror each other, so their byte layouts must change together.
 */
#include "browser/SortHeaderCtrl.h"

IMPLEMENT_DYNAMIC(CSortHeaderCtrl, CHeaderCtrl)

void CSortHeaderCtrl::SetSortArrow(int column, BOOL ascending)
{
    m_nSortColumn = column;
    m_bAscending = ascending;
    HDITEMA item = {};
    // The format is read first because it also holds the justification that DrawItem uses; writing
    // the flag alone would lose it.
    item.mask = HDI_FORMAT;
    GetItem(column, &item);
    item.fmt |= HDF_OWNERDRAW;
    SetItem(column, &item);
    // The whole header repaints, so that the column sorted before loses its arrow.
    Invalidate();
}

void CSortHeaderCtrl::Serialize(std::vector<uint8_t>& out) const
{
    auto put = [&out](int32_t value) {
        // Lowest byte first: a width of 300 is stored as 2C 01 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
    };
    const int count = GetItemCount();
    put(count);
    for (int i = 0; i < count; ++i) {
        HDITEMA item = {};
        item.mask = HDI_WIDTH;
        GetItem(i, &item);
        put(item.cxy);
    }
}

bool CSortHeaderCtrl::Serialize(const uint8_t* data, size_t size)
{
    auto get = [data, size](size_t index, int32_t* value) {
        // Value `index` ends at byte (index + 1) * 4, so 8 bytes hold values 0 and 1 and a request
        // for value 2 fails.
        if (!data || (index + 1) * 4 > size)
            return false;
        uint32_t v = 0;
        for (int b = 3; b >= 0; --b)
            v = (v << 8) | data[index * 4 + static_cast<size_t>(b)];
        *value = static_cast<int32_t>(v);
        return true;
    };
    int32_t count = 0;
    if (!get(0, &count) || count != GetItemCount())
        return false;
    // All widths are read before the first is applied, so data that is cut short leaves the header
    // unchanged.
    std::vector<int32_t> widths(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        if (!get(static_cast<size_t>(i) + 1, &widths[static_cast<size_t>(i)]))
            return false;
    for (int32_t i = 0; i < count; ++i) {
        HDITEMA item = {};
        item.mask = HDI_WIDTH;
        item.cxy = widths[static_cast<size_t>(i)];
        SetItem(i, &item);
    }
    return true;
}

void CSortHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT draw)
{
    HDC dc = draw->hDC;
    const RECT column = draw->rcItem;
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, column.left, column.top, column.right, column.bottom);
    ::FillRect(dc, &column, ::GetSysColorBrush(COLOR_3DFACE));

    char text[256] = {0};
    HDITEMA item = {};
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = text;
    item.cchTextMax = sizeof(text) - 1;
    GetItem(static_cast<int>(draw->itemID), &item);
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_VCENTER | DT_END_ELLIPSIS;
    if ((item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER)
        format |= DT_CENTER;
    else if ((item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
        format |= DT_RIGHT;
    else
        format |= DT_LEFT;

    // A pressed cell shifts its text one pixel right and, as the text is centred vertically, one
    // pixel down: moving only the top by 2 moves the centre by 1.
    RECT label = column;
    if (draw->itemState & ODS_SELECTED) {
        label.left += 1;
        label.right += 1;
        label.top += 2;
    }
    // A quarter of the height is the unit for margins and arrow. In a 20-pixel header it is 5: the
    // arrow takes about the span from 15 to 5 pixels left of the right edge, and a sorted column's
    // text ends 20 pixels before it.
    const int o = (column.bottom - column.top) / 4;
    const bool sorted = static_cast<int>(draw->itemID) == m_nSortColumn;
    if (sorted)
        label.right -= 3 * o;
    label.left += o;
    label.right -= o;
    if (label.left < label.right) {
        ::SetBkMode(dc, TRANSPARENT);
        ::DrawTextA(dc, text, -1, &label, format);
    }
    if (sorted) {
        HPEN light = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DHILIGHT));
        HPEN shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DSHADOW));
        HGDIOBJ old = ::SelectObject(dc, light);
        const int r = column.right, b = column.bottom;
        // LineTo leaves out its end point, so some lines aim one pixel beyond the corner they have
        // to reach.
        if (m_bAscending) {
            ::MoveToEx(dc, r - 2 * o, o, nullptr);
            ::LineTo(dc, r - o, b - o - 1);
            ::LineTo(dc, r - 3 * o - 2, b - o - 1);
            ::SelectObject(dc, shadow);
            ::MoveToEx(dc, r - 3 * o - 1, b - o - 1, nullptr);
            ::LineTo(dc, r - 2 * o, o - 1);
        } else {
            ::MoveToEx(dc, r - o - 1, o, nullptr);
            ::LineTo(dc, r - 2 * o - 1, b - o);
            ::SelectObject(dc, shadow);
            ::MoveToEx(dc, r - 2 * o - 2, b - o, nullptr);
            ::LineTo(dc, r - 3 * o - 1, o);
            ::LineTo(dc, r - o - 1, o);
        }
        ::SelectObject(dc, old);
        ::DeleteObject(light);
        ::DeleteObject(shadow);
    }
    ::RestoreDC(dc, saved);
}
