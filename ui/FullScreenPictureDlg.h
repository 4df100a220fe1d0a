// CFullScreenPictureDlg: shows one picture over the whole monitor for a
// moment. It closes by itself 3 seconds after it first paints, on Esc, on
// a click and when the mouse moves more than 10 pixels.
#pragma once

#include <cstdint>

#include "framework/Afx.h"
#include "ui/PictureBox.h"
#include "ui/SizeableDlg.h"

class CFullScreenPictureDlg : public CSizeableDlg {
public:
    // The dialog template and its picture control (the program's resources
    // carry both under these ids).
    enum { IDD = 196, kPictureId = 196 };
    static constexpr UINT_PTR kCloseTimer = 1000;
    static constexpr UINT kShowMilliseconds = 3000;
    static constexpr int32_t kMoveTolerance = 10;

    explicit CFullScreenPictureDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnCancel() override;

    // Holds the picture; hand it one (SetImage) before DoModal.
    CPictureBox m_wndPicture;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int32_t m_nFirstX = 0;
    int32_t m_nFirstY = 0;
    bool m_bMoved = false;
    UINT_PTR m_nTimer = 0;
};
