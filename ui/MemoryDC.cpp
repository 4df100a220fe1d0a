/*
 * The constructor either builds a bitmap-backed DC or borrows the target's handle, and m_bMemory
 * tells the destructor which of the two to undo.
 */
#include "ui/MemoryDC.h"

CMemoryDC::CMemoryDC(CDC* pDC, const CRect* pRect) : m_pDC(pDC)
{
    if (pRect)
        m_rect = *pRect;
    else
        pDC->GetClipBox(&m_rect);
    const bool printing = ::GetDeviceCaps(pDC->GetSafeHdc(), TECHNOLOGY) == DT_RASPRINTER;
    if (!printing && CreateCompatibleDC(pDC)) {
        m_hBitmap = ::CreateCompatibleBitmap(pDC->GetSafeHdc(), m_rect.Width(), m_rect.Height());
        if (m_hBitmap) {
            // The origin moves to the rectangle's corner so callers keep the target's coordinates:
            // for a rectangle at (40, 20), point (40, 20) lands on bitmap pixel (0, 0).
            m_hOldBitmap = ::SelectObject(m_hDC, m_hBitmap);
            ::SetWindowOrgEx(m_hDC, m_rect.left, m_rect.top, nullptr);
            m_bMemory = true;
            return;
        }
        DeleteDC();
    }
    // No memory: draw where the target draws.
    AttachTemporary(pDC->GetSafeHdc());
}

CMemoryDC::~CMemoryDC()
{
    if (!m_bMemory) {
        // The handle is the target's own, so it is let go and not deleted.
        DetachTemporary();
        return;
    }
    ::BitBlt(m_pDC->GetSafeHdc(), m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hDC, m_rect.left,
             m_rect.top, SRCCOPY);
    ::SelectObject(m_hDC, m_hOldBitmap);
    ::DeleteObject(m_hBitmap);
    DeleteDC();
}
