// CRightTopSortListView: the album list of a tab pane, in its first form:
// it keeps the type its columns are set up for.
#pragma once

#include "ui/PaneView.h"

class CRightTopSortListView : public CPaneView {
    DECLARE_DYNCREATE(CRightTopSortListView)
public:
    // Sets the list's columns up for the type.
    void SetupColumns(const char* type) { m_strType = type; }
    const CString& GetType() const { return m_strType; }

private:
    CString m_strType;
};
