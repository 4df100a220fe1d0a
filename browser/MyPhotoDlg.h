// CMyPhotoDlg: the attributes of one photo or video of the library: name,
// notes, date, place, persons, keywords, a score of 1 to 5 and its album.
// A web photo ("O") goes to the album service first. Choosing another
// album moves the item: file, row, counts, covers and order numbers.
#pragma once

#include <cstdint>

#include "framework/Afx.h"
#include "ui/DialogFont.h"

class CMyPhotoDlg : public CDialog {
public:
    enum { IDD = 137 };
    explicit CMyPhotoDlg(CWnd* pParent = nullptr);

    // Inputs: the item, its album, its album's type letter, the video
    // wording. After OK the chosen album and category and the new name.
    bool m_bVideo = false;
    int32_t m_nUID = 0;
    int32_t m_nCategoryUID = 0;
    int32_t m_nAlbumUID = 0;
    int32_t m_nOrderNum = 0;
    CString m_strType;
    int m_nScore = 0;
    CString m_strName, m_strNotes, m_strTakeDate, m_strTakePlace, m_strPersons, m_strKeywords;
    CString m_strLastUpdate;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSubmit() { OnOK(); }
    afx_msg void OnCancelButton() { OnCancel(); }
    afx_msg void OnSelChangeCategory();
    afx_msg void OnScore1() { m_nScore = 1; }
    afx_msg void OnScore2() { m_nScore = 2; }
    afx_msg void OnScore3() { m_nScore = 3; }
    afx_msg void OnScore4() { m_nScore = 4; }
    afx_msg void OnScore5() { m_nScore = 5; }
    DECLARE_MESSAGE_MAP()

private:
    bool IsVideoType() const { return m_strType.CompareNoCase("V") == 0; }
    // The date text to write: the picker edits the date only, so the
    // stored time of day (the camera's, read at import) stays.
    CString TakeDateToWrite();

    CDialogFont m_font;
    CComboBox m_categories;
    CComboBox m_albums;
    COleDateTime m_date;
    // The row's TakeDate as loaded, and the picker's date as it was shown.
    CString m_strStoredTakeDate, m_strShownDate;
};

// The photo view's attributes command for a photo or video (video set)
// of that album; true when OK changed it.
bool EditPhotoAttributes(CWnd* parent, const char* type, int32_t albumUID, int32_t uid, bool video);
