// CLefTopTreeView: the category tree of a tab pane: the branches of the
// tab's type letter and, under each, its categories. Choosing a node fills
// the pane's album list with the node's albums, selects the node's default
// album and fills the thumbnail list with its pictures. The last chosen
// branch and category are remembered in the library (Branch.DUID), so each
// refill reopens the same place.
#pragma once

#include <cstdint>

#include "ui/TreeCtrlEx.h"

class CTabView1;

class CLefTopTreeView : public CTreeCtrlEx {
    DECLARE_DYNCREATE(CLefTopTreeView)
public:
    CLefTopTreeView() = default;

    void OnInitialUpdate() override;
    // Fills the emptied tree of the pane (the current one when null) and
    // shows the remembered node.
    void RefillTree(BOOL showContents, CTabView1* pane = nullptr);
    // Fills the pane's album list with the albums of a category (0: every
    // album of the type; yearMode: through the year categories), selects
    // the category's default album (else the first listed) and, with
    // showContents, shows its pictures in the thumbnail list.
    static void ShowCategoryAlbums(BOOL yearMode, const char* type, int32_t categoryUID, BOOL showContents,
                                   CTabView1* pane = nullptr);
    // Remembers and shows a branch or category of the current pane.
    void SelectNode(HTREEITEM item, BOOL showContents);
    static CString TranslateBranchName(const char* name);
    HTREEITEM FindChildByData(HTREEITEM parent, int32_t data) const;
    // Deletes a category of the first branch with its albums, after
    // asking (until the user asked not to be asked again).
    void DeleteCategory(HTREEITEM item);

    HTREEITEM GetBranchItem(int index) const { return m_branchItems[index]; }

protected:
    afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnIgnoredButton(UINT nFlags, CPoint point) {}
    DECLARE_MESSAGE_MAP()

    void AddCategoryItems(const char* type, HTREEITEM branch, int32_t branchUID);

    HTREEITEM m_branchItems[2] = {nullptr, nullptr};
    BOOL m_bConfirmDeletes = TRUE;
};
