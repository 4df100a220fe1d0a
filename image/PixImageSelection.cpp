// Selection plane: rectangles, ellipses, polygons, colours and single
// pixels added to it, and its inversion, split and region forms.
#include "image/PixImage.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Keeps a selection as a plane of one byte per pixel, 255 for selected and 0 for not, stored row
// after row with the picture's width as the stride. The ellipse, polygon, colour and pixel
// additions call SelectionCreate when there is no plane and then write 255 over what is there, so
// additions accumulate. The first three also widen m_info.rSelectionBox, where top is the larger
// y. Clearing leaves that box inverted, left at the width and right at 0, so that the minimum and
// maximum tests of a later addition replace its sides.
bool CPixImage::SelectionClear()
{
    if (!m_pSelection)
        return false;
    memset(m_pSelection, 0, static_cast<size_t>(GetWidth()) * GetHeight());
    m_info.rSelectionBox.left = m_head.biWidth;
    m_info.rSelectionBox.bottom = m_head.biHeight;
    m_info.rSelectionBox.right = 0;
    m_info.rSelectionBox.top = 0;
    return true;
}

// Selects the pixels between the lower and upper arc of the ellipse inscribed in r, whose corners
// may come in either order. A rectangle less than two units wide or high has a half-axis of 0 and
// is refused, which also keeps the division by xr valid.
bool CPixImage::SelectionAddEllipse(RECT r)
{
    if (!m_pSelection && !SelectionCreate())
        return false;
    LONG w = m_head.biWidth, h = m_head.biHeight;
    int64_t xr = std::llabs(static_cast<int64_t>(r.right) - r.left) / 2;
    int64_t yr = std::llabs(static_cast<int64_t>(r.top) - r.bottom) / 2;
    if (xr == 0 || yr == 0)
        return false;
    int64_t xc = (static_cast<int64_t>(r.right) + r.left) / 2;
    int64_t yc = (static_cast<int64_t>(r.top) + r.bottom) / 2;
    // Both clamps let w and h themselves through, because the loops below use the results as
    // exclusive ends.
    auto clampx = [w](int64_t v) { return static_cast<LONG>(v < 0 ? 0 : (v > w ? w : v)); };
    auto clampy = [h](int64_t v) { return static_cast<LONG>(v < 0 ? 0 : (v > h ? h : v)); };

    RECT& box = m_info.rSelectionBox;
    box.top = clampy(box.top > yc + yr ? box.top : yc + yr);
    box.left = clampx(box.left < xc - xr ? box.left : xc - xr);
    box.right = clampx(box.right > xc + xr ? box.right : xc + xr);
    box.bottom = clampy(box.bottom < yc - yr ? box.bottom : yc - yr);

    LONG xmin = clampx(xc - xr), xmax = clampx(xc + xr);
    LONG ymin = clampy(yc - yr), ymax = clampy(yc + yr);
    for (LONG y = ymin; y < ymax; y++) {
        BYTE* row = m_pSelection + static_cast<size_t>(y) * w;
        for (LONG x = xmin; x < xmax; x++) {
            // root is the arc's height at this column as a fraction of yr. With yc = 10 and yr =
            // 10 the centre column has t = 0 and root = 1, so the lower half takes rows above 0
            // and the upper half rows below 20: rows 1 to 19.
            double t = static_cast<double>(x - xc) / static_cast<double>(xr);
            double s = 1.0 - t * t;
            double root = s > 0 ? std::sqrt(s) : 0.0;
            if (y < yc) {
                if (static_cast<int64_t>(yc - yr * root) < y)
                    row[x] = 255;
            } else {
                if (static_cast<int64_t>(yc + yr * root) > y)
                    row[x] = 255;
            }
        }
    }
    return true;
}

// Draws the outlines into a scratch plane, floods the outside from the box's edge and selects what
// the flood did not reach. A point whose x is -1 is no vertex but ends one outline and starts the
// next, so one call can add several. In the scratch plane 0 is untouched, 255 is outline and 1 is
// outside.
bool CPixImage::SelectionAddPolygon(const POINT* points, int32_t npoints)
{
    if (!points || npoints < 3)
        return false;
    if (!m_pSelection && !SelectionCreate())
        return false;
    LONG w = m_head.biWidth, h = m_head.biHeight;
    std::vector<BYTE> plane(static_cast<size_t>(w) * h, 0);
    RECT box = {w, 0, 0, h};

    auto mark = [&](int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            plane[static_cast<size_t>(y) * w + x] = 255;
    };
    // Walks the segment once by columns and once by rows. From (0,0) to (1,4) the column walk
    // marks only the two ends, while the row walk fills in rows 1 to 3; without both, the flood
    // would leak through the gaps.
    auto segment = [&](const POINT& a, const POINT& b) {
        int64_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
        // Only the part of a segment over the picture is walked.
        if (x0 != x1) {
            float slope = static_cast<float>(y1 - y0) / static_cast<float>(x1 - x0);
            int64_t step = x1 > x0 ? 1 : -1;
            // The start is moved to the picture's edge, but the row is still computed from the
            // real x0, so the visible part keeps its slope.
            int64_t from = step > 0 ? (x0 < 0 ? 0 : x0) : (x0 > w - 1 ? w - 1 : x0);
            for (int64_t x = from; step > 0 ? (x <= x1 && x < w) : (x >= x1 && x >= 0); x += step)
                mark(x, y0 + static_cast<int64_t>((x - x0) * slope));
        }
        if (y0 != y1) {
            float slope = static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0);
            int64_t step = y1 > y0 ? 1 : -1;
            int64_t from = step > 0 ? (y0 < 0 ? 0 : y0) : (y0 > h - 1 ? h - 1 : y0);
            for (int64_t y = from; step > 0 ? (y <= y1 && y < h) : (y >= y1 && y >= 0); y += step)
                mark(x0 + static_cast<int64_t>((y - y0) * slope), y);
        }
        // The box takes one pixel of margin around the segment where the picture has room, which
        // lets the flood pass around the outline.
        int64_t lo_x = (x0 < x1 ? x0 : x1) - 1, hi_x = (x0 > x1 ? x0 : x1) + 1;
        int64_t lo_y = (y0 < y1 ? y0 : y1) - 1, hi_y = (y0 > y1 ? y0 : y1) + 1;
        auto cx = [w](int64_t v) { return static_cast<LONG>(v < 0 ? 0 : (v > w - 1 ? w - 1 : v)); };
        auto cy = [h](int64_t v) { return static_cast<LONG>(v < 0 ? 0 : (v > h - 1 ? h - 1 : v)); };
        if (cx(lo_x) < box.left) box.left = cx(lo_x);
        if (cx(hi_x) > box.right) box.right = cx(hi_x);
        if (cy(lo_y) < box.bottom) box.bottom = cy(lo_y);
        if (cy(hi_y) > box.top) box.top = cy(hi_y);
    };

    int32_t first = 0;
    for (int32_t i = 0; i <= npoints; i++) {
        if (i == npoints || points[i].x == -1) {
            // The outline is points first to last, closed by the extra segment back to first. A
            // lone point or two separators in a row draw nothing.
            int32_t last = i - 1;
            for (int32_t k = first; k < last; k++)
                segment(points[k], points[k + 1]);
            if (last > first)
                segment(points[last], points[first]);
            first = i + 1;
        }
    }
    // The box is still inverted when no segment was drawn, so there is nothing to add.
    if (box.left > box.right || box.bottom > box.top)
        return true;

    // Everything reachable from the box's edge without crossing an outline
    // is outside; what is left is the outline and its inside.
    size_t bw = static_cast<size_t>(box.right - box.left + 1);
    size_t bh = static_cast<size_t>(box.top - box.bottom + 1);
    std::vector<POINT> queue;
    // A pixel is marked when it is queued, so it enters at most once per fill and this reservation
    // covers the worst case.
    queue.reserve(bw * bh + 1);
    auto at = [&](LONG x, LONG y) -> BYTE& { return plane[static_cast<size_t>(y) * w + x]; };
    auto fill = [&](LONG sx, LONG sy) {
        if (at(sx, sy))
            return;
        queue.clear();
        queue.push_back(POINT{sx, sy});
        at(sx, sy) = 1;
        for (size_t head = 0; head < queue.size(); head++) {
            POINT p = queue[head];
            const LONG nx[4] = {p.x - 1, p.x + 1, p.x, p.x};
            const LONG ny[4] = {p.y, p.y, p.y - 1, p.y + 1};
            // Spreading to four neighbours only, not diagonally, keeps the flood from slipping
            // between outline pixels that touch at a corner.
            for (int k = 0; k < 4; k++) {
                if (nx[k] < box.left || nx[k] > box.right || ny[k] < box.bottom || ny[k] > box.top)
                    continue;
                if (!at(nx[k], ny[k])) {
                    at(nx[k], ny[k]) = 1;
                    queue.push_back(POINT{nx[k], ny[k]});
                }
            }
        }
    };
    // Every edge pixel is tried as a seed, since an outline touching the picture's border can cut
    // the outside into separate pieces.
    for (LONG x = box.left; x <= box.right; x++) {
        fill(x, box.bottom);
        fill(x, box.top);
    }
    for (LONG y = box.bottom; y <= box.top; y++) {
        fill(box.left, y);
        fill(box.right, y);
    }
    for (LONG y = box.bottom; y <= box.top; y++) {
        for (LONG x = box.left; x <= box.right; x++) {
            if (at(x, y) != 1)
                m_pSelection[static_cast<size_t>(y) * w + x] = 255;
        }
    }
    RECT& sel = m_info.rSelectionBox;
    if (box.left < sel.left) sel.left = box.left;
    if (box.right > sel.right) sel.right = box.right;
    if (box.bottom < sel.bottom) sel.bottom = box.bottom;
    if (box.top > sel.top) sel.top = box.top;
    return true;
}

// Compares blue, green and red and ignores rgbReserved. It returns true even when no pixel
// matches.
bool CPixImage::SelectionAddColor(RGBQUAD c)
{
    if (!m_pSelection && !SelectionCreate())
        return false;
    RECT& box = m_info.rSelectionBox;
    for (LONG y = 0; y < m_head.biHeight; y++) {
        for (LONG x = 0; x < m_head.biWidth; x++) {
            RGBQUAD p = GetPixelColor(x, y, false);
            if (p.rgbBlue == c.rgbBlue && p.rgbGreen == c.rgbGreen && p.rgbRed == c.rgbRed) {
                m_pSelection[static_cast<size_t>(y) * m_head.biWidth + x] = 255;
                if (y > box.top) box.top = y;
                if (x < box.left) box.left = x;
                if (x > box.right) box.right = x;
                if (y < box.bottom) box.bottom = y;
            }
        }
    }
    return true;
}

bool CPixImage::SelectionAddPixel(int x, int y)
{
    if (!m_pSelection && !SelectionCreate())
        return false;
    if (!IsInside(x, y))
        return false;
    m_pSelection[static_cast<size_t>(y) * m_head.biWidth + x] = 255;
    return true;
}

bool CPixImage::SelectionInvert()
{
    if (!m_pSelection)
        return false;
    size_t n = static_cast<size_t>(GetWidth()) * GetHeight();
    for (size_t i = 0; i < n; i++)
        m_pSelection[i] = static_cast<BYTE>(~m_pSelection[i]);
    return true;
}

bool CPixImage::SelectionSplit(CPixImage* dest)
{
    if (!m_pSelection || !dest)
        return false;
    CPixImage grey(GetWidth(), GetHeight(), 8, 0);
    if (!grey.IsValid())
        return false;
    grey.SetGrayPalette();
    // Copied row by row because the image's rows are padded to four bytes while the plane's are
    // not: a width of 5 takes 8 bytes there and 5 here.
    for (uint32_t y = 0; y < GetHeight(); y++)
        memcpy(grey.GetBits(y), m_pSelection + static_cast<size_t>(y) * GetWidth(), GetWidth());
    dest->Transfer(grey);
    return true;
}
