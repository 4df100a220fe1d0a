// CSizeableDlg: a dialog whose controls are laid out again from its window
// map whenever it is resized, and which cannot be made smaller than the
// map's minimum (nor larger than its maximum).
#pragma once

#include "framework/Afx.h"
#include "ui/LayoutManager.h"

class CSizeableDlg : public CDialog {
    DECLARE_DYNAMIC(CSizeableDlg)
public:
    // pMap: the derived dialog's window map (it must outlive the dialog).
    CSizeableDlg(UINT nIDTemplate, CWnd* pParentWnd, CWinMapEntry* pMap);

    BOOL OnInitDialog() override;
    CLayoutManager& GetLayoutManager() { return m_layout; }

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    DECLARE_MESSAGE_MAP()

    CLayoutManager m_layout;

private:
    bool m_bLaidOut = false;
};
