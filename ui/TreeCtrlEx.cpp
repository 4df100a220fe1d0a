#include "ui/TreeCtrlEx.h"

#include "base/LangText.h"

IMPLEMENT_DYNCREATE(CTreeCtrlEx, CTreeView)

BEGIN_MESSAGE_MAP(CTreeCtrlEx, CTreeView)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDEDA, &CTreeCtrlEx::OnItemExpanded)
    ON_NOTIFY_REFLECT(NM_CLICK, &CTreeCtrlEx::ToggleItemAtCursor)
    ON_NOTIFY_REFLECT(NM_DBLCLK, &CTreeCtrlEx::OnDblClk)
    ON_NOTIFY_REFLECT(TVN_SELCHANGEDA, &CTreeCtrlEx::OnSelChanged)
    ON_NOTIFY_REFLECT_EX(NM_CUSTOMDRAW, &CTreeCtrlEx::OnCustomDraw)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CTreeCtrlEx::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // The tip belongs to the tree; it is made first so that the tree's
    // first messages can be relayed to it.
    m_toolTip.Create(pParentWnd);
    return CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

BOOL CTreeCtrlEx::PreCreateWindow(CREATESTRUCTA& cs) { return CTreeView::PreCreateWindow(cs); }

BOOL CTreeCtrlEx::PreTranslateMessage(MSG* pMsg)
{
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(pMsg);
    return CTreeView::PreTranslateMessage(pMsg);
}

void CTreeCtrlEx::OnInitialUpdate()
{
    CTreeView::OnInitialUpdate();
    m_imageList.DeleteImageList();
    m_imageList.Create(20, 19, ILC_COLOR24 | ILC_MASK, 2, 1);
    for (UINT id : {kClosedBitmap, kOpenBitmap, kCategoryBitmap, kSelectedCategoryBitmap}) {
        HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP,
                                                           0, 0, 0));
        if (!bitmap)
            bitmap = static_cast<HBITMAP>(
                ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
        if (bitmap) {
            m_imageList.Add(bitmap, RGB(255, 255, 255));
            ::DeleteObject(bitmap);
        }
    }
    GetTreeCtrl().SetImageList(&m_imageList, TVSIL_NORMAL);
    ModifyStyle(0, TVS_SHOWSELALWAYS);
}

BOOL CTreeCtrlEx::SetItemBold(HTREEITEM hItem, BOOL bBold)
{
    return GetTreeCtrl().SetItemState(hItem, bBold ? TVIS_BOLD : 0, TVIS_BOLD);
}

BOOL CTreeCtrlEx::GetItemBold(HTREEITEM hItem) const
{
    return (GetTreeCtrl().GetItemState(hItem, TVIS_BOLD) & TVIS_BOLD) != 0;
}

void CTreeCtrlEx::SetItemColor(HTREEITEM hItem, COLORREF colour)
{
    // A new style keeps the tree's own font (an empty face name).
    m_styles[hItem].colour = colour;
}

COLORREF CTreeCtrlEx::GetItemColor(HTREEITEM hItem) const
{
    const auto found = m_styles.find(hItem);
    return found == m_styles.end() ? kDefaultColour : found->second.colour;
}

void CTreeCtrlEx::OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* view = reinterpret_cast<const NMTREEVIEWA*>(pNMHDR);
    const int image = view->action == TVE_EXPAND ? 1 : 0;
    GetTreeCtrl().SetItemImage(view->itemNew.hItem, image, image);
    *pResult = 0;
}

void CTreeCtrlEx::ToggleItemAtCursor(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    CTreeCtrl& tree = GetTreeCtrl();
    UINT flags = 0;
    HTREEITEM item = tree.HitTest(point, &flags);
    if (!item || !tree.ItemHasChildren(item))
        return;
    const bool expanded = (tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    tree.Expand(item, expanded ? TVE_COLLAPSE : TVE_EXPAND);
    const int image = expanded ? 0 : 1;
    tree.SetItemImage(item, image, image);
}

void CTreeCtrlEx::OnDblClk(NMHDR*, LRESULT* pResult)
{
    // The single click has toggled the item already.
    *pResult = 1;
}

void CTreeCtrlEx::OnSelChanged(NMHDR*, LRESULT* pResult) { *pResult = 0; }

void CTreeCtrlEx::OnLButtonDown(UINT, CPoint) { Default(); }

void CTreeCtrlEx::OnMouseMove(UINT, CPoint point)
{
    CTreeCtrl& tree = GetTreeCtrl();
    UINT flags = 0;
    HTREEITEM item = tree.HitTest(point, &flags);
    if (!item || !(flags & TVHT_ONITEM)) {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        Default();
        return;
    }
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    if (!tree.ItemHasChildren(item) && point.x >= kDeleteStripLeft && point.x < kDeleteStripRight &&
        m_toolTip.GetSafeHwnd()) {
        CRect row;
        tree.GetItemRect(item, &row, FALSE);
        const CRect strip(kDeleteStripLeft, row.top, kDeleteStripRight, row.bottom);
        const CString text = LangString("MSG_DELETE_CATEGORY");
        // One tool, moved to the row under the mouse, rather than a new
        // tool at every move.
        TOOLINFOA existing = {};
        if (m_toolTip.GetToolInfo(existing, this, kDeleteToolId)) {
            m_toolTip.SetToolRect(this, kDeleteToolId, &strip);
            m_toolTip.UpdateTipText(text, this, kDeleteToolId);
        } else {
            m_toolTip.AddTool(this, text, &strip, kDeleteToolId);
        }
        m_toolTip.SetTipBkColor(0xF7ECE7);
        m_toolTip.Activate(TRUE);
    }
    Default();
}

BOOL CTreeCtrlEx::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    // Each item is asked for. At an item the owner's own custom draw, if
    // any, comes after this one and has the last word (FALSE: the
    // notification goes on to the parent).
    auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
        return TRUE;
    }
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
        return FALSE;
    // The control draws each item once, in the item's colour: a selected
    // item keeps the highlight while the tree has the focus.
    const HTREEITEM item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
    const auto style = m_styles.find(item);
    if (style == m_styles.end())
        return FALSE;
    const UINT state = GetTreeCtrl().GetItemState(item, TVIS_SELECTED | TVIS_DROPHILITED);
    const bool marked = (state & (TVIS_SELECTED | TVIS_DROPHILITED)) != 0;
    if (marked && ::GetFocus() == m_hWnd)
        return FALSE;
    draw->clrText = style->second.colour == kDefaultColour ? ::GetSysColor(COLOR_WINDOWTEXT) : style->second.colour;
    // Without the focus the control would put the item's colour on its
    // grey selection; the styled item stands on the window background.
    if (marked)
        draw->clrTextBk = ::GetSysColor(COLOR_WINDOW);
    return FALSE;
}

void CTreeCtrlEx::OnPaint()
{
    PAINTSTRUCT paint;
    HDC screen = ::BeginPaint(m_hWnd, &paint);
    CRect client;
    GetClientRect(&client);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
    HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
    CRect clip;
    ::GetClipBox(screen, &clip);
    HRGN region = ::CreateRectRgnIndirect(&clip);
    ::SelectClipRgn(memory, region);
    // The control paints itself, styled items included, into the memory
    // picture.
    CWnd::DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memory), 0);
    ::BitBlt(screen, clip.left, clip.top, clip.Width(), clip.Height(), memory, clip.left, clip.top, SRCCOPY);
    ::SelectObject(memory, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteObject(region);
    ::DeleteDC(memory);
    ::EndPaint(m_hWnd, &paint);
}
