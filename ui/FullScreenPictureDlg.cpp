/*
 * Covers the dialog's monitor with a black background and the picture box, and waits for something
 * to end it. The first background erase starts the closing timer, and the timer, key, click,
 * cancel and mouse handlers all call EndDialog(1), so DoModal's result does not tell them apart.
 */
#include "ui/FullScreenPictureDlg.h"

#include <cstdlib>

namespace {
// The picture box fills the dialog.
CWinMapEntry g_fullScreenMap[] = {
    BeginRows(),
    CWinMapEntry(CWinMapEntry::kFill, CFullScreenPictureDlg::kPictureId),
    EndGroup(),
    EndGroup(),
};
}  // namespace

BEGIN_MESSAGE_MAP(CFullScreenPictureDlg, CSizeableDlg)
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CFullScreenPictureDlg::CFullScreenPictureDlg(CWnd* pParent) : CSizeableDlg(IDD, pParent, g_fullScreenMap) {}

void CFullScreenPictureDlg::DoDataExchange(CDataExchange* pDX)
{
    CSizeableDlg::DoDataExchange(pDX);
    DDX_Control(pDX, kPictureId, m_wndPicture);
}

BOOL CFullScreenPictureDlg::OnInitDialog()
{
    CSizeableDlg::OnInitDialog();
    // The whole monitor the dialog stands on.
    CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    MONITORINFO monitor = {};
    // GetMonitorInfoA fails without the size, and the primary screen's rectangle set above would
    // stay in use.
    monitor.cbSize = sizeof(monitor);
    if (::GetMonitorInfoA(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor))
        screen = monitor.rcMonitor;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, screen.left, screen.top, screen.Width(), screen.Height(), SWP_SHOWWINDOW);
    // No control takes the focus: keys come to the dialog.
    ::SetFocus(m_hWnd);
    // TRUE would let the dialog manager move the focus to a control.
    return FALSE;
}

BOOL CFullScreenPictureDlg::OnEraseBkgnd(CDC* pDC)
{
    // Later erases find the timer running and do not restart the countdown.
    if (!m_nTimer)
        m_nTimer = SetTimer(kCloseTimer, kShowMilliseconds);
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(0, 0, 0));
    return TRUE;
}

void CFullScreenPictureDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kCloseTimer)
        EndDialog(1);
    else
        Default();
}

void CFullScreenPictureDlg::OnKeyDown(UINT nChar, UINT, UINT)
{
    if (nChar == VK_ESCAPE)
        EndDialog(1);
    Default();
}

void CFullScreenPictureDlg::OnCancel()
{
    // Esc reaches the dialog as its cancel command.
    EndDialog(1);
}

void CFullScreenPictureDlg::OnMouseMove(UINT, CPoint point)
{
    // The first message only records a starting point, as Windows can send one without real
    // movement when a window appears under the pointer. Distance counts from that point: starting
    // at x = 500, 510 stays open and 511 closes.
    if (!m_bMoved) {
        m_bMoved = true;
        m_nFirstX = point.x;
        m_nFirstY = point.y;
    } else if (std::abs(point.x - m_nFirstX) > kMoveTolerance || std::abs(point.y - m_nFirstY) > kMoveTolerance) {
        EndDialog(1);
    }
    Default();
}

void CFullScreenPictureDlg::OnLButtonDown(UINT, CPoint)
{
    EndDialog(1);
}

BOOL CFullScreenPictureDlg::DestroyWindow()
{
    if (m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    return CSizeableDlg::DestroyWindow();
}
