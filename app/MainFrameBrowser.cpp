// What the album browser's windows reach of the main frame: the shown tab
// pane, the confirmation dialog and the web service's deletes.
#include "app/MainFrame.h"

#include "app/base/LangText.h"
#include "browser/BrowserHost.h"
#include "resources/resource.h"
#include "ui/ConfirmDlg.h"
#include "web/HttpClient.h"
#include "web/WebSession.h"

namespace {
class CMainFrameBrowserHost : public CBrowserHost {
public:
    explicit CMainFrameBrowserHost(CMainFrame* frame) : m_frame(frame) {}

    CTabView1* GetCurrentTabPane() override { return m_frame->GetCurrentTabPane(); }

    bool Confirm(const char* text, bool* noMore) override
    {
        CConfirmDlg confirm({IDD_CONFIRM, IDC_CONFIRM_TEXT, IDC_CONFIRM_NOMORE}, m_frame);
        confirm.SetMessage(text);
        const bool ok = confirm.DoModal() == IDOK;
        if (noMore)
            *noMore = ok && confirm.m_bNoMore != 0;
        return ok;
    }

    bool DeleteOnService(const char* entity, int32_t serviceId) override
    {
        CWebSession* session = m_frame->GetWebSession();
        CHttpClient* request = session ? session->OpenRequest() : nullptr;
        if (!request) {
            AfxMessageBox(LangString("IDS_SYNCH_CONNECTIONFAILED"), MB_OK | MB_ICONWARNING);
            return false;
        }
        const int result = session->SynchDelete(serviceId, entity, request);
        request->Close();
        delete request;
        return result > 0;
    }

private:
    CMainFrame* m_frame;
};
}  // namespace

void CMainFrame::InstallBrowserHost()
{
    static CMainFrameBrowserHost* host = nullptr;
    delete host;
    host = new CMainFrameBrowserHost(this);
    SetBrowserHost(host);
}
