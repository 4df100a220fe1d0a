/*
 * Turns a dialog template into a scrollable child view. Create edits the style in a copy of the
 * template and makes the dialog from it; OnCreate runs inside that call and joins the document
 * through the context Create has parked in a member. The new dialog's client size becomes the form
 * size, which UpdateBars compares with the pane to set up the bars. ScrollBy shifts the controls
 * by as much as it moves the scroll position, so the position kept by the window is the one record
 * of the offset.
 */
#include "framework/FormView.h"

#include <vector>

#include "framework/Document.h"
#include "framework/FrameWnd.h"
#include "framework/WinApp.h"
#include "framework/Dialog.h"

IMPLEMENT_DYNAMIC(CFormView, CView)

BEGIN_MESSAGE_MAP(CFormView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

namespace {

// Both template forms keep the style as a DWORD: a DLGTEMPLATEEX (it starts
// with version 1 and signature 0xFFFF) after helpID and exStyle, a plain
// DLGTEMPLATE at its start.
DWORD* TemplateStyle(std::vector<BYTE>& bytes)
{
    // A plain DLGTEMPLATE is the shorter of the two headers, so this also covers the two words
    // read below.
    if (bytes.size() < sizeof(DLGTEMPLATE))
        return nullptr;
    WORD version = 0;
    WORD signature = 0;
    memcpy(&version, bytes.data(), sizeof(WORD));
    memcpy(&signature, bytes.data() + sizeof(WORD), sizeof(WORD));
    // In the extended form the style follows version and signature (4 bytes), helpID (4) and
    // exStyle (4), hence offset 12.
    const size_t offset = (version == 1 && signature == 0xFFFF) ? 3 * sizeof(DWORD) : 0;
    if (bytes.size() < offset + sizeof(DWORD))
        return nullptr;
    return reinterpret_cast<DWORD*>(bytes.data() + offset);
}

}  // namespace

CFormView::CFormView(UINT nIDTemplate) : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_nIDHelp(nIDTemplate) {}

// Only the pointer is kept, so the string must stay valid until Create has run.
CFormView::CFormView(LPCSTR lpszTemplateName) : m_lpszTemplateName(lpszTemplateName) {}

BOOL CFormView::Create(LPCSTR, LPCSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext* pContext)
{
    // The class and window names are ignored; the template decides both. A view that already has a
    // window is refused.
    if (m_hWnd || !m_lpszTemplateName || !pParentWnd)
        return FALSE;
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hInst, m_lpszTemplateName, reinterpret_cast<LPCSTR>(RT_DIALOG));
    HGLOBAL hTemplate = hRes ? ::LoadResource(hInst, hRes) : nullptr;
    const BYTE* pResource = hTemplate ? static_cast<const BYTE*>(::LockResource(hTemplate)) : nullptr;
    if (!pResource)
        return FALSE;
    // The template may be drawn as a pop-up; a form is always a child.
    std::vector<BYTE> bytes(pResource, pResource + ::SizeofResource(hInst, hRes));
    // Resource memory is read-only, so the style is changed in the copy. The pointer reaches into
    // the vector, which must not be resized before the dialog is made.
    DWORD* pStyle = TemplateStyle(bytes);
    if (!pStyle)
        return FALSE;
    DWORD style = 0;
    memcpy(&style, pStyle, sizeof(DWORD));
    // WS_VISIBLE goes too: the form stays hidden until it has its place and bars, and is shown at
    // the end if dwStyle asks for it.
    style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE | WS_BORDER |
               WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    style |= WS_CHILD | DS_CONTROL | WS_CLIPCHILDREN;
    memcpy(pStyle, &style, sizeof(DWORD));

    // Set before the dialog is made, because WM_CREATE arrives during that call, and cleared after
    // it, because the context belongs to the caller.
    m_pCreateContext = pContext;
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParamA(hInst, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()),
                                             pParentWnd->m_hWnd, &AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    m_pCreateContext = nullptr;
    // The hook should have attached this object to the new window; a different handle counts as
    // failure.
    if (!hWnd || m_hWnd != hWnd)
        return FALSE;

    // Measured before the window is moved to rect, while it still has the template's size;
    // afterwards that size would be lost.
    CRect client;
    GetClientRect(&client);
    m_totalDev = CSize(client.Width(), client.Height());
    // The frame finds its pane by this id through GetDlgItem, and a dialog takes none at creation.
    SetDlgCtrlID(static_cast<int>(nID));
    if (dwStyle & WS_BORDER)
        ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Called directly so that the bars are right even if the move above changed no size.
    UpdateBars();
    if (dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

int CFormView::OnCreate(LPCREATESTRUCT lpcs)
{
    // The dialog's creation parameters carry no create context; the one
    // Create was given stands in.
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    if (m_pCreateContext && m_pCreateContext->m_pCurrentDoc)
        m_pCreateContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CFormView::OnInitialUpdate()
{
    UpdateData(FALSE);
    CView::OnInitialUpdate();
}

void CFormView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    if (bActivate && pActivateView == this) {
        HWND hFocus = m_hWndFocus;
        // The remembered control may have been destroyed since, or its handle reused elsewhere;
        // then the first tab stop takes the focus.
        if (!hFocus || !::IsWindow(hFocus) || !::IsChild(m_hWnd, hFocus))
            hFocus = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
        if (hFocus && ::GetFocus() != hFocus)
            ::SetFocus(hFocus);
        else if (!hFocus)
            CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
        return;
    }
    // The old view is told before the new one, so its control normally still has the focus here.
    // If the focus is outside the form, the earlier choice stands.
    if (pDeactiveView == this) {
        HWND hFocus = ::GetFocus();
        if (hFocus && ::IsChild(m_hWnd, hFocus))
            m_hWndFocus = hFocus;
    }
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg)
{
    if (CView::PreTranslateMessage(pMsg))
        return TRUE;
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || !m_hWnd)
        return FALSE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    // IsDialogMessage would swallow the frames' accelerators: they go first.
    for (CFrameWnd* pFrame = GetParentFrame(); pFrame; pFrame = pFrame->GetParentFrame()) {
        // The nearest frame is asked first, then each frame around it.
        if (pFrame->PreTranslateMessage(pMsg))
            return TRUE;
    }
    // IsDialogMessage dispatches what it handles, so TRUE must keep the caller from dispatching
    // the message again.
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

CPoint CFormView::GetScrollPosition() const
{
    return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

void CFormView::UpdateBars()
{
    // Showing or hiding a bar resizes the client, which comes back here
    // through WM_SIZE; a view that hides its bars in its own OnSize (it lays
    // its controls out to fit) would otherwise have them shown and hidden
    // again, the controls laid out each time, until the nesting wore off.
    if (!m_hWnd || m_bInsideUpdate)
        return;
    // The destructor clears the flag however the function is left.
    struct Inside {
        bool& flag;
        explicit Inside(bool& f) : flag(f) { flag = true; }
        ~Inside() { flag = false; }
    } inside(m_bInsideUpdate);
    CRect client;
    GetClientRect(&client);
    // With a bar showing the client shrinks; measure without both.
    if (GetStyle() & WS_VSCROLL)
        client.right += ::GetSystemMetrics(SM_CXVSCROLL);
    if (GetStyle() & WS_HSCROLL)
        client.bottom += ::GetSystemMetrics(SM_CYHSCROLL);
    // Each bar takes room from the other direction. With 17-pixel bars, a 400x300 form in a
    // 410x290 pane needs the vertical bar; that leaves a width of 393, so it needs the horizontal
    // one as well.
    bool needH = m_totalDev.cx > client.Width();
    bool needV = m_totalDev.cy > client.Height();
    if (needH && !needV)
        needV = m_totalDev.cy > client.Height() - ::GetSystemMetrics(SM_CYHSCROLL);
    if (needV && !needH)
        needH = m_totalDev.cx > client.Width() - ::GetSystemMetrics(SM_CXVSCROLL);
    const int pageX = client.Width() - (needV ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
    const int pageY = client.Height() - (needH ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);

    // Read before the new ranges are set, since SetScrollInfo may clamp the position.
    const CPoint before = GetScrollPosition();
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    // The range is inclusive: a width of 400 gives 0 to 399, and a page of 393 then lets the
    // position go up to 7.
    si.nMax = needH ? m_totalDev.cx - 1 : 0;
    si.nPage = needH ? static_cast<UINT>(pageX) : 0;
    ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
    si.nMax = needV ? m_totalDev.cy - 1 : 0;
    si.nPage = needV ? static_cast<UINT>(pageY) : 0;
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
    ::ShowScrollBar(m_hWnd, SB_HORZ, needH);
    ::ShowScrollBar(m_hWnd, SB_VERT, needV);
    // A larger pane can pull the position back; the controls follow.
    const CPoint after = GetScrollPosition();
    if (!(after == before))
        ::ScrollWindowEx(m_hWnd, before.x - after.x, before.y - after.y, nullptr, nullptr, nullptr, nullptr,
                         SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

void CFormView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED)
        UpdateBars();
}

void CFormView::ScrollBy(int nBar, UINT nSBCode)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    if (!::GetScrollInfo(m_hWnd, nBar, &si))
        return;
    const int line = 16;
    // The last position that still fills the page: 399 - 393 + 1 = 7 for a 400-wide form in a
    // 393-wide page.
    const int maxPos = si.nMax - static_cast<int>(si.nPage) + 1;
    int pos = si.nPos;
    switch (nSBCode) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
    // The position in the message holds just 16 bits; nTrackPos has the full value.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = maxPos; break;
    default: return;
    }
    if (pos > maxPos)
        pos = maxPos;
    if (pos < 0)
        pos = 0;
    if (pos == si.nPos)
        return;
    ::SetScrollPos(m_hWnd, nBar, pos, TRUE);
    // Content moves against the position: going from 0 to 16 gives -16, which shifts the controls
    // left or up.
    const int delta = si.nPos - pos;
    ::ScrollWindowEx(m_hWnd, nBar == SB_HORZ ? delta : 0, nBar == SB_VERT ? delta : 0, nullptr, nullptr, nullptr,
                     nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

void CFormView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Sliders and scroll bars on the form report here too: theirs go on.
    if (pScrollBar)
        CView::OnHScroll(nSBCode, nPos, pScrollBar);
    else
        ScrollBy(SB_HORZ, nSBCode);
}

void CFormView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar)
        CView::OnVScroll(nSBCode, nPos, pScrollBar);
    else
        ScrollBy(SB_VERT, nSBCode);
}
