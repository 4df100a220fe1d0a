// CMoveAlbumFormView: the bar over the main list view while pictures move
// from one album to another (move mode). The user ticks pictures (or all
// of them with the check box), chooses the target category and album, and
// Finish moves every ticked picture there, file and rows together; Cancel
// leaves move mode without moving.
#pragma once

#include <cstdint>

#include "browser/BarFormView.h"
#include "framework/Afx.h"
#include "ui/DialogFont.h"
#include "ui/ImageButton.h"
#include "ui/LabelCtrl.h"

class CListViewEx;

class CMoveAlbumFormView : public CBarFormView {
    DECLARE_DYNCREATE(CMoveAlbumFormView)
public:
    enum { IDD = 108 };

    CMoveAlbumFormView();

    // Move mode begins: the source album of the type, its pictures shown in
    // list (with tick boxes). Fills the labels and the target lists: the
    // categories of the type that hold other albums, and the albums of the
    // first of them other than the source.
    void EnterMoveMode(const char* type, int32_t sourceAlbum, CListViewEx* list);
    // Moves every ticked picture of the list to the chosen album; the
    // number moved. Stops at the first picture that cannot move (after
    // telling the user); those moved before stay moved.
    int MoveCheckedPhotos();
    // Unticks everything and gives the window back to the tab (through the
    // host); with refreshTree the tab's tree is filled again.
    void LeaveMoveMode(BOOL refreshTree);

    int32_t GetSourceAlbum() const { return m_nSourceAlbum; }
    const CString& GetType() const { return m_strType; }

    void OnInitialUpdate() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Layout() override;
    afx_msg void OnSelectAll();
    afx_msg void OnFinish();
    afx_msg void OnCancel();
    afx_msg void OnSelChangeCategory();
    DECLARE_MESSAGE_MAP()

    CDialogFont m_font;
    CLabelCtrl m_categoryCaption;
    CLabelCtrl m_categoryName;
    CLabelCtrl m_albumCaption;
    CLabelCtrl m_albumName;
    CButton m_selectAll;
    CLabelCtrl m_categoryComboCaption;
    CComboBox m_categories;
    CLabelCtrl m_albumComboCaption;
    CComboBox m_albums;
    CImageButton m_finish;
    CImageButton m_cancel;
    int32_t m_nSourceAlbum = 0;
    CString m_strType;
    CListViewEx* m_pList = nullptr;
};
