/*
 * Edits a photo's name, notes and album in a smaller dialog that writes only to the local library.
 * OnInitDialog finds the album's category and reads the photo row before the base class fills the
 * fields; the combos are filled last. OnOK checks the input and passes the row update to
 * MoveItemToAlbum, which also moves the file if another album was chosen. Only success updates the
 * members and closes the dialog with IDOK.
 */
#include "browser/PhotoInfoDlg.h"

#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "library/SqlText.h"
#include "browser/BrowserIds.h"
#include "browser/DialogFields.h"
#include "browser/PhotoMove.h"
#include "framework/MessageBox.h"
#include "framework/WaitCursor.h"

BEGIN_MESSAGE_MAP(CPhotoInfoDlg, CDialog)
    ON_BN_CLICKED(kIdcPhotoinfoSubmit, &CPhotoInfoDlg::OnSubmit)
    ON_BN_CLICKED(kIdcPhotoinfoCancel, &CPhotoInfoDlg::OnCancelButton)
    ON_CBN_SELCHANGE(kIdcPhotoinfoCategory, &CPhotoInfoDlg::OnCategoryChange)
END_MESSAGE_MAP()

CPhotoInfoDlg::CPhotoInfoDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

// Name and notes travel both ways here, but OnOK reads the fields directly and does not depend on
// a saving pass.
void CPhotoInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, kIdcPhotoinfoCategory, m_categories);
    DDX_Control(pDX, kIdcPhotoinfoAlbum, m_albums);
    DDX_Text(pDX, kIdcPhotoinfoName, m_strName);
    DDX_Text(pDX, kIdcPhotoinfoNotes, m_strNotes);
}

BOOL CPhotoInfoDlg::OnInitDialog()
{
    // Attached by hand so the combos are usable before the base OnInitDialog runs the data
    // exchange, which then skips them.
    m_categories.SubclassDlgItem(kIdcPhotoinfoCategory, this);
    m_albums.SubclassDlgItem(kIdcPhotoinfoAlbum, this);
    PrepareDialogFields(this, m_font, IDD, false, {{kIdcPhotoinfoName, 60}, {kIdcPhotoinfoNotes, 150}});
    try {
        // Wallpaper albums ("W") have their own table, AlbumW; the other types look up their
        // category in AlbumG.
        m_nCategoryUID = g_pAlbumDB->QueryInt(
            SqlText("Select PUID from Album%s where UID=%d", m_strType == "W" ? "W" : "G", m_nAlbumUID));
        CSQLiteCursor row = g_pAlbumDB->ExecuteQuery(SqlText("Select Name,Notes,OrderNum from Photo where UID=%d",
                                                             m_nPhotoUID));
        // Columns 0 and 1 go to the two texts, which leaves the order number in column 2.
        if (ReadTextColumns(row, 0, {&m_strName, &m_strNotes}))
            m_nOrderNum = row.GetIntColumn(2, 0);
        // Has to follow the row query: it copies m_strName and m_strNotes into the fields, which
        // would otherwise open empty.
        CDialog::OnInitDialog();
        FillCategoryAndAlbumCombos(m_categories, m_albums, m_strType, m_nCategoryUID, m_nAlbumUID);
    } catch (...) {
        AfxMessageBox(DescribeCurrentLibraryFailure(*g_pAlbumDB), MB_OK | MB_ICONWARNING);
        // A failed load closes the dialog as cancelled, so EditPhotoProperties returns false.
        EndDialog(IDCANCEL);
    }
    return TRUE;
}

void CPhotoInfoDlg::OnCategoryChange()
{
    RefillAlbumsOfChosenCategory(m_albums, m_categories, m_strType, m_nCategoryUID, m_nAlbumUID);
}

void CPhotoInfoDlg::OnOK()
{
    // The edits stay in locals until the library has accepted them, so the members still match the
    // stored row after a failure.
    const CString name = ReadEditedField(this, kIdcPhotoinfoName, m_strName);
    const CString notes = ReadEditedField(this, kIdcPhotoinfoNotes, m_strNotes);
    if (name.IsEmpty()) {
        AfxMessageBox(LangString("IDS_PHOTO_NONAMEERROR"), MB_OK | MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(kIdcPhotoinfoName));
        return;
    }
    // GetCurSel gives -1 when nothing is selected, for example in a category without albums, and
    // there would be no id to move to.
    if (m_categories.GetCurSel() < 0 || m_albums.GetCurSel() < 0) {
        AfxMessageBox(LangString("IDS_SELECTALBUM_ALBUM"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const int32_t category = SelectedComboData(m_categories);
    const int32_t album = SelectedComboData(m_albums);
    CWaitCursor wait;
    CAlbumDB& db = *g_pAlbumDB;
    const int32_t photo = m_nPhotoUID;
    CString error;
    // The texts, the counts, covers and order numbers go in one transaction
    // after the file moved, so a failure leaves row and file together.
    if (!MoveItemToAlbum(db, m_strType, false, photo, album, category,
                         [&]() {
                             // Runs within MoveItemToAlbum even when the album is unchanged, so a
                             // plain rename takes this same path.
                             db.ExecSQL(SqlText("Update Photo Set Name='%q', Notes='%q' where UID=%d",
                                                (const char*)name, (const char*)notes, photo));
                         },
                         &error)) {
        AfxMessageBox(error, MB_OK | MB_ICONWARNING);
        return;
    }
    // Reached only after the commit; from here the members describe the photo's new place and
    // texts.
    m_nCategoryUID = category;
    m_nAlbumUID = album;
    m_strName = name;
    m_strNotes = notes;
    EndDialog(IDOK);
}

bool EditPhotoProperties(CWnd* parent, const char* type, int32_t albumUID, int32_t photoUID)
{
    if (!g_pAlbumDB || photoUID <= 0)
        return false;
    // The dialog is local, so its edited members end with this call and the caller learns only
    // whether OK succeeded.
    CPhotoInfoDlg dialog(parent);
    dialog.m_strType = type ? type : "";
    dialog.m_nAlbumUID = albumUID;
    dialog.m_nPhotoUID = photoUID;
    return dialog.DoModal() == IDOK;
}
