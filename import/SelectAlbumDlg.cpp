#include "import/SelectAlbumDlg.h"

#include <vector>

#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "framework/MessageBox.h"
#include "import/ImportManager.h"

BEGIN_MESSAGE_MAP(CSelectAlbumDlg, CDialog)
    ON_BN_CLICKED(kNewAlbumId, &CSelectAlbumDlg::OnNewAlbum)
    ON_CBN_SELCHANGE(kCategoryComboId, &CSelectAlbumDlg::OnCategoryChanged)
    ON_CBN_SELCHANGE(kAlbumComboId, &CSelectAlbumDlg::OnAlbumChanged)
    ON_BN_CLICKED(kImportId, &CSelectAlbumDlg::OnImport)
END_MESSAGE_MAP()

CSelectAlbumDlg::CSelectAlbumDlg(CAlbumDB& db, CImportManager& manager, const char* kind, int32_t preselectAlbum,
                                 CWnd* pParent)
    : CDialog(IDD, pParent), m_db(db), m_manager(manager), m_nPreselectAlbum(preselectAlbum)
{
    SetAlbumKind(kind);
}

void CSelectAlbumDlg::SetAlbumKind(const char* kind)
{
    m_strKind = kind ? kind : "";
    m_nAlbumUID = 0;
    m_nCategoryUID = 0;
}

BOOL CSelectAlbumDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_categories.SubclassDlgItem(kCategoryComboId, this);
    m_albums.SubclassDlgItem(kAlbumComboId, this);
    m_font.Apply(AfxGetResourceHandle(), this, IDD, 96.0);
    const bool video = m_strKind == "V";
    TranslateDialogTexts(this, IDD, video);
    const int32_t category = CAlbumDB::GetAlbumParent(m_strKind, m_nPreselectAlbum);
    if (m_db.FillCategoryCombo(&m_categories, m_strKind, category) >= 0)
        m_db.FillAlbumCombo(&m_albums, m_strKind, SelectedData(m_categories), m_nPreselectAlbum);
    // Without an editor no album can be made here.
    if (!m_editor) {
        if (CWnd* button = GetDlgItem(kNewAlbumId))
            button->EnableWindow(FALSE);
    } else if (CAlbumDB::GetAlbumCount(m_strKind) <= 0) {
        // With no album of the kind there is nothing to choose: straight on
        // to making one, once the picker is up.
        PostMessage(WM_COMMAND, MAKEWPARAM(kNewAlbumId, BN_CLICKED), 0);
    }
    return TRUE;
}

int32_t CSelectAlbumDlg::SelectedData(CComboBox& combo) const
{
    const int item = combo.GetCurSel();
    return item < 0 ? 0 : static_cast<int32_t>(combo.GetItemData(item));
}

void CSelectAlbumDlg::OnCategoryChanged()
{
    m_albums.ResetContent();
    m_nCategoryUID = SelectedData(m_categories);
    m_db.FillAlbumCombo(&m_albums, m_strKind, m_nCategoryUID, 0);
    m_nAlbumUID = SelectedData(m_albums);
}

void CSelectAlbumDlg::OnAlbumChanged()
{
    m_nAlbumUID = SelectedData(m_albums);
}

void CSelectAlbumDlg::OnImport()
{
    const int32_t album = SelectedData(m_albums);
    const int32_t category = SelectedData(m_categories);
    if (album <= 0 || category <= 0) {
        AfxMessageBox(LangString("IDS_SELECTALBUM_ALBUM"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    FileInto(album, category);
}

void CSelectAlbumDlg::OnNewAlbum()
{
    ShowWindow(SW_HIDE);
    // The album dialog takes a while to open and runs the next message
    // loop: what the picker covered is drawn again now, or the picker would
    // seem to stay on the screen until then.
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        ::DispatchMessageA(&msg);
    if (CWnd* owner = GetParent()) {
        CRect covered;
        GetWindowRect(&covered);
        owner->ScreenToClient(&covered);
        ::RedrawWindow(owner->m_hWnd, &covered, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    int32_t album = 0;
    int32_t category = 0;
    if (m_editor && m_editor(this, m_strKind, &album, &category) && album > 0) {
        FileInto(album, category);
        if (m_nFiled > 0 || !IsWindow(m_hWnd))
            return;
    }
    // The new album (if one was made) is offered with the others.
    m_categories.ResetContent();
    m_albums.ResetContent();
    if (m_db.FillCategoryCombo(&m_categories, m_strKind, category) >= 0)
        m_db.FillAlbumCombo(&m_albums, m_strKind, SelectedData(m_categories), album);
    ShowWindow(SW_SHOW);
}

void CSelectAlbumDlg::FileInto(int32_t albumUID, int32_t categoryUID)
{
    CString error;
    std::vector<CString> skipped;
    const int32_t filed = m_strKind == "L" ? m_manager.FilePhotos(m_db, albumUID, &error, &skipped)
                                           : m_manager.FileVideos(m_db, albumUID, &error, &skipped);
    if (!error.IsEmpty()) {
        // Nothing was filed: the pictures stay staged for another try.
        AfxMessageBox(error, MB_OK | MB_ICONERROR);
        ShowWindow(SW_SHOW);
        return;
    }
    if (!skipped.empty()) {
        CString text = LangString("IDS_IMPORT_FILE_ERROR");
        for (const CString& name : skipped)
            text += "\r\n" + name;
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    }
    m_nFiled = filed;
    m_nAlbumUID = albumUID;
    m_nCategoryUID = categoryUID;
    EndDialog(IDOK);
}
