/*
 * Shows a login form as a picture centred in the pane, with the real input controls laid over it
 * and two clickable regions that exist only as rectangles. OnInitialUpdate loads the picture and
 * fills in the saved login; OnSize then works out the picture's top left corner, which control
 * placement and mouse hit tests both rely on. A click on the login region and the Enter key both
 * end in Login, which hands the fields to the session and runs the callback once the session
 * reports success.
 */
#include "web/LoginVellumarFormView.h"

#include "base/DesktopHelpers.h"
#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "image/PixImage.h"
#include "resources/resource.h"
#include "web/WebMessages.h"
#include "web/WebSession.h"

IMPLEMENT_DYNCREATE(CLoginVellumarFormView, CFormView)

BEGIN_MESSAGE_MAP(CLoginVellumarFormView, CFormView)
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

const RECT CLoginVellumarFormView::kUserRect = {121, 76, 121 + 165, 76 + 20};
// Like the other rectangles here, relative to the picture's top left corner, with right and bottom
// written as start plus size: this field spans x 121 to 286 and y 109 to 129.
const RECT CLoginVellumarFormView::kPasswordRect = {121, 109, 121 + 165, 109 + 20};
const RECT CLoginVellumarFormView::kRememberRect = {124, 144, 124 + 12, 144 + 13};
const RECT CLoginVellumarFormView::kLoginArea = {302, 80, 302 + 51, 80 + 75};
const RECT CLoginVellumarFormView::kRegisterArea = {265, 190, 265 + 110, 190 + 27};

namespace {
CRect Offset(const RECT& rect, int x, int y)
{
    CRect moved(rect);
    moved.OffsetRect(x, y);
    return moved;
}
}  // namespace

CLoginVellumarFormView::CLoginVellumarFormView() : CFormView(IDD_LOGIN_FORM) {}

CRect CLoginVellumarFormView::GetLoginArea() const { return Offset(kLoginArea, m_nPictureLeft, m_nPictureTop); }

CRect CLoginVellumarFormView::GetRegisterArea() const
{
    return Offset(kRegisterArea, m_nPictureLeft, m_nPictureTop);
}

void CLoginVellumarFormView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    m_font.Apply(AfxGetResourceHandle(), this, IDD_LOGIN_FORM, 96.0);
    // The handle tests here and at the tooltip let this method run again, since a control must not
    // be subclassed, nor a tooltip created, twice.
    if (!m_wndPicture.GetSafeHwnd())
        m_wndPicture.SubclassDlgItem(IDC_LOGIN_PICTURE, this);
    m_wndPicture.m_crBackground = kBackground;
    CPixImage* picture = new CPixImage;
    if (picture->Load(GetProgramFolder() + "images\\" + LangString("USER_LOGIN_PIC"), PIXIMAGE_FORMAT_JPG)) {
        m_wndPicture.SetImage(picture);
    } else {
        // The fields still work on the plain background.
        delete picture;
        m_wndPicture.SetImage(nullptr);
    }
    if (!m_wndToolTip.GetSafeHwnd()) {
        m_wndToolTip.Create(this);
        m_wndToolTip.Activate(FALSE);
        m_wndToolTip.SetMaxTipWidth(400);
    }
    // The box starts as the user left it last time; the saved login fills
    // the fields when it is to be remembered.
    const int remember = g_pAlbumDB ? g_pAlbumDB->GetConfigInt("LoginRememberMe", -1) : -1;
    // With nothing stored the value is -1: the box is ticked but the fields stay empty. A stored 1
    // ticks it and fills them, a stored 0 does neither.
    CheckDlgButton(IDC_LOGIN_REMEMBER, remember != 0 ? BST_CHECKED : BST_UNCHECKED);
    if (remember > 0)
        FillSavedLogin();
}

void CLoginVellumarFormView::FillSavedLogin()
{
    CString user, password;
    if (!CWebSession::ReadSavedLogin(user, password))
        return;
    SetDlgItemText(IDC_LOGIN_USER, user);
    SetDlgItemText(IDC_LOGIN_PASSWORD, password);
}

BOOL CLoginVellumarFormView::PreTranslateMessage(MSG* pMsg)
{
    if (m_wndToolTip.GetSafeHwnd())
        m_wndToolTip.RelayEvent(pMsg);
    // IsChild covers Enter typed in the input fields, which have their own window handles. The key
    // is consumed even when the login fails.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        Login();
        return TRUE;
    }
    return CFormView::PreTranslateMessage(pMsg);
}

BOOL CLoginVellumarFormView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, kBackground);
    return TRUE;
}

void CLoginVellumarFormView::OnSize(UINT nType, int cx, int cy)
{
    CFormView::OnSize(nType, cx, cy);
    // Size messages can arrive while the window is being created, before OnInitialUpdate has
    // attached the picture.
    if ((m_mayLayout && !m_mayLayout()) || !m_wndPicture.GetSafeHwnd())
        return;
    // Only the first layout sets the focus, so a later resize does not pull it from another
    // control.
    if (!m_bPlaced)
        GetDlgItem(IDC_LOGIN_USER)->SetFocus();
    m_bPlaced = true;
    CRect client;
    GetClientRect(&client);
    // A pane smaller than the picture cuts it at the top and the left.
    m_nPictureLeft = (client.Width() - kPictureWidth) / 2;
    m_nPictureTop = (client.Height() - kPictureHeight) / 2;
    m_wndPicture.MoveWindow(m_nPictureLeft, m_nPictureTop, kPictureWidth, kPictureHeight);
    const struct {
        UINT id;
        const RECT& rect;
    } controls[] = {{IDC_LOGIN_USER, kUserRect}, {IDC_LOGIN_PASSWORD, kPasswordRect},
                    {IDC_LOGIN_REMEMBER, kRememberRect}};
    // With the picture's corner at (100, 50), the user field lands at (221, 126) and keeps its
    // size of 165 by 20.
    for (const auto& control : controls)
        if (CWnd* item = GetDlgItem(control.id))
            item->MoveWindow(Offset(control.rect, m_nPictureLeft, m_nPictureTop));
    if (m_wndToolTip.GetSafeHwnd()) {
        // The tools hold the areas' old positions; once removed, ShowAreaTip adds them again at
        // the new ones on the next hover.
        m_wndToolTip.DelTool(this, kLoginToolId);
        m_wndToolTip.DelTool(this, kRegisterToolId);
    }
    Invalidate();
}

void CLoginVellumarFormView::ShowAreaTip(UINT_PTR id, const CRect& area, const char* textKey)
{
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    if (!m_wndToolTip.GetSafeHwnd())
        return;
    TOOLINFOA info;
    // The lookup serves as an existence test, so repeated mouse moves over an area do not add its
    // tool again.
    if (!m_wndToolTip.GetToolInfo(info, this, id))
        m_wndToolTip.AddTool(this, LangString(textKey), &area, id);
    m_wndToolTip.SetTipBkColor(RGB(231, 235, 247));
    m_wndToolTip.Activate(TRUE);
}

void CLoginVellumarFormView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (GetLoginArea().PtInRect(point))
        ShowAreaTip(kLoginToolId, GetLoginArea(), "IDC_USER_LOGIN_TIPS");
    else if (GetRegisterArea().PtInRect(point))
        ShowAreaTip(kRegisterToolId, GetRegisterArea(), "IDC_USER_REGISTER_TIPS");
    else
        CFormView::OnMouseMove(nFlags, point);
}

void CLoginVellumarFormView::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (GetLoginArea().PtInRect(point)) {
        Login();
    } else if (GetRegisterArea().PtInRect(point)) {
        if (m_pSession)
            m_pSession->OpenServicePage(m_pSession->GetURL(kRegisterURL) + "?Action=Register");
    } else {
        CFormView::OnLButtonDown(nFlags, point);
    }
}

bool CLoginVellumarFormView::Login()
{
    if (!m_pSession)
        return false;
    // An existing login counts as success, but the callback is not run again.
    if (m_pSession->IsLoggedIn())
        return true;
    CString user, password;
    GetDlgItemText(IDC_LOGIN_USER, user);
    GetDlgItemText(IDC_LOGIN_PASSWORD, password);
    if (user.IsEmpty() || password.IsEmpty()) {
        WebMessageBoxKey("IDC_NAMEPWD_NOTEMPTY");
        return false;
    }
    const bool remember = IsDlgButtonChecked(IDC_LOGIN_REMEMBER) == BST_CHECKED;
    const int stored = g_pAlbumDB ? g_pAlbumDB->GetConfigInt("LoginRememberMe", -1) : -1;
    m_pSession->Login(user, password, remember);
    // Success is judged by the session's state after the call.
    if (!m_pSession->IsLoggedIn())
        return false;
    // Written only when the choice differs from the stored one: a stored 1 with the box cleared
    // becomes 0, a stored 0 with it ticked becomes 1.
    if (g_pAlbumDB && (stored > 0) != remember)
        g_pAlbumDB->SetConfigInt("LoginRememberMe", remember ? 1 : 0);
    if (m_onLoggedIn)
        m_onLoggedIn();
    return true;
}
