// CHyperLinkCtrl: a static text control turned into a web link. It shows
// its text in link colours, underlined as its mode says, with the hand
// cursor and a tooltip naming the address, and opens the address in the
// user's browser when clicked.
#pragma once

#include "framework/Afx.h"

class CHyperLinkCtrl : public CStatic {
    DECLARE_DYNAMIC(CHyperLinkCtrl)
public:
    enum {
        ulHover = -1,   // underlined while the mouse is over it
        ulNone = 0,     // never underlined
        ulAlways = 1,   // always underlined
    };

    CHyperLinkCtrl();
    ~CHyperLinkCtrl() override;

    // Keeps the address; a live control fits itself to its text and shows
    // the address as its tooltip.
    void SetURL(const char* url);
    const CString& GetURL() const { return m_strURL; }
    // ulAlways, ulHover or ulNone (any other value).
    void SetUnderlineMode(int mode);
    int GetUnderlineMode() const { return m_nUnderline; }
    bool IsVisited() const { return m_bVisited; }

    // Opens url with the program registered for web pages; true when a
    // program was started.
    static bool OpenURL(const char* url, int showCommand);

    BOOL DestroyWindow() override;

    COLORREF m_crLink = 0xEE0000;
    COLORREF m_crVisited = 0x8B1A55;
    COLORREF m_crHover = 0x0000FF;

protected:
    void PreSubclassWindow() override;

    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClicked();
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    enum { kHoverTimer = 100, kHoverPeriod = 100 };

    void CreateFonts();
    void FitToText();
    void UpdateTooltip();
    HFONT FontForState(bool hovered) const;

    bool m_bVisited = false;
    bool m_bHover = false;
    int m_nUnderline = ulHover;
    bool m_bFitToText = true;
    CString m_strURL;
    HFONT m_hUnderlined = nullptr;
    HFONT m_hPlain = nullptr;
    HWND m_hToolTip = nullptr;
    HCURSOR m_hHandCursor = nullptr;
};
