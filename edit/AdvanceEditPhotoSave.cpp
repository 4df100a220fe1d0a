// The photo editor's undo ring on disk and its saving.
#include "edit/AdvanceEditPhotoFormView.h"

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "crypt/ContainerFile.h"
#include "crypt/ContainerWriter.h"
#include "library/AlbumDB.h"
#include "picture/PictureHelpers.h"
#include "edit/PhotoEditorSite.h"
#include "image/PixMemFile.h"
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

CString CAdvanceEditPhotoFormView::PendingUndoFilePath() const
{
    return m_strTempFolder + "\\next.jpg";
}

CString CAdvanceEditPhotoFormView::CurrentStateFile() const
{
    return m_nUndoIndex < 0 ? m_strPhotoPath : GetUndoFilePath(m_nUndoIndex);
}

bool CAdvanceEditPhotoFormView::LoadStateFile(const CString& path, CPixImageJPG& picture) const
{
    // Undo files are plain JPEG files whatever the photo is.
    if (!m_bContainer || path != m_strPhotoPath)
        return picture.Load(path);
    int32_t length = 0;
    uint8_t* body = DecryptContainerFile(path, &length, nullptr, false);
    bool decoded = false;
    if (body && length > 0) {
        CPixMemFile memory(body, static_cast<uint32_t>(length));
        decoded = picture.Decode(&memory) && picture.IsValid();
    }
    delete[] body;
    return decoded;
}

bool CAdvanceEditPhotoFormView::WriteStoredForm(const CString& path)
{
    if (!m_bContainer)
        return m_pPicture->Save(path);
    CPixMemFile memory;
    if (!memory.Open() || !m_pPicture->Encode(&memory) || memory.Size() <= 0)
        return false;
    std::vector<uint8_t> sealed;
    return ResealContainer(m_container.data(), m_container.size(), memory.GetBuffer(false),
                           static_cast<size_t>(memory.Size()), sealed) &&
           WriteContainerBytes(path, sealed);
}

void CAdvanceEditPhotoFormView::ClearUndoFiles(bool freePictures)
{
    if (!m_strTempFolder.IsEmpty()) {
        for (int step = 0; step < kMaxUndoSteps; ++step)
            ::DeleteFileA(GetUndoFilePath(step));
        ::DeleteFileA(PendingUndoFilePath());
    }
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
    // The new step is written first, to a file of its own: the history
    // (the redo steps, or the oldest step of a full ring) changes only once
    // the step is safely on disk.
    const CString pending = PendingUndoFilePath();
    ::DeleteFileA(pending);
    bool kept = m_pPicture->Save(pending);
    const int previousIndex = m_nUndoIndex;
    if (kept) {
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
        kept = ::MoveFileExA(pending, GetUndoFilePath(m_nUndoIndex), MOVEFILE_REPLACE_EXISTING) != FALSE;
        // Only a full ring has moved its steps down: the one before the
        // new step is then one place lower.
        if (!kept)
            m_nUndoIndex = previousIndex < kMaxUndoSteps - 1 ? previousIndex : previousIndex - 1;
    }
    if (!kept) {
        // Without its file the step cannot be kept: the picture goes back
        // to the last step that has one.
        ::DeleteFileA(pending);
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
    if (!LoadStateFile(CurrentStateFile(), *picture)) {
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
    if (!LoadStateFile(CurrentStateFile(), *shown)) {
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
    if (!WriteStoredForm(fresh)) {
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
        if (!WriteStoredForm(fresh)) {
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
        Site()->LeaveEditor(refresh, m_strAlbumFolder);
}
