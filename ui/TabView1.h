// CTabView1: the splitter that holds the panes of the program's tabs, one
// row a pane, of which the main window shows one at a time.
//
// As the frame's main splitter (made with CreateStatic) it hides and shows
// whole rows: a hidden row's pane keeps its place in the row order, its
// ideal and minimum size, and gets an id outside the pane grid; showing it
// puts it back between its neighbours. Rows are always named by the row
// they were created in, whatever is hidden at the time.
//
// Made by run-time class as a pane of that splitter, it is one tab pane:
// two rows, the upper (130 pixels) with the category tree, the album list
// and the album tool strip, the lower with the main list view and the photo
// and video view. The import panes have the import's button strip in their
// upper row and the staged thumbnails and their preview (photos) or player
// (clips) in the lower.
// Its bars are one pixel of grey and cannot be dragged.
#pragma once

#include <vector>

#include "framework/SplitterWnd.h"
#include "ui/BottomView.h"
#include "ui/TopView.h"

class CTabView1 : public CSplitterWnd {
    DECLARE_DYNCREATE(CTabView1)
public:
    // The run-time classes of a tab pane's views. They belong to the layers
    // above this one: the program hands them to the main splitter.
    struct PaneViews {
        CRuntimeClass* tree = nullptr;
        CRuntimeClass* albumList = nullptr;
        CRuntimeClass* toolStrip = nullptr;
        CRuntimeClass* listView = nullptr;
        CRuntimeClass* photoView = nullptr;
        CRuntimeClass* importStrip = nullptr;
        CRuntimeClass* photoImportPreview = nullptr;
        CRuntimeClass* videoImportPlayer = nullptr;
    };

    CTabView1();

    // What a pane of the main splitter made by this class holds: a tab's
    // albums (tree, album list and tool strip over the main list and the
    // photo view) or one of the import screens filling the pane.
    enum PaneKind { kAlbumPane, kPhotoImportPane, kVideoImportPane };
    // Main splitter: creates a row's view by run-time class; a CTabView1
    // made there lays itself out as `kind`.
    BOOL CreateRowView(int row, CRuntimeClass* viewClass, SIZE size, PaneKind kind, CCreateContext* pContext);
    // Main splitter: the views its tab panes are made of, from the next
    // CreateRowView on. A pane whose view has no class is not made.
    void SetPaneViews(const PaneViews& views) { m_views = views; }

    // Dynamic creation as a tab pane: builds the nested splitters and views.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;

    // Hides a shown row while more than one is shown; with copyRow, the
    // hidden row takes copyRow's row information.
    void HideRow(int row, int copyRow = -1);
    // Shows a hidden row in its place; returns its pane (null for no such
    // row). A row shown already stays as it is.
    CWnd* ShowRow(int row);
    bool IsRowShown(int row) const;
    // The pane of a row, shown or hidden.
    CWnd* GetRowPane(int row) const;
    int GetHiddenRow() const { return m_nHiddenRow; }
    // Ideal and minimum size kept for a row, shown or hidden.
    int GetRowIdealSize(int row);
    int GetRowMinSize(int row);

    void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;

    // A tab pane's parts and state.
    bool m_bShown = false;  // the first visit has set it up
    CString m_strType;      // the tab's type letter
    CString m_strName;
    CWnd* GetTreeView() const { return m_wndTop.GetPane(0, 0); }
    CWnd* GetAlbumList() const { return m_wndTop.GetPane(0, 1); }
    CWnd* GetToolStrip() const { return m_wndTop.GetPane(0, 2); }
    CWnd* GetListView() const { return m_wndBottom.GetPane(0, 0); }
    CWnd* GetPhotoView() const { return m_wndBottom.GetPane(0, 1); }
    // The import panes' button strip.
    CWnd* GetImportStrip() const { return m_kind != kAlbumPane ? GetPane(0, 0) : nullptr; }
    CSplitterWnd& GetTopSplitter() { return m_wndTop; }
    PaneKind GetPaneKind() const { return m_kind; }
    // An album pane's columns for a client width: tree 130, album list
    // width - 210, tool strip 80.
    void LayoutColumns(int width);
    CSplitterWnd& GetBottomSplitter() { return m_wndBottom; }

    enum { kHiddenIdBase = 0xE900 + 289 };

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnSetFocus(CWnd* pOldWnd);

    DECLARE_MESSAGE_MAP()

private:
    struct RowState {
        CWnd* pane = nullptr;
        CRowColInfo info = {};
        bool shown = true;
    };
    // Takes the panes of every row once they all exist.
    void CaptureRows();
    // Keeps what callers set on the shown rows (SetRowInfo) in their rows.
    void SaveShownInfo();
    // Gives the shown rows their positions, ids and sizes, in row order.
    void ApplyRows();

    std::vector<RowState> m_rows;
    PaneKind m_kind = kAlbumPane;
    PaneKind m_creatingKind = kAlbumPane;  // for the row view being created
    PaneViews m_views;
    int m_nHiddenRow = -1;
    int m_nHiddenCol = -1;
    int m_nCopiedRow = -1;
    CTopView m_wndTop;
    CBottomView m_wndBottom;
};
