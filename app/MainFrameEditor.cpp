// The main frame's side of the photo editor: opening it on a stored photo,
// going back, and the site through which the editor reaches the web
// session and the frame.
#include "app/MainFrame.h"

#include <memory>

#include "app/MainFrameRows.h"
#include "app/base/DesktopHelpers.h"
#include "app/base/LangText.h"
#include "browser/ShowImageFormView.h"
#include "edit/AdvanceEditPhotoFormView.h"
#include "edit/PhotoEditorSite.h"
#include "web/HttpClient.h"
#include "web/WebSession.h"

class CMainFrame::CEditorSite : public CPhotoEditorSite {
public:
    explicit CEditorSite(CMainFrame* frame) : m_frame(frame) {}

    bool OpenWebRequest() override
    {
        CWebSession* session = m_frame->GetWebSession();
        m_client.reset(session ? session->OpenRequest(nullptr) : nullptr);
        return m_client != nullptr;
    }
    bool SendReplacedPhoto(int serviceId, int photoUID, int albumUID) override
    {
        CWebSession* session = m_frame->GetWebSession();
        if (!session || !m_client)
            return false;
        const bool sent = session->SynchReplacePhotoFile(serviceId, photoUID, m_client.get(), albumUID) == 1;
        m_client->Close();
        m_client.reset();
        return sent;
    }
    bool SetSignaturePicture(const char* pictureFile) override
    {
        CWebSession* session = m_frame->GetWebSession();
        return session && session->SetSignaturePicture(pictureFile);
    }
    CString GetSignatureFilePath() override { return ::GetSignatureFilePath(); }
    void OpenOnlineHelp() override
    {
        if (CWebSession* session = m_frame->GetWebSession())
            OpenURLInBrowser(session->GetURL(kOnlineHelpURL));
    }
    void LeaveEditor(bool refresh) override { m_frame->ClosePhotoEditor(refresh); }

private:
    CMainFrame* m_frame;
    std::unique_ptr<CHttpClient> m_client;
};

static CAdvanceEditPhotoFormView* PhotoEditorOf(CTabView1& splitter)
{
    return DYNAMIC_DOWNCAST(CAdvanceEditPhotoFormView, splitter.GetRowPane(kPhotoEditorRow));
}

bool CMainFrame::OpenPhotoEditor(const char* kind, int32_t albumUID, int32_t photoUID)
{
    CAdvanceEditPhotoFormView* editor = PhotoEditorOf(m_wndSplitter);
    if (!editor)
        return false;
    if (!m_pEditorSite)
        m_pEditorSite = new CEditorSite(this);
    CAdvanceEditPhotoFormView::SetSite(m_pEditorSite);
    if (m_nCurrentRow != kPhotoEditorRow) {
        m_nRowBeforeEditor = m_nCurrentRow;
        SwitchMainRow(m_wndSplitter, m_nCurrentRow, kPhotoEditorRow);
        m_nCurrentRow = kPhotoEditorRow;
    }
    ShowEditBar(TRUE);
    RecalcLayout();
    if (!editor->OpenPhoto(kind, albumUID, photoUID)) {
        CString text;
        text.Format(LangString("IDS_EDITPHOTO_OPENFAILED"), static_cast<const char*>(editor->GetPhotoPath()));
        AfxMessageBox(text, MB_OK);
        ClosePhotoEditor(false);
        return false;
    }
    return true;
}

void CMainFrame::ClosePhotoEditor(bool refresh)
{
    ShowEditBar(FALSE);
    if (m_nCurrentRow == kPhotoEditorRow && m_nRowBeforeEditor >= 0) {
        SwitchMainRow(m_wndSplitter, kPhotoEditorRow, m_nRowBeforeEditor);
        m_nCurrentRow = m_nRowBeforeEditor;
    }
    RecalcLayout();
    // The saved photo is shown anew in the preview and its thumbnail cell.
    if (refresh)
        if (CTabView1* pane = GetCurrentTabPane())
            if (CShowImageFormView* view = DYNAMIC_DOWNCAST(CShowImageFormView, pane->GetPhotoView()))
                view->RefreshSelectedItem();
}

void CMainFrame::FreeEditorSite()
{
    if (CAdvanceEditPhotoFormView::GetSite() == m_pEditorSite)
        CAdvanceEditPhotoFormView::SetSite(nullptr);
    delete m_pEditorSite;
    m_pEditorSite = nullptr;
}
