/*
 * Renders pictures into framed 100 x 100 squares. Render draws through GDI into a bitmap whose
 * pixels are also reachable as memory, and RenderTo copies those rows out. For a picture that
 * already has the right size and depth RenderTo copies its rows directly, and the canvas bitmap
 * keeps what it held before.
 */
#include "browser/ThumbnailRender.h"

#include <cstring>

#include "image/PixImage.h"

namespace {
const int kSize = 100;
const size_t kRowBytes = static_cast<size_t>(kSize) * 3;

// The frame round the square, as FrameRect draws it with a one-pixel brush.
void DrawFrame(unsigned char* at, size_t stride)
{
    const unsigned char frame[3] = {0, 0, 192};  // RGB(192, 0, 0), stored blue first
    for (int x = 0; x < kSize; ++x) {
        std::memcpy(at + x * 3, frame, 3);
        std::memcpy(at + stride * (kSize - 1) + x * 3, frame, 3);
    }
    // The corners belong to the top and bottom rows, so the sides run from row 1 to 98. The right
    // pixel starts at byte 297.
    for (int y = 1; y < kSize - 1; ++y) {
        std::memcpy(at + stride * y, frame, 3);
        std::memcpy(at + stride * y + (kSize - 1) * 3, frame, 3);
    }
}
}  // namespace

CThumbnailCanvas::CThumbnailCanvas()
{
    m_dc = ::CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kSize;
    // A negative height puts the top row first in memory, the order in which RenderTo reads it.
    info.bmiHeader.biHeight = -kSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // If this fails the handle stays null and Render returns false. The pixel memory belongs to
    // the bitmap and goes with it.
    m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
}

CThumbnailCanvas::~CThumbnailCanvas()
{
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
    if (m_dc)
        ::DeleteDC(m_dc);
}

bool CThumbnailCanvas::Render(CPixImage& image)
{
    if (!m_dc || !m_bitmap || image.GetWidth() == 0 || image.GetHeight() == 0)
        return false;
    // Height over width: 400 x 200 gives 0.5, so the picture becomes 100 x 50 at y 25, while 200 x
    // 400 gives 2 and becomes 50 x 100 at x 25.
    const float ratio = static_cast<float>(image.GetHeight()) / static_cast<float>(image.GetWidth());
    int x = 0, y = 0, width = kSize, height = kSize;
    if (ratio > 1.0f) {
        width = static_cast<int>(kSize / ratio);
        x = (kSize - width) / 2;
    } else {
        height = static_cast<int>(kSize * ratio);
        y = (kSize - height) / 2;
    }
    ::GdiFlush();
    // Rows of a 24-bit DIB are padded to four bytes: 100 * 3 = 300 is.
    std::memset(m_bits, 0xFF, static_cast<size_t>(kSize) * kSize * 3);
    HGDIOBJ old = ::SelectObject(m_dc, m_bitmap);
    image.Stretch(m_dc, x, y, width, height, SRCCOPY);
    // The frame is drawn after the picture and covers its outermost pixels.
    HBRUSH frame = ::CreateSolidBrush(RGB(192, 0, 0));
    const RECT square = {0, 0, kSize, kSize};
    ::FrameRect(m_dc, &square, frame);
    ::DeleteObject(frame);
    ::SelectObject(m_dc, old);
    ::GdiFlush();
    // The flush before this makes GDI finish its queued drawing, so the pixels can be read
    // directly.
    return true;
}

bool CThumbnailCanvas::RenderTo(CPixImage& image, unsigned char* at, size_t stride)
{
    if (image.GetWidth() == kSize && image.GetHeight() == kSize && image.GetBpp() == 24) {
        // Stored rows run from the bottom up.
        for (int row = 0; row < kSize; ++row) {
            // Row 0 of the output is stored row 99. A missing row ends the copy with the rows
            // before it already written.
            const BYTE* from = image.GetBits(static_cast<uint32_t>(kSize - 1 - row));
            if (!from)
                return false;
            std::memcpy(at + stride * row, from, kRowBytes);
        }
        DrawFrame(at, stride);
        return true;
    }
    if (!Render(image))
        return false;
    const unsigned char* from = static_cast<const unsigned char*>(m_bits);
    for (int row = 0; row < kSize; ++row)
        std::memcpy(at + stride * row, from + kRowBytes * row, kRowBytes);
    return true;
}
