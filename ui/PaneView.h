// CPaneView: the first form of a pane's view, which paints the panes'
// background colour until the view grows into its full form with windows
// of its own.
#pragma once

#include "framework/Afx.h"

class CPaneView : public CView {
    DECLARE_DYNAMIC(CPaneView)
public:
    void OnDraw(CDC* pDC) override;
};
