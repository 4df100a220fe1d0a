/*
 * Wraps GDI device contexts and ties each handle's release to the way it was obtained. Attach and
 * Detach move the handle in and out of m_hDC, and the drawing methods pass that handle to GDI. The
 * window forms acquire a DC in their constructors and give it back in their destructors, emptying
 * m_hDC before the base destructor runs.
 */
#include "framework/DC.h"

#include "framework/ThreadState.h"
#include "framework/Wnd.h"

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)

CDC::~CDC()
{
    if (m_hDC)
        ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC hDC) { return AfxGetThreadState()->dcMap.FromHandle(hDC); }

BOOL CDC::Attach(HDC hDC)
{
    // Refuses a second handle, so the one already held is not overwritten and lost.
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = nullptr;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detach clears m_hDC before the deletion, so the destructor cannot delete the same handle
    // again.
    return ::DeleteDC(Detach());
}

CGdiObject* CDC::SelectGdiObject(CGdiObject* pObject)
{
    // A null or empty object leaves the DC's current selection unchanged.
    if (!pObject || !pObject->m_hObject)
        return nullptr;
    HGDIOBJ old = ::SelectObject(m_hDC, pObject->m_hObject);
    return (old && old != HGDI_ERROR) ? CGdiObject::FromHandle(old) : nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    HGDIOBJ old = ::SelectObject(m_hDC, ::GetStockObject(nIndex));
    return (old && old != HGDI_ERROR) ? CGdiObject::FromHandle(old) : nullptr;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT old = {};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old = {};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old = {};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c)
{
    // ExtTextOut with an opaque background fills without a brush.
    COLORREF old = ::SetBkColor(m_hDC, c);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c)
{
    RECT r = {x, y, x + cx, y + cy};
    FillSolidRect(&r, c);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // The second colour owns the top-right and bottom-left corners. At 0,0 with size 10 by 5, the
    // top line covers x 0 to 8, while the right line fills x 9 for y 0 to 4.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, clrTopLeft, clrBottomRight);
}

CSize CDC::GetTextExtent(const char* text, int nCount) const
{
    SIZE size = {};
    ::GetTextExtentPoint32A(m_hDC, text, nCount, &size);
    return size;
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC()
{
    // A DC from GetDC must be released, not deleted; Detach leaves ~CDC nothing to delete.
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps(), m_hWnd(pWnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC()
{
    // EndPaint takes the DC from m_ps, so it still works after Detach.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}
