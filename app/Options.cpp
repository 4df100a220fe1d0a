// The options sheet: its pages, buttons and tab titles, and the validation
// and apply that OK and Apply share.
#include "app/Options.h"

#include "app/VellumarApp.h"

// Builds the property sheet from five pages, puts its buttons and tabs into the program's
// language, and lets nothing be saved before it has been checked. A click on OK or Apply reaches
// OnCommand, which runs ValidateAll and then ApplyAll before the base class acts on the button.
// Both walk the pages in a fixed order and pass over those without a window, as there are no
// controls to read there. The order of the AddPage calls is also the tab order that SetTabTitles
// counts on.
COptions::COptions(const char* caption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(caption, pParentWnd, iSelectPage)
{
    AddPage(&m_normalPage);
    AddPage(&m_desktopPage);
    AddPage(&m_screenSaverPage);
    AddPage(&m_networkPage);
    AddPage(&m_advancedPage);
    // The sheet has no help to offer.
    m_psh.dwFlags &= ~PSH_HASHELP;
}

BOOL COptions::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    if (CWnd* help = GetDlgItem(IDHELP))
        help->ShowWindow(SW_HIDE);
    SetDlgItemText(IDOK, theApp.GetLangString("IDD_PropertySheet_OK"));
    SetDlgItemText(IDCANCEL, theApp.GetLangString("IDD_PropertySheet_CANCEL"));
    SetDlgItemText(ID_APPLY_NOW, theApp.GetLangString("IDD_PropertySheet_APPLY"));
    SetTabTitles();
    return TRUE;
}

void COptions::SetTabTitles()
{
    // The keys follow the order of the AddPage calls, not the numbers in their names.
    static const char* const kTitleKeys[] = {"IDD_145_TITLE", "IDD_148_TITLE", "IDD_147_TITLE", "IDD_146_TITLE",
                                             "IDD_144_TITLE"};
    CTabCtrl* tabs = GetTabControl();
    if (!tabs)
        return;
    for (int i = 0; i < 5; ++i) {
        CString title = theApp.GetLangString(kTitleKeys[i]);
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(title.GetString());
        tabs->SetItem(i, &item);
    }
}

bool COptions::ValidateAll()
{
    COptionsPage* const pages[] = {&m_normalPage, &m_desktopPage, &m_screenSaverPage};
    for (COptionsPage* page : pages) {
        if (!page->HasWindow())
            continue;
        if (const char* key = page->Validate()) {
            AfxMessageBox(theApp.GetLangString(key), MB_OK);
            return false;
        }
    }
    return true;
}

void COptions::ApplyAll()
{
    // The advanced page stays last: its Apply can close and replace g_pAlbumDB, and by then the
    // other pages have written their settings.
    COptionsPage* const pages[] = {&m_normalPage, &m_desktopPage, &m_screenSaverPage, &m_networkPage,
                                   &m_advancedPage};
    for (COptionsPage* page : pages)
        if (page->HasWindow())
            page->Apply();
}

BOOL COptions::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if ((id == IDOK || id == ID_APPLY_NOW) && HIWORD(wParam) == BN_CLICKED) {
        // A failed check keeps the sheet open and writes nothing at all.
        if (!ValidateAll())
            return TRUE;
        ApplyAll();
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}
