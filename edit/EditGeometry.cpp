/*
 * Does the arithmetic between a tracker rectangle on the screen and the pixels of the real
 * picture, which may be shown at another size. The functions keep no state: the caller passes the
 * rectangle, the place where the picture is shown and its real size each time. Rectangles are
 * limited and placed in shown pixels, then mapped to real ones by the ratio of real to shown size;
 * TrackerOnScreen goes the opposite way. An empty shown or real size leads to a scale of 1 or to
 * no scaling, never to a division by zero.
 */
#include "edit/EditGeometry.h"

#include <algorithm>
#include <cmath>

void AdjustTrackerRect(int handle, RECT& r, const RECT& bounds, int32_t minWidth, int32_t minHeight)
{
    // Handles 0 to 3 are the corners, clockwise from the top left, and each moves two edges; 4 to
    // 7 are the top, right, bottom and left sides. Any other number, such as 8, means the whole
    // rectangle is moved.
    const bool left = handle == 0 || handle == 3 || handle == 7;
    const bool right = handle == 1 || handle == 2 || handle == 5;
    const bool top = handle == 0 || handle == 1 || handle == 4;
    const bool bottom = handle == 2 || handle == 3 || handle == 6;
    if (!left && !right && !top && !bottom) {
        // Moving: the size stays, the rectangle is pushed back inside.
        if (r.left < bounds.left) {
            // The far edge is shifted first, while r.left still holds the overshoot. With bounds
            // starting at 0, a rectangle from -5 to 25 becomes 0 to 30.
            r.right += bounds.left - r.left;
            r.left = bounds.left;
        } else if (r.right > bounds.right) {
            r.left -= r.right - bounds.right;
            r.right = bounds.right;
        }
        if (r.top < bounds.top) {
            r.bottom += bounds.top - r.top;
            r.top = bounds.top;
        } else if (r.bottom > bounds.bottom) {
            r.top -= r.bottom - bounds.bottom;
            r.bottom = bounds.bottom;
        }
        return;
    }
    // Only the dragged edge gives way; the opposite one is the anchor. With a minimum of 20 and
    // the right edge at 100, a left edge dragged to 95 goes back to 80.
    if (left) {
        if (r.left < bounds.left)
            r.left = bounds.left;
        else if (r.left + minWidth > r.right)
            r.left = r.right - minWidth;
    }
    if (right) {
        if (r.right > bounds.right)
            r.right = bounds.right;
        else if (r.left + minWidth > r.right)
            r.right = r.left + minWidth;
    }
    if (top) {
        if (r.top < bounds.top)
            r.top = bounds.top;
        else if (r.top + minHeight > r.bottom)
            r.top = r.bottom - minHeight;
    }
    if (bottom) {
        if (r.bottom > bounds.bottom)
            r.bottom = bounds.bottom;
        else if (r.top + minHeight > r.bottom)
            r.bottom = r.top + minHeight;
    }
}

// Outside the crop mode one pixel is kept free on each side, the same pixel by which
// SignatureTextRect grows the tracker, so the grown area still lies within the picture.
RECT TrackerBounds(int32_t mode, const RECT& picture)
{
    if (mode == kEditModeCrop)
        return picture;
    return RECT{picture.left + 1, picture.top + 1, picture.right - 1, picture.bottom - 1};
}

TrackerMapping MapTrackerToPicture(int32_t mode, const RECT& tracker, const RECT& picture, int32_t realWidth,
                                   int32_t realHeight)
{
    TrackerMapping m{};
    m.displayWidth = picture.right - picture.left;
    m.displayHeight = picture.bottom - picture.top;
    m.width = tracker.right - tracker.left;
    m.height = tracker.bottom - tracker.top;
    m.x = tracker.left - picture.left;
    // The meaning of y depends on the mode. For a picture shown from 0 to 100 and a tracker from
    // 60 to 90, signature text gets 90, its bottom edge counted from the top; a signature picture
    // or red-eye gets 11, counted up from the bottom; a crop gets 60.
    switch (mode) {
    case kEditModeSignatureText:
        m.y = tracker.bottom - picture.top;
        break;
    case kEditModeSignaturePicture:
    case kEditModeRedEye:
        m.y = picture.bottom - tracker.bottom + 1;
        break;
    default:
        // A crop keeps the rows the rectangle covers: its top row is the
        // first kept, as its left column is.
        m.y = tracker.top - picture.top;
        break;
    }
    // Position and size are scaled separately and cut to whole pixels: a picture 1000 wide shown
    // at 400 has a scale of 2.5, so x = 33 becomes 82. At equal sizes the values pass unchanged.
    if (m.displayWidth > 0 && m.displayHeight > 0 && (realWidth != m.displayWidth || realHeight != m.displayHeight)) {
        const double sx = static_cast<double>(realWidth) / m.displayWidth;
        const double sy = static_cast<double>(realHeight) / m.displayHeight;
        m.width = static_cast<int32_t>(m.width * sx);
        m.height = static_cast<int32_t>(m.height * sy);
        m.x = static_cast<int32_t>(m.x * sx);
        m.y = static_cast<int32_t>(m.y * sy);
    }
    return m;
}

// Edges stay fractional, so TrackerOnScreen can bring the same spot back after the shown size has
// changed without adding up rounding errors.
PictureRect TrackerOnPicture(const RECT& tracker, const RECT& picture, int32_t realWidth, int32_t realHeight)
{
    const int32_t shownW = picture.right - picture.left, shownH = picture.bottom - picture.top;
    const double sx = shownW > 0 ? static_cast<double>(realWidth) / shownW : 1.0;
    const double sy = shownH > 0 ? static_cast<double>(realHeight) / shownH : 1.0;
    return PictureRect{(tracker.left - picture.left) * sx, (tracker.top - picture.top) * sy,
                       (tracker.right - picture.left) * sx, (tracker.bottom - picture.top) * sy};
}

RECT TrackerOnScreen(int32_t mode, const PictureRect& spot, const RECT& picture, int32_t realWidth,
                     int32_t realHeight)
{
    const int32_t shownW = picture.right - picture.left, shownH = picture.bottom - picture.top;
    const double sx = realWidth > 0 ? static_cast<double>(shownW) / realWidth : 1.0;
    const double sy = realHeight > 0 ? static_cast<double>(shownH) / realHeight : 1.0;
    // Rounds to the nearest pixel: 82.5 in a picture 1000 wide and shown at 400 returns to 33.
    RECT r{picture.left + static_cast<LONG>(std::lround(spot.left * sx)),
           picture.top + static_cast<LONG>(std::lround(spot.top * sy)),
           picture.left + static_cast<LONG>(std::lround(spot.right * sx)),
           picture.top + static_cast<LONG>(std::lround(spot.bottom * sy))};
    const RECT bounds = TrackerBounds(mode, picture);
    // Handle 8 selects the move, in which the minimum sizes play no part.
    AdjustTrackerRect(8, r, bounds, 0, 0);
    // The move keeps the size, so a rectangle larger than the bounds still sticks out. With bounds
    // 1 to 99, one from -4 to 106 is moved to 1 to 111 and trimmed here to 99.
    r.left = std::max(r.left, bounds.left);
    r.top = std::max(r.top, bounds.top);
    r.right = std::min(r.right, bounds.right);
    r.bottom = std::min(r.bottom, bounds.bottom);
    return r;
}

void FitSignatureSize(int32_t width, int32_t height, int32_t& outWidth, int32_t& outHeight)
{
    const int32_t maxWidth = 125, maxHeight = 100;
    double w = width, h = height;
    // Each side is scaled by the other's reduction, before its own old value is overwritten. 200
    // by 400 first becomes 125 by 250, then 50 by 100. A smaller picture is never enlarged.
    if (w > maxWidth) {
        h = h * maxWidth / w;
        w = maxWidth;
    }
    if (h > maxHeight) {
        w = w * maxHeight / h;
        h = maxHeight;
    }
    outWidth = static_cast<int32_t>(w);
    outHeight = static_cast<int32_t>(h);
}

void FitSignatureText(int32_t textWidth, int32_t lineHeight, int32_t wrappedLines, int32_t pictureWidth,
                      int32_t& outWidth, int32_t& outHeight)
{
    // A picture width of 0 or less sets no limit. Text 300 wide on a picture 200 wide, wrapped
    // into two lines of 16, gives 200 by 32.
    outWidth = textWidth <= pictureWidth || pictureWidth <= 0 ? textWidth : pictureWidth;
    outHeight = lineHeight * (wrappedLines > 1 ? wrappedLines : 1);
}

RECT SignatureTextRect(const RECT& tracker)
{
    // Undoes the inset PlaceTrackerRect gives signature text, so the area has the full content
    // size again.
    return RECT{tracker.left - 1, tracker.top - 1, tracker.right + 1, tracker.bottom + 1};
}

SignatureTextArea MapSignatureTextArea(const RECT& tracker, const RECT& picture, int32_t realWidth,
                                       int32_t realHeight)
{
    const RECT area = SignatureTextRect(tracker);
    const int32_t shownW = picture.right - picture.left, shownH = picture.bottom - picture.top;
    SignatureTextArea m{};
    m.shownWidth = area.right - area.left;
    m.shownHeight = area.bottom - area.top;
    m.scaleX = shownW > 0 ? static_cast<double>(realWidth) / shownW : 1.0;
    m.scaleY = shownH > 0 ? static_cast<double>(realHeight) / shownH : 1.0;
    // Edges map one by one, so the area keeps to the picture however the
    // scale rounds.
    auto mapEdge = [](int32_t shown, double scale, int32_t limit) {
        int32_t v = static_cast<int32_t>(std::floor(shown * scale));
        return v < 0 ? 0 : v > limit ? limit : v;
    };
    // Width and height are differences of mapped edges, so x + width cannot pass realWidth. At a
    // scale of 1.5, edges 1 and 4 map to 1 and 6, a width of 5.
    m.x = mapEdge(area.left - picture.left, m.scaleX, realWidth);
    m.y = mapEdge(area.top - picture.top, m.scaleY, realHeight);
    m.width = mapEdge(area.right - picture.left, m.scaleX, realWidth) - m.x;
    m.height = mapEdge(area.bottom - picture.top, m.scaleY, realHeight) - m.y;
    return m;
}

SignatureTextArea MoveSignatureTextArea(const SignatureTextArea& placed, const SignatureTextArea& now,
                                        int32_t realWidth, int32_t realHeight)
{
    // An area without a shown size counts as not placed yet, and the current one is taken whole.
    if (placed.shownWidth <= 0 || placed.shownHeight <= 0)
        return now;
    SignatureTextArea moved = placed;
    moved.x = now.x;
    moved.y = now.y;
    // The placed size and scale are kept and only cut at the picture's edge: 150 wide at x = 900
    // in a picture of 1000 leaves 100.
    moved.width = std::max<int32_t>(0, std::min(placed.width, realWidth - now.x));
    moved.height = std::max<int32_t>(0, std::min(placed.height, realHeight - now.y));
    return moved;
}

SignatureTextArea ShownSignatureTextArea(const SignatureTextArea& placed, int32_t areaWidth, int32_t areaHeight,
                                         int32_t shownWidth, int32_t shownHeight, int32_t realWidth,
                                         int32_t realHeight)
{
    SignatureTextArea shown = placed;
    // The placed scale is real pixels per shown pixel at placing time; multiplying by shown over
    // real converts it to the present view. A scale of 2.5 for a picture 1000 wide, now shown at
    // 800, gives 2.
    shown.scaleX = realWidth > 0 ? placed.scaleX * shownWidth / realWidth : 1.0;
    shown.scaleY = realHeight > 0 ? placed.scaleY * shownHeight / realHeight : 1.0;
    shown.x = 0;
    shown.y = 0;
    shown.width = areaWidth;
    shown.height = areaHeight;
    return shown;
}

RECT PlaceTrackerRect(int32_t mode, const RECT& picture, int32_t contentWidth, int32_t contentHeight)
{
    const int32_t L = picture.left, T = picture.top;
    // Text is inset by a pixel on all sides, a signature picture keeps its full size but starts
    // one pixel in, and a crop starts at half the shown width and height: 400 wide gives 1 to 201.
    switch (mode) {
    case kEditModeSignatureText:
        return RECT{L + 1, T + 1, L + contentWidth - 1, T + contentHeight - 1};
    case kEditModeSignaturePicture:
        return RECT{L + 1, T + 1, L + contentWidth + 1, T + contentHeight + 1};
    case kEditModeCrop: {
        const int32_t W = picture.right - picture.left, H = picture.bottom - picture.top;
        return RECT{L + 1, T + 1, L + W / 2 + 1, T + H / 2 + 1};
    }
    default:
        return RECT{-1, -1, -1, -1};
    }
}
