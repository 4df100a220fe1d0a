// CTreeCtrlEx: the tree view the category tree derives from. Over the plain
// tree control it adds a text colour per item (given to the control as it
// draws the item; the whole tree painted without flicker), folder pictures that follow the
// expanded state, expanding and collapsing by a single click, the hand
// cursor over items and a "Delete category" tip over the delete strip of
// leaf items.
#pragma once

#include <map>

#include "framework/Afx.h"

class CTreeCtrlEx : public CTreeView {
    DECLARE_DYNCREATE(CTreeCtrlEx)
public:
    // The pictures of the image list: closed and open branch, category,
    // selected category (bitmap resources, white is transparent).
    enum { kClosedBitmap = 180, kOpenBitmap = 178, kCategoryBitmap = 181, kSelectedCategoryBitmap = 179 };
    // The delete strip of a leaf: client x from 24 up to 28.
    static constexpr int kDeleteStripLeft = 24;
    static constexpr int kDeleteStripRight = 28;
    static constexpr UINT_PTR kDeleteToolId = 12345678;
    // 0xFFFFFFFF: the system's window text colour.
    static constexpr COLORREF kDefaultColour = 0xFFFFFFFF;

    struct TreeItemStyle {
        COLORREF colour = kDefaultColour;
        LOGFONTA font = {};  // an empty face name: the tree's own font
    };

    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnInitialUpdate() override;

    // Sets or clears the item's bold state; the result of the item update.
    BOOL SetItemBold(HTREEITEM hItem, BOOL bBold);
    // The item's text colour from the next paint on.
    void SetItemColor(HTREEITEM hItem, COLORREF colour);
    // The item's colour, kDefaultColour when it has no style of its own.
    COLORREF GetItemColor(HTREEITEM hItem) const;
    BOOL GetItemBold(HTREEITEM hItem) const;
    CImageList& GetImageList() { return m_imageList; }
    CToolTipCtrl& GetToolTip() { return m_toolTip; }

protected:
    // Expands or collapses the item under the cursor when it has children.
    afx_msg void ToggleItemAtCursor(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    // Gives a styled item its colour as the control draws it.
    afx_msg BOOL OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    std::map<HTREEITEM, TreeItemStyle> m_styles;
    CImageList m_imageList;
    CToolTipCtrl m_toolTip;
};
