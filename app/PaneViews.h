// The views of the main window's panes in their first form: each is the
// real run-time class the splitters create, drawing the browser panes'
// background, and grows into its full form with its own window. The
// category tree already reads its tab's branches and categories, so a tab
// switch runs the library queries it will run for good.
#pragma once

#include <vector>

#include "framework/Afx.h"

// A view that paints the panes' background colour.
class CPaneView : public CView {
    DECLARE_DYNAMIC(CPaneView)
public:
    void OnDraw(CDC* pDC) override;
};

#define VL_DECLARE_PANE_VIEW(name)      \
    class name : public CPaneView {     \
        DECLARE_DYNCREATE(name)         \
    };

VL_DECLARE_PANE_VIEW(CLoginVellumarFormView)
VL_DECLARE_PANE_VIEW(CCustomerOrderPicTopFormView)
VL_DECLARE_PANE_VIEW(CMoveAlbumFormView)
VL_DECLARE_PANE_VIEW(CAdvanceEditPhotoFormView)
VL_DECLARE_PANE_VIEW(CAdvanceEidtVideoFormView)
VL_DECLARE_PANE_VIEW(CRightTopFormView)
VL_DECLARE_PANE_VIEW(CShowImageFormView)
VL_DECLARE_PANE_VIEW(CImportPhotoShowImageFormView)
VL_DECLARE_PANE_VIEW(CImportVideoShowVideoFormView)

#undef VL_DECLARE_PANE_VIEW

// The category tree of a tab pane.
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

// The album list of a tab pane.
class CRightTopSortListView : public CPaneView {
    DECLARE_DYNCREATE(CRightTopSortListView)
public:
    // Sets the list's columns up for the type.
    void SetupColumns(const char* type) { m_strType = type; }
    const CString& GetType() const { return m_strType; }

private:
    CString m_strType;
};
