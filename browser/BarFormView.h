// CBarFormView: what the bars over the main list view share (the
// move-album bar and the picture order bar): one background colour, no
// scrolling, and controls laid out on lines from the bar's left and right
// ends, each control keeping the size its template or picture gave it.
#pragma once

#include <initializer_list>

#include "framework/Afx.h"

class CBarFormView : public CFormView {
    DECLARE_DYNAMIC(CBarFormView)
public:
    static constexpr COLORREF kBackground = 0xE7E7E7;

    ~CBarFormView() override;

protected:
    explicit CBarFormView(UINT templateId);

    // A control of a line and the room after it, before the next control.
    struct LineItem {
        CWnd* control;
        int gap;
    };
    static CSize SizeOf(CWnd& control);
    // The lines' left and right ends and the first line's top, inside the
    // bar's margins.
    CRect LineArea() const;
    // Places the items one after the other from x on the line at y; the x
    // after the last item and its gap.
    static int PlaceFromLeft(int x, int y, std::initializer_list<LineItem> items);
    // Places the items one after the other so that the last ends at right.
    static void PlaceToRight(int right, int y, std::initializer_list<LineItem> items);
    // Places the bar's controls; called whenever the bar's size changes
    // (also before its controls are bound: it must check).
    virtual void Layout() = 0;

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    DECLARE_MESSAGE_MAP()

private:
    HBRUSH m_hBackground = nullptr;
};
