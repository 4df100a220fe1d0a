// CCustomerOrderPicTopFormView: the bar over the main list view while the
// user drags an album's pictures into a new order (order mode). Finish
// stores the order the list shows as the pictures' order numbers 1..n;
// Go back leaves without storing. Either way the window returns to the
// tab it came from.
#pragma once

#include <cstdint>
#include <functional>

#include "browser/BarFormView.h"
#include "framework/Afx.h"
#include "ui/DialogFont.h"
#include "ui/ImageButton.h"
#include "ui/LabelCtrl.h"

class CListViewEx;

class CCustomerOrderPicTopFormView : public CBarFormView {
    DECLARE_DYNCREATE(CCustomerOrderPicTopFormView)
public:
    enum { IDD = 107 };

    CCustomerOrderPicTopFormView();

    // Order mode begins for the album of the type, its pictures in list.
    // leave(stored) gives the window back (stored: Finish wrote the order).
    void EnterOrderMode(const char* type, int32_t album, CListViewEx* list, std::function<void(bool)> leave);
    // Writes the list's order as order numbers 1..n in one transaction;
    // false after telling the user when it could not (nothing changed).
    bool StoreOrder();

    void OnInitialUpdate() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Layout() override;
    afx_msg void OnGoBack();
    afx_msg void OnFinish();
    afx_msg void OnNameClicked() {}
    DECLARE_MESSAGE_MAP()

    CDialogFont m_font;
    CLabelCtrl m_title;
    CLabelCtrl m_name;
    CImageButton m_finish;
    CImageButton m_goBack;
    CString m_strType;
    int32_t m_nAlbum = 0;
    CListViewEx* m_pList = nullptr;
    std::function<void(bool)> m_leave;
};
