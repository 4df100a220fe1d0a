// The album dialogs: CMyAlbumDlg makes or edits a photo album (tabs "L"
// and "O") or a video album (tab "V", with the media wording), CAlbumDlg a
// wallpaper album (tab "W"). Both check the name and the category, refuse
// a second album of one name in a category, make the category when a new
// name was typed, write the row and make the album its category's
// default. A failure keeps the dialog open with a message.
#pragma once

#include <cstdint>

#include "framework/Afx.h"
#include "ui/DialogFont.h"

class CMyAlbumDlg : public CDialog {
public:
    enum { IDD = 134 };
    explicit CMyAlbumDlg(CWnd* pParent = nullptr);

    // Outputs of OK for the year categories (type "L").
    BOOL m_bYearCategoryCreated = FALSE;
    int32_t m_nYearCategory = 0;
    int32_t m_nOldYearCategory = 0;
    CString m_strYear;
    // Output: the category was new and OK made it.
    BOOL m_bCategoryCreated = FALSE;
    BOOL m_bIsNew = TRUE;
    CString m_strTakeDate;
    // Inputs: the album's type letter, the album (0: a new one), the
    // category to preselect, the video wording. UID and PUID are outputs too.
    CString m_strType = "L";
    int32_t m_nUID = 0;
    int32_t m_nPUID = 0;
    int32_t m_nVLUID = 0;
    CString m_strName, m_strNotes, m_strTakePlace, m_strPersons, m_strKeywords, m_strLastUpdate;
    CString m_strCategory;
    bool m_bVideo = false;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSubmit() { OnOK(); }
    afx_msg void OnCancelButton() { OnCancel(); }
    afx_msg void OnCategorySelChange();
    afx_msg void OnCategoryEditChange();
    DECLARE_MESSAGE_MAP()

private:
    // Everything OK writes, in one transaction; false (after telling the
    // user) when the dialog must stay open.
    bool Save(int32_t category, bool categoryMissing);

    CDialogFont m_font;
    CComboBox m_category;
    CString m_strTitle;
    COleDateTime m_date;
    // The album's TakeDate as loaded (empty for a new album), and the
    // picker's date as it was shown: the picker edits the date only, and
    // the stored time of day stays.
    CString m_strStoredTakeDate, m_strShownDate;
};

class CAlbumDlg : public CDialog {
public:
    enum { IDD = 133 };
    explicit CAlbumDlg(CWnd* pParent = nullptr);

    CString m_strType = "W";
    int32_t m_nUID = 0;
    int32_t m_nPUID = 0;
    CString m_strName, m_strNotes;
    BOOL m_bCategoryCreated = FALSE;
    BOOL m_bIsNew = TRUE;
    CString m_strCategory;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSubmit() { OnOK(); }
    afx_msg void OnCancelButton() { OnCancel(); }
    afx_msg void OnCategorySelChange();
    afx_msg void OnCategoryEditChange();
    DECLARE_MESSAGE_MAP()

private:
    CDialogFont m_font;
    CComboBox m_category;
};

// Runs the album dialog of the type (the wallpaper one for "W") for a new
// album in category (0: the first) or for the album to edit; true on OK
// with the album and its category.
bool RunAlbumDialog(CWnd* parent, const char* type, int32_t editAlbum, int32_t category, int32_t* album,
                    int32_t* albumCategory);
// The import's new-album editor: a new album of kind ("L" or "V").
bool RunNewAlbumDialog(CWnd* parent, const char* kind, int32_t* album, int32_t* category);
