// CLefTopTreeView: the category tree of a tab pane. In this form it reads
// its tab's branches and, under each, the categories, and draws them as
// lines of text.
#pragma once

#include <vector>

#include "ui/PaneView.h"

class CLefTopTreeView : public CPaneView {
    DECLARE_DYNCREATE(CLefTopTreeView)
public:
    // Reads the type's branches and, under each, its categories.
    void FillTree(const char* type);
    int GetFillCount() const { return m_nFills; }
    const std::vector<CString>& GetItems() const { return m_items; }
    void OnDraw(CDC* pDC) override;

private:
    std::vector<CString> m_items;
    int m_nFills = 0;
};
