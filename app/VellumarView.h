// CVellumarView: the main list view of the frame's first pane. In this form
// it fills the frame's client area with the browser panes' background; the
// thumbnails join it with the album browser.
#pragma once

#include "framework/Afx.h"

class CVellumarView : public CView {
    DECLARE_DYNCREATE(CVellumarView)
public:
    CVellumarView() = default;

    void OnDraw(CDC* pDC) override;
};
