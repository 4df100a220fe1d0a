// CResizableBar: a docking control bar that keeps its own size for each way
// it can stand (docked in a row, docked in a column, floating) and never
// goes below its minimum.
//
// This form docks and keeps its sizes; dragging its edges, sharing a row
// with other sizing bars and keeping the sizes in the profile come with
// the rest of the toolkit's docking.
#pragma once

#include "framework/Afx.h"

class CResizableBar : public CControlBar {
    DECLARE_DYNAMIC(CResizableBar)
public:
    CResizableBar();

    // Creates the child window of the bar: style's CBRS_* bits become the
    // bar style, the rest the window style. TRUE on success.
    virtual BOOL Create(LPCSTR lpszWindowName, CWnd* pParentWnd, UINT nID, DWORD dwStyle);
    // The same with the docked and floating sizes set to sizeDefault; the
    // gripper flag has no effect.
    virtual BOOL Create(LPCSTR lpszWindowName, CWnd* pParentWnd, CSize sizeDefault, BOOL bHasGripper, UINT nID,
                        DWORD dwStyle);

    // The docked size for the orientation, each side raised to its
    // minimum; a stretched bar takes the whole length.
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

    const CSize& GetHorzSize() const { return m_szHorz; }
    const CSize& GetVertSize() const { return m_szVert; }

protected:
    // Client rectangle inside the window for the bar's place: a thin frame,
    // a little more when docked.
    virtual void NcCalcClientRect(LPRECT lpRect);

    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnPaint();
    afx_msg void OnClose() {}
    DECLARE_MESSAGE_MAP()

    CSize m_szHorz;
    CSize m_szVert;
    CSize m_szFloat;
    CSize m_szMinHorz;
    CSize m_szMinVert;
    CSize m_szMinFloat;
};
