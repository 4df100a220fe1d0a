// CEditPanel: what the four photo-editing panels of the main window's page
// bar share in their first form: a page that paints the bar's face colour
// and is freed with its window (the bar never deletes its pages).
#pragma once

#include "framework/Afx.h"

class CEditPanel : public CWnd {
    DECLARE_DYNAMIC(CEditPanel)
protected:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void PostNcDestroy() override { delete this; }
};
