#include "edit/EditPanel.h"

#include "base/LangText.h"
#include "edit/AdvanceEditPhotoFormView.h"

IMPLEMENT_DYNAMIC(CEditPanel, CDialog)

BEGIN_MESSAGE_MAP(CEditPanel, CDialog)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CEditPanel::~CEditPanel()
{
    if (m_hBackground)
        ::DeleteObject(m_hBackground);
}

BOOL CEditPanel::Create(LPCSTR, LPCSTR, DWORD, const RECT& rect, CWnd* pParentWnd, UINT nID, CCreateContext*)
{
    m_nTemplateId = nID;
    if (!CDialog::Create(nID, pParentWnd))
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(nID));
    MoveWindow(&rect, FALSE);
    return TRUE;
}

BOOL CEditPanel::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_dialogFont.Apply(AfxGetInstanceHandle(), this, m_nTemplateId, 96.0);
    for (const ButtonSpec& spec : m_specs) {
        auto button = std::make_unique<CImageButton>();
        if (!button->SubclassDlgItem(spec.id, this))
            continue;
        // A missing bitmap leaves the button without a picture; it still works.
        const CString bitmap = CString(BitmapFolder()) + spec.bitmap;
        button->SetBitmaps(bitmap, RGB(0xFF, 0x00, 0xFF));
        button->DrawTransparent();
        button->OffsetColor(CImageButton::BTNST_COLOR_BK_IN, 30);
        button->SetTooltipText(LangString(spec.tipKey));
        m_buttons.push_back(std::move(button));
    }
    return TRUE;
}

CImageButton* CEditPanel::GetButton(UINT id)
{
    for (auto& button : m_buttons)
        if (button->GetSafeHwnd() && static_cast<UINT>(button->GetDlgCtrlID()) == id)
            return button.get();
    return nullptr;
}

BOOL CEditPanel::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && lParam) {
        for (const ButtonSpec& spec : m_specs)
            if (spec.id == LOWORD(wParam)) {
                OnButton(spec);
                return TRUE;
            }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CEditPanel::OnButton(const ButtonSpec& spec)
{
    SendToEditor(spec.editMode, spec.command, spec.argument);
}

void CEditPanel::SendToEditor(int editMode, const char* command, const char* argument)
{
    CAdvanceEditPhotoFormView* editor = CAdvanceEditPhotoFormView::GetCurrent();
    if (!editor)
        return;
    CWaitCursor wait;
    if (editMode >= 0)
        editor->m_nEditMode = editMode;
    if (command)
        editor->DoCommand(command, argument ? argument : "");
}

HBRUSH CEditPanel::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_DLG) {
        if (!m_hBackground)
            m_hBackground = ::CreateSolidBrush(RGB(0xE7, 0xE7, 0xE7));
        return m_hBackground;
    }
    // The picture buttons answer for themselves (a hollow brush): the
    // system's default for a button would fill an owner-drawn one with the
    // button face before it draws, and a button drawn transparently keeps
    // that face as the panel's background around its picture.
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
