// Reordering the thumbnails of a CListViewEx by dragging them.
#include <algorithm>

#include "browser/ListViewEx.h"

namespace {
// Moves the selected items through the list while the mouse moves, so releasing the button only
// ends the drag. OnBeginDrag takes the capture and has BuildDragImage compose a picture of the
// selection. OnMouseMove turns the pointer into a target index and gives the distance from
// m_nDragPosition to MoveSelectedItems, which carries each item there through SwapItems. EndDrag
// then clears the drag state. When no picture could be built the items still move, but without a
// drop highlight.
const COLORREF kDragBackground = 0xFAFFFA;
const int kDragRadius = 64;
}  // namespace

bool CListViewEx::BuildDragImage(CPoint point)
{
    CListCtrl& list = GetListCtrl();
    CRect client;
    GetClientRect(&client);
    CRect box;
    bool any = false;
    int recorded = 0;
    for (int item = list.GetNextItem(-1, LVNI_SELECTED); item >= 0 && recorded < kMaxDragItems;
         item = list.GetNextItem(item, LVNI_SELECTED)) {
        // Items scrolled out of sight are recorded too, though they add nothing to the box. A
        // selection beyond kMaxDragItems is left out of the picture only: MoveSelectedItems reads
        // the selection afresh.
        m_dragSelection[recorded++] = item;
        // Without this the focus rectangle could be printed into the picture below.
        list.SetItemState(item, 0, LVIS_FOCUSED);
        CRect bounds;
        list.GetItemRect(item, &bounds, LVIR_BOUNDS);
        bounds.DeflateRect(8, 0);
        bounds.IntersectRect(&bounds, &client);
        if (bounds.IsRectEmpty())
            continue;
        if (any)
            box.UnionRect(&box, &bounds);
        else
            box = bounds;
        any = true;
    }
    if (!any)
        return false;
    bool round = false;
    // A tall selection is cut to a circle around the pointer: with the point at (200, 150) the box
    // becomes (136, 86) to (264, 214), 128 pixels each way.
    if (box.Height() > 2 * kDragRadius) {
        box.SetRect(point.x - kDragRadius, point.y - kDragRadius, point.x + kDragRadius, point.y + kDragRadius);
        round = true;
    }
    HDC windowDC = ::GetDC(m_hWnd);
    HDC screen = ::CreateCompatibleDC(windowDC);
    HDC part = ::CreateCompatibleDC(windowDC);
    HBITMAP whole = ::CreateCompatibleBitmap(windowDC, client.Width(), client.Height());
    HBITMAP piece = ::CreateCompatibleBitmap(windowDC, box.Width(), box.Height());
    ::ReleaseDC(m_hWnd, windowDC);
    bool built = false;
    if (screen && part && whole && piece) {
        HGDIOBJ oldWhole = ::SelectObject(screen, whole);
        const COLORREF background = GetBkColor();
        // The control is printed on the key colour, so its plain background turns transparent when
        // the piece is added to the image list with that colour as its mask.
        SetBkColor(kDragBackground);
        SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(screen), PRF_CLIENT | PRF_ERASEBKGND);
        SetBkColor(background);
        HGDIOBJ oldPiece = ::SelectObject(part, piece);
        HBRUSH fill = ::CreateSolidBrush(kDragBackground);
        const RECT all = {0, 0, box.Width(), box.Height()};
        ::FillRect(part, &all, fill);
        ::DeleteObject(fill);
        // The clip comes after the fill, so the corners outside the circle keep the key colour and
        // end up transparent.
        if (round) {
            HRGN circle = ::CreateEllipticRgn(0, 0, box.Width(), box.Height());
            ::SelectClipRgn(part, circle);
            ::DeleteObject(circle);
        }
        for (int i = 0; i < recorded; ++i) {
            CRect bounds;
            list.GetItemRect(m_dragSelection[i], &bounds, LVIR_BOUNDS);
            bounds.DeflateRect(8, 0);
            CRect inBox;
            if (!inBox.IntersectRect(&bounds, &box))
                continue;
            ::BitBlt(part, inBox.left - box.left, inBox.top - box.top, inBox.Width(), inBox.Height(), screen,
                     inBox.left, inBox.top, SRCCOPY);
        }
        ::SelectClipRgn(part, nullptr);
        ::SelectObject(part, oldPiece);
        ::SelectObject(screen, oldWhole);
        // The piece has to be out of its DC before it is added. The hotspot is the pointer's
        // offset in the box, 200 - 136 = 64 in the round example, which keeps the picture under
        // the pointer where it was grabbed.
        m_pDragImage = new CImageList;
        if (m_pDragImage->Create(box.Width(), box.Height(), ILC_COLOR24 | ILC_MASK, 0, 1) &&
            m_pDragImage->Add(piece, kDragBackground) >= 0 &&
            ::ImageList_BeginDrag(*m_pDragImage, 0, point.x - box.left, point.y - box.top)) {
            built = true;
        } else {
            delete m_pDragImage;
            m_pDragImage = nullptr;
        }
    }
    if (whole)
        ::DeleteObject(whole);
    if (piece)
        ::DeleteObject(piece);
    if (screen)
        ::DeleteDC(screen);
    if (part)
        ::DeleteDC(part);
    return built;
}

void CListViewEx::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (!m_bThumbnailMode)
        return;
    *pResult = 0;
    if (!m_bDragMode)
        return;
    const NMLISTVIEW* drag = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    m_bDragging = TRUE;
    m_nDragPosition = drag->iItem;
    // With the capture, moves and the button's release still arrive when the pointer leaves the
    // window.
    SetCapture();
    std::fill(std::begin(m_dragSelection), std::end(m_dragSelection), -1);
    if (!BuildDragImage(drag->ptAction))
        return;
    m_nDropItem = -1;
    ::ImageList_DragEnter(m_hWnd, drag->ptAction.x, drag->ptAction.y);
}

void CListViewEx::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bDragging) {
        UpdateCursor(point);
        Default();
        return;
    }
    ::SetCursor(::LoadCursor(nullptr, IDC_SIZEALL));
    CListCtrl& list = GetListCtrl();
    const int count = list.GetItemCount();
    if (count == 0)
        return;
    int target = list.HitTest(point);
    if (target < 0) {
        const int top = static_cast<int>(SendMessage(LVM_GETTOPINDEX));
        // In an icon view these two messages give 0 and the total item count. With 10 items, a
        // point below the last gives 10, clamped to 9, and one above the first gives -1, clamped
        // to 0. A gap between items changes nothing.
        const int lastVisible = std::min(count - 1, top + static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)) - 1);
        CRect first, last;
        list.GetItemRect(top, &first, LVIR_BOUNDS);
        list.GetItemRect(lastVisible, &last, LVIR_BOUNDS);
        if (point.y > last.bottom)
            target = lastVisible + 1;
        else if (point.y < first.top)
            target = top - 1;
        else
            return;
        // Past either end the item goes to that end.
        target = std::max(0, std::min(count - 1, target));
    }
    if (m_pDragImage) {
        ::ImageList_DragMove(point.x, point.y);
        // The drag picture is hidden while the highlight changes, and UpdateWindow paints before
        // it returns; a later paint would clash with the screen contents saved under the picture.
        if (target != m_nDropItem) {
            ::ImageList_DragShowNolock(FALSE);
            if (m_nDropItem >= 0)
                list.SetItemState(m_nDropItem, 0, LVIS_DROPHILITED);
            list.SetItemState(target, LVIS_DROPHILITED, LVIS_DROPHILITED);
            m_nDropItem = target;
            UpdateWindow();
            ::ImageList_DragShowNolock(TRUE);
        }
    }
    // The distance is counted from the last target, not from where the drag began: going from 3 to
    // 5 and back to 4 moves by +2, then by -1.
    const int delta = target - m_nDragPosition;
    if (delta != 0)
        MoveSelectedItems(delta);
    m_nDragPosition = target;
}

void CListViewEx::MoveSelectedItems(int delta)
{
    CListCtrl& list = GetListCtrl();
    const int count = list.GetItemCount();
    std::vector<int> selected;
    for (int item = list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = list.GetNextItem(item, LVNI_SELECTED))
        selected.push_back(item);
    // The item nearest the destination goes first, so no selected item is swapped through another.
    // For items 2 and 3 moving by +1, 3 goes to 4 and then 2 to 3.
    if (delta > 0)
        std::reverse(selected.begin(), selected.end());
    const int step = delta > 0 ? 1 : -1;
    for (int item : selected) {
        const int place = item + delta;
        // The first item handled is the one closest to the limit, so if it fits the others do too,
        // and a refused move leaves the whole selection in place.
        if (place < 0 || place > count - 1)
            return;
        // SwapItems leaves item states at their index, so the selection and focus are taken off
        // here and set again at the new place.
        list.SetItemState(item, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (int at = item; at != place; at += step)
            SwapItems(at, at + step);
        list.EnsureVisible(place, FALSE);
        list.SetItemState(place, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
}

void CListViewEx::SwapItems(int a, int b)
{
    CListCtrl& list = GetListCtrl();
    char textA[260], textB[260];
    LVITEMA itemA = {}, itemB = {};
    // The lParam travels with the text and image; it points to a key string owned by m_itemKeys,
    // so only the pointer changes places.
    itemA.mask = itemB.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    itemA.iItem = a;
    itemB.iItem = b;
    itemA.pszText = textA;
    itemB.pszText = textB;
    itemA.cchTextMax = itemB.cchTextMax = sizeof(textA);
    list.GetItem(&itemA);
    list.GetItem(&itemB);
    // Both items are read before either is written; crossing the indexes then stores each in the
    // other's place.
    itemA.iItem = b;
    itemB.iItem = a;
    list.SetItem(&itemA);
    list.SetItem(&itemB);
}

void CListViewEx::EndDrag()
{
    CListCtrl& list = GetListCtrl();
    m_bDragging = FALSE;
    ::ClipCursor(nullptr);
    ::ReleaseCapture();
    // The picture is null when BuildDragImage failed; otherwise the drag is ended before its image
    // list is deleted.
    if (m_pDragImage) {
        ::ImageList_DragLeave(m_hWnd);
        ::ImageList_EndDrag();
        delete m_pDragImage;
        m_pDragImage = nullptr;
    }
    // A loader batch can empty the list during a drag, so the remembered index may no longer
    // exist.
    if (m_nDropItem >= 0 && m_nDropItem < list.GetItemCount())
        list.SetItemState(m_nDropItem, 0, LVIS_DROPHILITED);
    m_nDropItem = -1;
    if (list.GetItemCount() > 0)
        list.RedrawItems(0, list.GetItemCount() - 1);
    Invalidate();
}

void CListViewEx::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        EndDrag();
        return;
    }
    UpdateCursor(point);
    Default();
}
