// CSortListViewEx: a report list whose rows keep copies of their column
// texts, so that a click on a column header sorts the rows by that column
// (numbers as numbers, DD-MM-YYYY dates by year, month and day, other
// texts by the locale), with the sort arrow in the header. In check-box
// mode the rows carry check boxes and the first column's header is a
// tick-all box instead of a sort key.
//
// Every row's item data points to its row record, owned by the view.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "browser/SortHeaderCtrl.h"
#include "framework/Afx.h"

class CSortListViewEx : public CListView {
    DECLARE_DYNCREATE(CSortListViewEx)
public:
    CSortListViewEx() = default;
    ~CSortListViewEx() override;

    // Appends a row with one text per column (missing ones are empty);
    // returns its index.
    int AddItem(const std::vector<CString>& texts);
    // False for no such row.
    bool SetItemKey(int row, int key);
    // 0 for no such row.
    int GetItemKey(int row) const;
    // Changes a row's text in a column, the copy that sorts it too; false
    // for no such row or column.
    bool SetRowText(int row, int column, const CString& text);
    // Frees the row records and removes the rows.
    BOOL DeleteAllItems();
    void SetColumnCount(int count) { m_nColumnCount = count; }
    int GetColumnCount() const { return m_nColumnCount; }
    // Check boxes (with the tick-all header image), or the stored column
    // widths of the profile section "ListCtrls".
    void SetupHeader(bool checkBoxes);
    bool IsCheckBoxMode() const { return m_bCheckBoxMode; }
    bool IsHeaderImageReady() const { return m_bHeaderImageReady != FALSE; }
    CSortHeaderCtrl& GetSortHeader() { return m_header; }
    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsAscending() const { return m_bAscending; }
    // Sorts by a column as a click on its header does.
    void SortByColumn(int column);
    // Scrolls the selected row into view and keeps it there when the
    // list's size changes (a pane laid out after its first fill), until the
    // user scrolls the list.
    void ShowSelectedRow();

    // Ascending order of two column texts: empty texts first, then
    // numbers (digits with at most one point) by value, then DD-MM-YYYY
    // dates by year, month and day, then other texts by the locale; 0
    // when equal. A strict weak ordering, so every sort is well defined.
    static int CompareTexts(const char* a, const char* b);

    void OnInitialUpdate() override;

protected:
    struct Row {
        std::vector<CString> texts;
        int key = 0;
        int order = 0;  // its place before the sort in progress
    };
    Row* GetRow(int row) const;
    static int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM view);
    void FreeRows();

    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CSortHeaderCtrl m_header;
    int m_nColumnCount = 0;
    int m_nSortColumn = -1;
    BOOL m_bAscending = TRUE;
    BOOL m_bHeaderImageReady = FALSE;
    CImageList m_headerImages;
    bool m_bCheckBoxMode = false;
    bool m_bHeaderSubclassed = false;
    bool m_bFollowSelection = false;
};
