/*
 * Keeps a copy of a still frame and draws it stretched over the control on each paint. SetFrame
 * and ClearFrame change the frame and ask for a repaint; without a frame, painting and erasing
 * fall back to the static control.
 */
#include "edit/PreviewScreen.h"

#include <utility>

BEGIN_MESSAGE_MAP(CPreviewScreen, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CPreviewScreen::SetFrame(std::vector<uint32_t> pixels, int32_t width, int32_t height)
{
    // StretchDIBits later reads width times height pixels from this buffer, so a size that does
    // not match drops the frame, the previous one included.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        ClearFrame();
        return;
    }
    m_pixels = std::move(pixels);
    m_width = width;
    m_height = height;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CPreviewScreen::ClearFrame()
{
    if (!HasFrame())
        return;
    m_pixels.clear();
    m_width = m_height = 0;
    // The old frame's pixels are still on screen, so this repaint has to erase them.
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

BOOL CPreviewScreen::OnEraseBkgnd(CDC* pDC)
{
    // The frame covers the whole area: erasing first would only flicker.
    if (HasFrame())
        return TRUE;
    return CStatic::OnEraseBkgnd(pDC);
}

void CPreviewScreen::OnPaint()
{
    if (!HasFrame()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    CRect area;
    GetClientRect(&area);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_width;
    info.bmiHeader.biHeight = -m_height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const int oldMode = ::SetStretchBltMode(dc.GetSafeHdc(), COLORONCOLOR);
    ::StretchDIBits(dc.GetSafeHdc(), 0, 0, area.Width(), area.Height(), 0, 0, m_width, m_height, m_pixels.data(),
                    &info, DIB_RGB_COLORS, SRCCOPY);
    ::SetStretchBltMode(dc.GetSafeHdc(), oldMode);
}
