// CMemoryDC: an off-screen device context over a rectangle of a target DC.
// What is drawn into it reaches the target in one copy when it goes out of
// scope, so a control that paints in several layers does not flicker. On a
// printing DC it draws straight to the printer.
#pragma once

#include "framework/Afx.h"

class CMemoryDC : public CDC {
public:
    // The rectangle painted: pRect, or the target's clip box when null.
    explicit CMemoryDC(CDC* pDC, const CRect* pRect = nullptr);
    // Copies the off-screen picture to the target.
    ~CMemoryDC() override;

    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

    const CRect& GetRect() const { return m_rect; }

private:
    CDC* m_pDC;
    CRect m_rect;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
    bool m_bMemory = false;
};
