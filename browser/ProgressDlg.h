// CProgressDlg: the small semi-transparent modeless window that shows the
// progress of an import, a synchronisation or an upload: a title line, up
// to three detail lines and, for imports, a Stop button. Its users create,
// place, write and destroy it; it never closes itself (Escape, Enter and
// the close command do nothing).
#pragma once

#include <functional>

#include "framework/Afx.h"
#include "ui/ImageButton.h"
#include "ui/LabelCtrl.h"

class CProgressDlg : public CDialog {
public:
    enum { IDD = 191, IDC_TITLE = 1178, IDC_DETAIL1 = 1179, IDC_DETAIL2 = 1180, IDC_STATUS = 1181, IDC_STOP = 1191 };

    CProgressDlg(BOOL uploadLayout, BOOL showStop, CWnd* pParent = nullptr);
    ~CProgressDlg() override;

    // The modeless window from the window's own template (260 x 102
    // dialog units, no caption).
    BOOL Create(CWnd* pParentWnd);
    // What Stop does: the import installs the setting of its stop flag.
    void SetStopHandler(std::function<void()> handler) { m_onStop = std::move(handler); }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override {}
    void OnCancel() override {}

    CLabelCtrl m_title;
    CLabelCtrl m_detail1;
    CLabelCtrl m_detail2;
    CLabelCtrl m_status;
    BOOL m_bUploadLayout;
    // Set by the creator once the window exists: only then does a size
    // change arrange the controls.
    BOOL m_bLayoutReady = FALSE;
    BOOL m_bShowStop;
    CImageButton m_stop;

protected:
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose() {}
    afx_msg void OnStop();
    DECLARE_MESSAGE_MAP()

    HBRUSH m_background = nullptr;
    std::function<void()> m_onStop;
};
