/*
 * Builds and rearranges static splitter panes in two roles. The outer splitter makes a row's view
 * through CreateRowView, which leaves the pane kind where the new child's Create reads it from its
 * parent, along with the view classes; the child then fills two rows with nested splitters and
 * views. For hiding and showing, m_rows keeps pane and sizes by created row, while m_pRowInfo
 * holds the shown rows packed from position 0. A change therefore goes CaptureRows, SaveShownInfo,
 * new shown flag, ApplyRows, in that order.
 */
#include "ui/TabView1.h"

#include "framework/DC.h"
#include "framework/FrameWnd.h"

IMPLEMENT_DYNCREATE(CTabView1, CSplitterWnd)

BEGIN_MESSAGE_MAP(CTabView1, CSplitterWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

namespace {
const int kTopRowHeight = 130;
const int kTreeWidth = 130;
const int kToolStripWidth = 80;
const int kImportStripHeight = 48;

BOOL MakePane(CSplitterWnd& splitter, int row, int col, CRuntimeClass* viewClass, SIZE size, CCreateContext* pContext)
{
    // A null class gives FALSE before anything is created. Callers chain these calls with &&, so
    // the first failure skips the rest and fails Create.
    return viewClass && splitter.CreateView(row, col, viewClass, size, pContext);
}
}  // namespace

CTabView1::CTabView1()
{
    // The gap equals the bar plus one border share on each side: 1 + 1 + 1 = 3.
    m_cxSplitter = m_cySplitter = 1;
    m_cxBorderShare = m_cyBorderShare = 1;
    m_cxSplitterGap = m_cySplitterGap = 3;
    m_cxBorder = m_cyBorder = 1;
}

BOOL CTabView1::Create(LPCSTR, LPCSTR, DWORD dwStyle, const RECT&, CWnd* pParentWnd, UINT nID,
                       CCreateContext* pContext)
{
    // The main splitter that creates this pane says what it holds.
    if (const CTabView1* parent = DYNAMIC_DOWNCAST(CTabView1, pParentWnd)) {
        // Create runs inside the parent's CreateView, while m_creatingKind still holds the
        // requested kind. Under another type of parent, m_kind and m_views stay as they were.
        m_kind = parent->m_creatingKind;
        m_views = parent->m_views;
    }
    if (m_kind == kPhotoImportPane || m_kind == kVideoImportPane) {
        // The import's button strip over the staged thumbnails and the
        // preview (or player) of the one selected.
        if (!CreateStatic(pParentWnd, 2, 1, dwStyle, nID) ||
            !m_wndBottom.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, IdFromRowCol(1, 0)))
            return FALSE;
        SetRowInfo(0, kImportStripHeight, kImportStripHeight);
        SetRowInfo(1, 100, 0);
        m_wndBottom.SetColumnInfo(0, 420, 120);
        return MakePane(*this, 0, 0, m_views.importStrip, CSize(100, kImportStripHeight), pContext) &&
               MakePane(m_wndBottom, 0, 0, m_views.listView, CSize(420, 100), pContext) &&
               MakePane(m_wndBottom, 0, 1,
                        m_kind == kVideoImportPane ? m_views.videoImportPlayer : m_views.photoImportPreview,
                        CSize(300, 100), pContext);
    }
    if (!CreateStatic(pParentWnd, 2, 1, dwStyle, nID))
        return FALSE;
    // The nested splitters get the ids of this splitter's rows 0 and 1, because the base class
    // finds its panes by id.
    if (!m_wndTop.CreateStatic(this, 1, 3, WS_CHILD | WS_VISIBLE, IdFromRowCol(0, 0)) ||
        !m_wndBottom.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, IdFromRowCol(1, 0)))
        return FALSE;
    SetRowInfo(0, kTopRowHeight, 0);
    SetRowInfo(1, 100, 0);
    m_wndTop.SetColumnInfo(0, kTreeWidth, kTreeWidth);
    m_wndTop.SetColumnInfo(2, kToolStripWidth, 0);
    return MakePane(m_wndTop, 0, 0, m_views.tree, CSize(kTreeWidth, kTopRowHeight), pContext) &&
           MakePane(m_wndTop, 0, 1, m_views.albumList, CSize(300, kTopRowHeight), pContext) &&
           MakePane(m_wndTop, 0, 2, m_views.toolStrip, CSize(kToolStripWidth, kTopRowHeight), pContext) &&
           MakePane(m_wndBottom, 0, 0, m_views.listView, CSize(300, 100), pContext) &&
           MakePane(m_wndBottom, 0, 1, m_views.photoView, CSize(300, 100), pContext);
}

BOOL CTabView1::CreateRowView(int row, CRuntimeClass* viewClass, SIZE size, PaneKind kind, CCreateContext* pContext)
{
    m_creatingKind = kind;
    const BOOL created = CreateView(row, 0, viewClass, size, pContext);
    m_creatingKind = kAlbumPane;
    return created;
}

void CTabView1::LayoutColumns(int width)
{
    if (m_kind != kAlbumPane || width <= 0 || !m_wndTop.GetSafeHwnd())
        return;
    m_wndTop.SetColumnInfo(0, kTreeWidth, kTreeWidth);
    // The album list takes what the fixed columns leave: at width 800, 800 - 130 - 80 = 590.
    m_wndTop.SetColumnInfo(1, width - kTreeWidth - kToolStripWidth, 0);
    m_wndTop.SetColumnInfo(2, kToolStripWidth, 0);
    m_wndTop.RecalcLayout();
    RecalcLayout();
}

void CTabView1::CaptureRows()
{
    // One capture is enough, and it must come before the first hide: GetPane looks up by grid
    // position, which equals the created row only while no row is hidden.
    if (!m_rows.empty())
        return;
    m_rows.resize(static_cast<size_t>(m_nMaxRows));
    for (int row = 0; row < m_nMaxRows; ++row) {
        m_rows[static_cast<size_t>(row)].pane = GetPane(row, 0);
        m_rows[static_cast<size_t>(row)].info = m_pRowInfo[row];
    }
}

// Walks the packed array and the created rows side by side. With row 1 of rows 0 to 2 hidden,
// position 0 goes to row 0 and position 1 to row 2. The shown flags must still match the current
// grid, so this runs before one is changed.
void CTabView1::SaveShownInfo()
{
    int position = 0;
    for (RowState& state : m_rows)
        if (state.shown)
            state.info = m_pRowInfo[position++];
}

void CTabView1::ApplyRows()
{
    // Hidden panes step out of the grid first, so no two panes ever share
    // an id while the shown ones are renumbered.
    for (size_t row = 0; row < m_rows.size(); ++row) {
        RowState& state = m_rows[row];
        if (!state.shown && state.pane) {
            state.pane->ShowWindow(SW_HIDE);
            state.pane->SetDlgCtrlID(kHiddenIdBase + static_cast<int>(row));
        }
    }
    int position = 0;
    for (RowState& state : m_rows) {
        if (!state.shown)
            continue;
        if (state.pane)
            state.pane->SetDlgCtrlID(IdFromRowCol(position, 0));
        m_pRowInfo[position] = state.info;
        ++position;
    }
    // The base class lays out m_nRows rows, so the lowered count leaves the hidden ones out.
    m_nRows = position;
    RecalcLayout();
}

bool CTabView1::IsRowShown(int row) const
{
    // Nothing is hidden before the first capture, so created row and grid position are the same
    // number.
    if (m_rows.empty())
        return row >= 0 && row < m_nRows;
    return row >= 0 && row < static_cast<int>(m_rows.size()) && m_rows[static_cast<size_t>(row)].shown;
}

CWnd* CTabView1::GetRowPane(int row) const
{
    if (m_rows.empty())
        return row >= 0 && row < m_nRows ? GetPane(row, 0) : nullptr;
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)].pane : nullptr;
}

int CTabView1::GetRowIdealSize(int row)
{
    CaptureRows();
    SaveShownInfo();
    return m_rows[static_cast<size_t>(row)].info.nIdealSize;
}

int CTabView1::GetRowMinSize(int row)
{
    CaptureRows();
    SaveShownInfo();
    return m_rows[static_cast<size_t>(row)].info.nMinSize;
}

void CTabView1::HideRow(int row, int copyRow)
{
    CaptureRows();
    if (m_nRows <= 1 || !IsRowShown(row))
        return;
    SaveShownInfo();
    m_rows[static_cast<size_t>(row)].shown = false;
    // Copied after the save, so copyRow's latest sizes are taken; the hidden row comes back with
    // them.
    if (copyRow >= 0 && copyRow < static_cast<int>(m_rows.size()))
        m_rows[static_cast<size_t>(row)].info = m_rows[static_cast<size_t>(copyRow)].info;
    m_nHiddenRow = row;
    m_nCopiedRow = copyRow;
    ApplyRows();
}

CWnd* CTabView1::ShowRow(int row)
{
    CaptureRows();
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return nullptr;
    if (IsRowShown(row))
        return m_rows[static_cast<size_t>(row)].pane;
    if (m_nRows >= m_nMaxRows)
        return nullptr;
    SaveShownInfo();
    m_nHiddenRow = -1;
    RowState& state = m_rows[static_cast<size_t>(row)];
    state.shown = true;
    ApplyRows();
    // Made visible once ApplyRows has given the pane its id and place, and without activating it.
    if (state.pane)
        state.pane->ShowWindow(SW_SHOWNA);
    m_nCopiedRow = row;
    return state.pane;
}

void CTabView1::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
    // The base class also calls this with a null DC to have the area invalidated, so that case is
    // passed on.
    if (nType == splitBar && pDC) {
        pDC->FillSolidRect(&rect, RGB(0x81, 0x81, 0x81));
        return;
    }
    CSplitterWnd::OnDrawSplitter(pDC, nType, rect);
}

// The bars are not for the user to move.
void CTabView1::OnLButtonDown(UINT, CPoint) {}
void CTabView1::OnMouseMove(UINT, CPoint) {}
void CTabView1::OnSetFocus(CWnd*) {}
