#include "browser/ThumbnailRender.h"

#include <cstring>

#include "image/PixImage.h"

namespace {
const int kSize = 100;
}

CThumbnailCanvas::CThumbnailCanvas()
{
    m_dc = ::CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kSize;
    info.bmiHeader.biHeight = -kSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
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
    HBRUSH frame = ::CreateSolidBrush(RGB(192, 0, 0));
    const RECT square = {0, 0, kSize, kSize};
    ::FrameRect(m_dc, &square, frame);
    ::DeleteObject(frame);
    ::SelectObject(m_dc, old);
    ::GdiFlush();
    return true;
}
