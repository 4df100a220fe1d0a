// CSelectCameraDlg: asks which camera to use when more than one is
// present. With none present it says so and closes.
#pragma once

#include "framework/Afx.h"
#include "ui/DialogFont.h"
#include "ui/ImageButton.h"

class CSelectCameraDlg : public CDialog {
    DECLARE_DYNAMIC(CSelectCameraDlg)
public:
    enum { IDD = 193, kDeviceComboId = 1196, kOkId = 1195 };

    explicit CSelectCameraDlg(CWnd* pParent = nullptr);

    // After OK: the chosen device's index in the enumerator's order; -1
    // when none was chosen.
    int GetDeviceIndex() const { return m_nDevice; }

    BOOL OnInitDialog() override;

protected:
    afx_msg void OnChoose();
    DECLARE_MESSAGE_MAP()

private:
    int m_nDevice = -1;
    CComboBox m_devices;
    CImageButton m_ok;
    CDialogFont m_font;
};
