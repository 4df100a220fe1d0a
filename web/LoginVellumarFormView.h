// CLoginVellumarFormView: what a web tab shows while the user is not
// logged in to the album web service: a background picture with the user
// name and password fields, a remember-me box and two active areas of the
// picture, one that logs in and one that opens the service's register
// page, each with its tooltip. Enter in the view logs in as well.
//
// The view knows the session and the main window only through what the
// program installs: the session, the callback that shows the web content
// once the login succeeded, and the test whether the main window may be
// laid out yet.
#pragma once

#include <functional>

#include "framework/Afx.h"
#include "framework/FormView.h"
#include "framework/ToolTipCtrl.h"
#include "ui/DialogFont.h"
#include "ui/PictureBox.h"

class CWebSession;

class CLoginVellumarFormView : public CFormView {
    DECLARE_DYNCREATE(CLoginVellumarFormView)
public:
    // The picture's size and, relative to its top-left corner, the places
    // of the fields and the two active areas.
    static constexpr int kPictureWidth = 402;
    static constexpr int kPictureHeight = 240;
    static const RECT kUserRect, kPasswordRect, kRememberRect, kLoginArea, kRegisterArea;
    static constexpr UINT_PTR kLoginToolId = 111111110;
    static constexpr UINT_PTR kRegisterToolId = 111111111;
    static constexpr COLORREF kBackground = RGB(231, 231, 231);

    CLoginVellumarFormView();

    void SetSession(CWebSession* session) { m_pSession = session; }
    void SetLoggedInHandler(std::function<void()> handler) { m_onLoggedIn = std::move(handler); }
    void SetMayLayout(std::function<bool()> test) { m_mayLayout = std::move(test); }

    // The fields from the saved login (the password only when it was
    // remembered); nothing changes when none is saved.
    void FillSavedLogin();
    // Signs in with the two fields. True when the session holds a token
    // afterwards (also when it held one already).
    bool Login();
    // The two active areas in client coordinates (after the first layout).
    CRect GetLoginArea() const;
    CRect GetRegisterArea() const;
    CToolTipCtrl& GetToolTip() { return m_wndToolTip; }

    void OnInitialUpdate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void ShowAreaTip(UINT_PTR id, const CRect& area, const char* textKey);

    CPictureBox m_wndPicture;
    CDialogFont m_font;
    CToolTipCtrl m_wndToolTip;
    CWebSession* m_pSession = nullptr;
    std::function<void()> m_onLoggedIn;
    std::function<bool()> m_mayLayout;
    int m_nPictureLeft = 0;
    int m_nPictureTop = 0;
    bool m_bPlaced = false;
};
