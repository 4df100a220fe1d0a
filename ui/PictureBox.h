// CPictureBox: a static control that owns one picture and paints it
// centred and fitted into its client area (never enlarged), without
// flicker. With the notify flag set it tells its parent after every paint
// (the registered message "VELLUMAR_312507ADA241440aAB7D43225B86B8EC"), so
// that the parent can draw over the picture.
#pragma once

#include <cstdint>

#include "framework/Afx.h"

class CPixImage;

class CPictureBox : public CStatic {
    DECLARE_DYNCREATE(CPictureBox)
public:
    CPictureBox();
    ~CPictureBox() override;

    // Shows pImage (null: nothing) and takes ownership of it; the old
    // picture is freed. The layout follows at the next paint.
    void SetImage(CPixImage* pImage);
    // Frees the picture.
    void Clear();
    CPixImage* GetImage() const { return m_pImage; }

    // Where the picture is drawn in client coordinates; empty before the
    // first layout and without a picture.
    CRect GetDrawRect() const;
    // The picture's size fitted into a box of boxWidth x boxHeight keeping
    // its shape, never larger than the picture.
    static CSize FitSize(int32_t imageWidth, int32_t imageHeight, int32_t boxWidth, int32_t boxHeight);
    // The message the parent receives after a paint.
    static UINT PaintedMessage();

    int32_t m_nOffsetX = 0;
    int32_t m_nOffsetY = 0;
    COLORREF m_crBackground = 0;
    int32_t m_nOwnerFlag = 0;
    int32_t m_bNotify = 0;

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    void ComputeLayout();

    CPixImage* m_pImage = nullptr;
    CSize* m_pDrawSize = nullptr;
};
