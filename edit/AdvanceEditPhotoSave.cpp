// The photo editor's undo ring on disk and its saving.
#include "edit/AdvanceEditPhotoFormView.h"

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "picture/PictureHelpers.h"
#include "edit/PhotoEditorSite.h"
#include "image/codecs/PixImageJPG.h"

namespace {

CPhotoEditorSite* Site()
{
    return CAdvanceEditPhotoFormView::GetSite();
}

}  // namespace

CString CAdvanceEditPhotoFormView::GetUndoFilePath(int step) const
{
    CString path;
    path.Format("%s\\%d.jpg", static_cast<const char*>(m_strTempFolder), step);
    return path;
}

CString CAdvanceEditPhotoFormView::CurrentStateFile() const
{
    return m_nUndoIndex < 0 ? m_strPhotoPath : GetUndoFilePath(m_nUndoIndex);
}

void CAdvanceEditPhotoFormView::ClearUndoFiles(bool freePictures)
{
    if (!m_strTempFolder.IsEmpty())
        for (int step = 0; step < kMaxUndoSteps; ++step)
            ::DeleteFileA(GetUndoFilePath(step));
    m_nUndoIndex = -1;
    m_nRedoCount = 0;
    if (freePictures) {
        delete m_pPicture;
        m_pPicture = nullptr;
        delete m_pSignature;
        m_pSignature = nullptr;
    }
}

void CAdvanceEditPhotoFormView::UpdateUndoButtons()
{
    if (!m_btnUndo.GetSafeHwnd())
        return;
    m_btnUndo.EnableWindow(m_nUndoIndex >= 0);
    m_btnRedo.EnableWindow(m_nRedoCount >= 1);
    m_btnApply.EnableWindow(m_nUndoIndex >= 0);
}

bool CAdvanceEditPhotoFormView::PushUndoState()
{
    if (m_nUndoIndex < kMaxUndoSteps - 1) {
        ++m_nUndoIndex;
        if (m_nRedoCount > 0) {
            for (int step = m_nUndoIndex; step < kMaxUndoSteps; ++step)
                if (!::DeleteFileA(GetUndoFilePath(step)))
                    break;
            m_nRedoCount = 0;
        }
    } else {
        m_bHistoryLost = 1;
        ::DeleteFileA(GetUndoFilePath(0));
        for (int step = 1; step < kMaxUndoSteps; ++step)
            ShellRenameFile(GetUndoFilePath(step), GetUndoFilePath(step - 1), true);
    }
    if (!m_pPicture->Save(GetUndoFilePath(m_nUndoIndex))) {
        // Without its file the step cannot be kept: the history ends at the
        // last step that has one and the picture goes back to it.
        ::DeleteFileA(GetUndoFilePath(m_nUndoIndex));
        --m_nUndoIndex;
        ReloadWorkingPicture();
        UpdateUndoButtons();
        CString text;
        text.Format(LangString("IDS_EDITPHOTO_SAVEFAILED"), static_cast<const char*>(m_strTempFolder));
        ShowMessage(text);
        return false;
    }
    UpdateUndoButtons();
    return true;
}

bool CAdvanceEditPhotoFormView::ReloadWorkingPicture()
{
    auto* picture = new CPixImageJPG;
    if (!picture->Load(CurrentStateFile())) {
        delete picture;
        return false;
    }
    delete m_pPicture;
    m_pPicture = picture;
    return true;
}

void CAdvanceEditPhotoFormView::ShowCurrentState()
{
    if (!m_pictureBox.GetSafeHwnd())
        return;
    auto* shown = new CPixImageJPG;
    if (!shown->Load(CurrentStateFile())) {
        delete shown;
        return;
    }
    m_pictureBox.SetImage(shown);
    m_pictureBox.Invalidate();
    Invalidate();
}

bool CAdvanceEditPhotoFormView::WritePictureOver(const CString& path)
{
    // The stored photo is replaced only by a complete file: the picture is
    // written beside it first, so a failed write leaves the photo as it was.
    const CString fresh = path + ".new";
    ::DeleteFileA(fresh);
    if (!m_pPicture->Save(fresh)) {
        ::DeleteFileA(fresh);
        return false;
    }
    if (!::MoveFileExA(fresh, path, MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileA(fresh);
        return false;
    }
    return true;
}

bool CAdvanceEditPhotoFormView::SavePhoto()
{
    if (!m_pPicture || !m_pPicture->IsValid())
        return false;
    CWaitCursor wait;
    CString failed;
    failed.Format(LangString("IDS_EDITPHOTO_SAVEFAILED"), static_cast<const char*>(m_strPhotoPath));
    if (m_strKind == "O") {
        // A web photo: the new file goes to the service at once; when it
        // will not take it, the old file comes back unchanged.
        const CString fresh = m_strPhotoPath + ".new";
        const CString backup = m_strPhotoPath + ".jpp";
        ::DeleteFileA(fresh);
        if (!m_pPicture->Save(fresh)) {
            ::DeleteFileA(fresh);
            ShowMessage(failed);
            return false;
        }
        ::DeleteFileA(backup);
        if (!::MoveFileA(m_strPhotoPath, backup)) {
            ::DeleteFileA(fresh);
            ShowMessage(failed);
            return false;
        }
        if (!::MoveFileA(fresh, m_strPhotoPath)) {
            ::MoveFileA(backup, m_strPhotoPath);
            ::DeleteFileA(fresh);
            ShowMessage(failed);
            return false;
        }
        if (!Site() || !Site()->OpenWebRequest()) {
            ::DeleteFileA(m_strPhotoPath);
            ::MoveFileA(backup, m_strPhotoPath);
            AfxMessageBox(LangString("IDS_SYNCH_CONNECTIONFAILED"), MB_OK);
            return false;
        }
        const int serviceId = g_pAlbumDB ? g_pAlbumDB->GetVLUID(m_nPhotoUID, "Photo") : 0;
        if (!Site()->SendReplacedPhoto(serviceId, m_nPhotoUID, m_nAlbumUID)) {
            ::DeleteFileA(m_strPhotoPath);
            ::MoveFileA(backup, m_strPhotoPath);
            return false;
        }
        ::DeleteFileA(backup);
    } else if (!WritePictureOver(m_strPhotoPath)) {
        ShowMessage(failed);
        return false;
    }
    if (g_pAlbumDB) {
        CString thumbnail;
        thumbnail.Format("%s\\%s\\%d\\Th\\%d.jpg", static_cast<const char*>(g_pAlbumDB->GetDataFolder()),
                         static_cast<const char*>(m_strKind), m_nAlbumUID, m_nPhotoUID);
        MakeThumbnail(m_pPicture, thumbnail);
        g_pAlbumDB->SetPhotoSize(m_nPhotoUID, static_cast<int32_t>(m_pPicture->GetWidth()),
                                 static_cast<int32_t>(m_pPicture->GetHeight()),
                                 static_cast<int32_t>(GetFileLength(m_strPhotoPath)));
    }
    return true;
}

void CAdvanceEditPhotoFormView::LeaveEditor(bool refresh)
{
    m_nEditMode = kEditModeNone;
    if (Site())
        Site()->LeaveEditor(refresh);
}
