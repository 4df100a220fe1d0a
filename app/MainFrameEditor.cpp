// The main frame's side of the photo editor: opening it on a stored photo,
// going back, and the site through which the editor reaches the web
// session and the frame.
#include "app/MainFrame.h"

#include <memory>

#include "app/MainFrameRows.h"
#include "base/DesktopHelpers.h"
#include "base/LangText.h"
#include "browser/ShowImageFormView.h"
#include "browser/SignatureDlg.h"
#include "edit/AdvanceEditPhotoFormView.h"
#include "edit/AdvanceEidtVideoFormView.h"
#include "edit/EditGeometry.h"
#include "edit/EidtPhotoNamed.h"
#include "edit/PhotoEditorSite.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "web/HttpClient.h"
#include "web/WebSession.h"

namespace {
// The signature text window writes into the editor shown now and, when it
// closes, gives the signature panel its buttons back.
class CEditorSignatureTarget : public CSignatureTarget {
public:
    explicit CEditorSignatureTarget(HWND panel) : m_panel(panel) {}

    void SetSignatureText(const CString& text) override
    {
        if (CAdvanceEditPhotoFormView* editor = CAdvanceEditPhotoFormView::GetCurrent())
            editor->m_strSignatureText = text;
    }
    // Takes over the font: it ends up either in the editor, which drops its previous one, or
    // deleted here when no editor is shown. The caller must not delete or reuse it, nor pass the
    // font the editor already holds.
    void SetSignatureFont(CFont* font) override
    {
        CAdvanceEditPhotoFormView* editor = CAdvanceEditPhotoFormView::GetCurrent();
        if (!editor) {
            delete font;
            return;
        }
        delete editor->m_pSignatureFont;
        editor->m_pSignatureFont = font;
    }
    void SetSignatureColor(COLORREF colour) override
    {
        if (CAdvanceEditPhotoFormView* editor = CAdvanceEditPhotoFormView::GetCurrent())
            editor->m_crSignatureColor = colour;
    }
    void ApplySignatureText() override
    {
        CAdvanceEditPhotoFormView* editor = CAdvanceEditPhotoFormView::GetCurrent();
        if (!editor || editor->m_strSignatureText.IsEmpty())
            return;
        // The mode is set before the command runs, so that the editor is already in signature mode
        // when it handles it. Empty text is turned away above and leaves the mode as it was.
        editor->m_nEditMode = kEditModeSignatureText;
        editor->DoCommand("GetSignatureText", "");
    }
    void EnableSignatureButtons() override
    {
        // FromHandlePermanent gives null once the panel's window object is gone, and the cast
        // passes null through, so closing the text window after the panel does nothing.
        if (auto* panel = DYNAMIC_DOWNCAST(CEidtPhotoNamed, CWnd::FromHandlePermanent(m_panel)))
            panel->EnableSignatureButtons(true);
    }

private:
    // A handle rather than a pointer, because the text window is modeless and the panel may be
    // destroyed first; the handle is looked up again when needed.
    HWND m_panel;
};
}  // namespace

class CMainFrame::CEditorSite : public CPhotoEditorSite {
public:
    explicit CEditorSite(CMainFrame* frame) : m_frame(frame) {}

    // First step of sending a photo: the request opened here is kept for SendReplacedPhoto.
    // Calling it twice replaces the earlier request.
    bool OpenWebRequest() override
    {
        CWebSession* session = m_frame->GetWebSession();
        m_client.reset(session ? session->OpenRequest(nullptr) : nullptr);
        return m_client != nullptr;
    }
    // Needs a successful OpenWebRequest before it. The request is closed and freed whether or not
    // the photo went through, so another try has to open a new one.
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
    void LeaveEditor(bool refresh, const CString& albumFolder) override
    {
        m_frame->ClosePhotoEditor(refresh, albumFolder);
    }
    bool ShowSignatureTextDialog(CWnd* panel) override
    {
        if (!panel || !::IsWindow(panel->GetSafeHwnd()))
            return false;
        // One window at a time: the panel's buttons stay off while it is
        // open, and the target of the last one is let go only now.
        m_signatureTarget = std::make_unique<CEditorSignatureTarget>(panel->GetSafeHwnd());
        auto* dialog = new CSignatureDlg(m_signatureTarget.get(), panel);
        // A window that was made and went again has already deleted its
        // object; one never made leaves a few bytes behind, no more.
        if (!dialog->CreateModeless(panel, true))
            return false;
        // Beside the panel, as far as the screen allows.
        CRect at;
        panel->GetWindowRect(&at);
        CRect own;
        dialog->GetWindowRect(&own);
        // With the panel from 800 to 1000, a window 300 wide and a screen of 1280, x starts at
        // 1004; 1304 is past the edge, so the window goes to the left side at 496.
        int x = at.right + 4;
        if (x + own.Width() > ::GetSystemMetrics(SM_CXSCREEN))
            x = at.left - own.Width() - 4;
        // SWP_NOSIZE makes the two zeros ignored, so the window keeps its size. It is moved before
        // it is shown.
        dialog->SetWindowPos(nullptr, x, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        dialog->ShowWindow(SW_SHOW);
        return true;
    }

private:
    CMainFrame* m_frame;
    std::unique_ptr<CHttpClient> m_client;
    std::unique_ptr<CSignatureTarget> m_signatureTarget;
};

static CAdvanceEditPhotoFormView* PhotoEditorOf(CTabView1& splitter)
{
    // Null when the row holds no pane or one of another class, so callers must check.
    return DYNAMIC_DOWNCAST(CAdvanceEditPhotoFormView, splitter.GetRowPane(kPhotoEditorRow));
}

// Brings the editor's row to the front first and loads the photo after that. If loading fails, the
// user gets a message with the path and the earlier row comes back, so false leaves the frame as
// it was before.
bool CMainFrame::OpenPhotoEditor(const char* kind, int32_t albumUID, int32_t photoUID)
{
    CAdvanceEditPhotoFormView* editor = PhotoEditorOf(m_wndSplitter);
    if (!editor)
        return false;
    // Made at the first opening and kept for later ones; FreeEditorSite deletes it.
    if (!m_pEditorSite)
        m_pEditorSite = new CEditorSite(this);
    CAdvanceEditPhotoFormView::SetSite(m_pEditorSite);
    // The row to go back to is noted only when coming from elsewhere. Opening a second photo while
    // the editor is shown would otherwise record the editor's own row, and closing would lead
    // nowhere.
    if (m_nCurrentRow != kPhotoEditorRow) {
        m_nRowBeforeEditor = m_nCurrentRow;
        SwitchMainRow(m_wndSplitter, m_nCurrentRow, kPhotoEditorRow);
        m_nCurrentRow = kPhotoEditorRow;
    }
    ShowEditBar(TRUE);
    RecalcLayout();
    const CString dataFolder = g_pAlbumDB ? g_pAlbumDB->GetDataFolder() : CString();
    editor->ShowPhotoName(
        g_pAlbumDB ? g_pAlbumDB->QueryString(SqlText("Select Name From Photo Where UID=%d", photoUID)) : CString());
    // The order matters: OpenPhoto has to succeed before GetPhotoPath is used to open the picture
    // file.
    if (!editor->OpenPhoto(kind, albumUID, photoUID) ||
        !editor->OpenPictureFile(editor->GetPhotoPath(), StoreAlbumFolder(dataFolder, kind, albumUID))) {
        CString text;
        text.Format(LangString("IDS_EDITPHOTO_OPENFAILED"), static_cast<const char*>(editor->GetPhotoPath()));
        AfxMessageBox(text, MB_OK);
        ClosePhotoEditor(false);
        return false;
    }
    return true;
}

void CMainFrame::ClosePhotoEditor(bool refresh, const CString& albumFolder)
{
    ShowEditBar(FALSE);
    // The row is switched back before the refresh, and the view returned is that of the current
    // tab. It is null when that tab has no photo view of this class, and the refresh is then
    // skipped.
    CShowImageFormView* view = LeaveEditorRow(kPhotoEditorRow);
    // The saved photo is shown anew in the preview and its thumbnail cell.
    if (refresh && view)
        view->RefreshSelectedPhoto(albumFolder);
}

// Asks the shown editor to exit and then reads m_nCurrentRow again instead of trusting the call.
// True means no editor row is shown now, including when none was to begin with; on false the
// caller must not go on to another row.
bool CMainFrame::LeaveShownEditor()
{
    if (m_nCurrentRow == kPhotoEditorRow) {
        if (CAdvanceEditPhotoFormView* editor = PhotoEditorOf(m_wndSplitter))
            editor->Exit();
    } else if (m_nCurrentRow == kVideoEditorRow) {
        if (auto* editor = DYNAMIC_DOWNCAST(CAdvanceEidtVideoFormView, m_wndSplitter.GetRowPane(kVideoEditorRow)))
            editor->Exit();
    }
    return m_nCurrentRow != kPhotoEditorRow && m_nCurrentRow != kVideoEditorRow;
}

CShowImageFormView* CMainFrame::LeaveEditorRow(int editorRow)
{
    // Switches only if this editor is the shown one and a row to return to is known. Row 0 is a
    // valid target, so the test is for negative numbers. Otherwise the row stays, but the layout
    // and the returned view are still worked out.
    if (m_nCurrentRow == editorRow && m_nRowBeforeEditor >= 0) {
        SwitchMainRow(m_wndSplitter, editorRow, m_nRowBeforeEditor);
        m_nCurrentRow = m_nRowBeforeEditor;
    }
    RecalcLayout();
    CTabView1* pane = GetCurrentTabPane();
    return pane ? DYNAMIC_DOWNCAST(CShowImageFormView, pane->GetPhotoView()) : nullptr;
}

void CMainFrame::FreeEditorSite()
{
    // The editor class holds the site in a static pointer, so it is cleared before the delete, and
    // only if it still points to this frame's site. Setting the member to null makes a second call
    // harmless.
    if (CAdvanceEditPhotoFormView::GetSite() == m_pEditorSite)
        CAdvanceEditPhotoFormView::SetSite(nullptr);
    delete m_pEditorSite;
    m_pEditorSite = nullptr;
}
