// CPhotoInfoDlg: the photo view's properties dialog: renames a photo, edits
// its notes and moves it to another album of its type (file and rows
// together). CMyPhotoDlg (MyPhotoDlg.h) is the fuller attributes dialog.
#pragma once

#include <cstdint>

#include "framework/Afx.h"
#include "ui/DialogFont.h"

class CPhotoInfoDlg : public CDialog {
public:
    enum { IDD = 135 };
    explicit CPhotoInfoDlg(CWnd* pParent = nullptr);

    // Inputs: the photo, its album and the tab's type letter. After OK the
    // chosen category and album and the new name.
    int32_t m_nPhotoUID = 0;
    int32_t m_nCategoryUID = 0;
    int32_t m_nAlbumUID = 0;
    int32_t m_nOrderNum = 0;
    CString m_strType;
    CString m_strName;
    CString m_strNotes;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSubmit() { OnOK(); }
    afx_msg void OnCancelButton() { OnCancel(); }
    afx_msg void OnCategoryChange();
    DECLARE_MESSAGE_MAP()

private:
    CDialogFont m_font;
    CComboBox m_categories;
    CComboBox m_albums;
};

// The photo view's properties command: the dialog for the photo of that
// album on the tab of type; true when OK changed it (the caller shows the
// photo again).
bool EditPhotoProperties(CWnd* parent, const char* type, int32_t albumUID, int32_t photoUID);
