// The banner's hot areas and the screens they open. The banner lives in the
// toolkit and knows nothing of the frame: the frame installs the handler
// that turns a click on an area into its command.
#include "app/MainFrame.h"

#include "app/VellumarApp.h"
#include "resources/resource.h"
#include "ui/TopTabBar.h"
#include "web/WebSession.h"

void CMainFrame::OnBannerHotArea(int area, CPoint screenPoint)
{
    switch (area) {
    case CTopTabBar::kHomePage:
        m_pWebSession->OpenServicePage(m_pWebSession->GetURL(kHomeURL));
        break;
    case CTopTabBar::kFeedback:
        m_pWebSession->OpenServicePage(m_pWebSession->GetURL(kUserFeedbackURL));
        break;
    case CTopTabBar::kHelp:
        // The translated menu's "Help" pop-up, the one that holds the
        // on-line help (found by its command: the pop-ups' order is the
        // menu resource's); its commands come here.
        if (CMenu* help = theApp.GetTrayMenu().FindMenuOfCommand(ID_HELP_ONLINE))
            ::TrackPopupMenu(help->GetSafeHmenu(), 0, screenPoint.x, screenPoint.y, 0, m_hWnd, nullptr);
        break;
    case CTopTabBar::kSettings:
        ShowOptions();
        break;
    case CTopTabBar::kScreenSaver:
        StartScreenSaver();
        break;
    case CTopTabBar::kPhotoImport:
        ShowImportPhotoView();
        break;
    case CTopTabBar::kVideoImport:
        ShowImportVideoView();
        break;
    default:
        break;
    }
}

LRESULT CMainFrame::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu)
{
    // The translated menus are owner-drawn: their mnemonics are found here.
    if (pMenu)
        if (const LRESULT found = theApp.GetTrayMenu().FindKeyboardShortcut(nChar, nFlags, pMenu->GetSafeHmenu()))
            return found;
    return Default();
}
