// The main frame's side of the video editor: opening it on a stored video
// in place of the tab pane, and going back to the pane.
#include "app/MainFrame.h"

#include "app/MainFrameRows.h"
#include "browser/ShowImageFormView.h"
#include "edit/AdvanceEidtVideoFormView.h"
#include "ui/TabView1.h"

class CMainFrame::CVideoSite : public CVideoEditorSite {
public:
    explicit CVideoSite(CMainFrame* frame) : m_frame(frame) {}
    void LeaveVideoEditor(bool refresh) override { m_frame->CloseVideoEditor(refresh); }

private:
    CMainFrame* m_frame;
};

bool CMainFrame::OpenVideoEditor(const char* videoPath)
{
    auto* editor = DYNAMIC_DOWNCAST(CAdvanceEidtVideoFormView, m_wndSplitter.GetRowPane(kVideoEditorRow));
    if (!editor || !videoPath)
        return false;
    if (!m_pVideoSite)
        m_pVideoSite = new CVideoSite(this);
    CAdvanceEidtVideoFormView::SetSite(m_pVideoSite);
    if (m_nCurrentRow != kVideoEditorRow) {
        m_nRowBeforeEditor = m_nCurrentRow;
        SwitchMainRow(m_wndSplitter, m_nCurrentRow, kVideoEditorRow);
        m_nCurrentRow = kVideoEditorRow;
    }
    RecalcLayout();
    editor->OpenVideo(videoPath);
    return true;
}

void CMainFrame::CloseVideoEditor(bool)
{
    // The video view's player let go of the clip for the editor: the clip
    // is shown again whether it was saved or not.
    if (CShowImageFormView* view = LeaveEditorRow(kVideoEditorRow))
        view->RefreshSelectedItem();
}

void CMainFrame::FreeVideoEditorSite()
{
    if (CAdvanceEidtVideoFormView::GetSite() == m_pVideoSite)
        CAdvanceEidtVideoFormView::SetSite(nullptr);
    delete m_pVideoSite;
    m_pVideoSite = nullptr;
}
