/*
 * Loads one photo or video into an edit dialog and writes the changes back through
 * MoveItemToAlbum, whether or not the album changes. OnInitDialog reads the row into the members
 * before the base class copies them into the fields. OnOK gathers the edits in locals, sends a web
 * photo to the service, then writes texts, keywords, persons and score in one transaction. The
 * members take the new values only after that succeeds, so a failed save keeps the dialog open
 * with the loaded state intact.
 */
#include "browser/MyPhotoDlg.h"

#include "base/DateHelpers.h"
#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "library/PhotoRecord.h"
#include "library/SqlText.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserIds.h"
#include "browser/DialogFields.h"
#include "browser/PhotoMove.h"
#include "framework/MessageBox.h"
#include "framework/WaitCursor.h"

namespace {
// Picks the video wording by suffix: "IDS_PHOTO_NONAMEERROR" is looked up as
// "IDS_PHOTO_NONAMEERROR_V" when video is set, so both keys need a text.
CString PhotoText(const char* key, bool video)
{
    CString name(key);
    if (video)
        name += "_V";
    return LangString(name);
}
}  // namespace

// The score buttons only store their number in m_nScore; it reaches the database when OnOK writes
// the row.
BEGIN_MESSAGE_MAP(CMyPhotoDlg, CDialog)
    ON_CBN_SELCHANGE(kIdcMyphotoCategory, &CMyPhotoDlg::OnSelChangeCategory)
    ON_BN_CLICKED(kIdcMyphotoScore1, &CMyPhotoDlg::OnScore1)
    ON_BN_CLICKED(kIdcMyphotoScore2, &CMyPhotoDlg::OnScore2)
    ON_BN_CLICKED(kIdcMyphotoScore3, &CMyPhotoDlg::OnScore3)
    ON_BN_CLICKED(kIdcMyphotoScore4, &CMyPhotoDlg::OnScore4)
    ON_BN_CLICKED(kIdcMyphotoScore5, &CMyPhotoDlg::OnScore5)
    ON_BN_CLICKED(kIdcMyphotoSubmit, &CMyPhotoDlg::OnSubmit)
    ON_BN_CLICKED(kIdcMyphotoCancel, &CMyPhotoDlg::OnCancelButton)
END_MESSAGE_MAP()

CMyPhotoDlg::CMyPhotoDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CMyPhotoDlg::DoDataExchange(CDataExchange* pDX)
{
    // OnInitDialog has already attached both combos, and DDX_Control leaves an attached control
    // alone.
    DDX_Control(pDX, kIdcMyphotoCategory, m_categories);
    DDX_Control(pDX, kIdcMyphotoAlbum, m_albums);
    DDX_Text(pDX, kIdcMyphotoName, m_strName);
    DDX_Text(pDX, kIdcMyphotoNotes, m_strNotes);
    DDX_Text(pDX, kIdcMyphotoPlace, m_strTakePlace);
    DDX_Text(pDX, kIdcMyphotoKeywords, m_strKeywords);
    DDX_Text(pDX, kIdcMyphotoPersons, m_strPersons);
    // The date needs its own handling in each direction: saving merges the picked date with the
    // stored text, loading sets the picker from m_date.
    if (pDX->m_bSaveAndValidate)
        m_strTakeDate = TakeDateToWrite();
    else
        SetPickerDate(this, kIdcMyphotoDate, m_date);
}

BOOL CMyPhotoDlg::OnInitDialog()
{
    // The combos are attached early because the base OnInitDialog, which would do it through the
    // data exchange, runs only after the row has been read.
    m_categories.SubclassDlgItem(kIdcMyphotoCategory, this);
    m_albums.SubclassDlgItem(kIdcMyphotoAlbum, this);
    PrepareDialogFields(this, m_font, IDD, m_bVideo,
                        {{kIdcMyphotoName, 60},
                         {kIdcMyphotoNotes, 150},
                         {kIdcMyphotoPlace, 60},
                         {kIdcMyphotoKeywords, 300},
                         {kIdcMyphotoPersons, 300}});
    // The type letter decides the tables and link owner, while m_bVideo goes to the field
    // preparation and the message wording.
    const bool video = IsVideoType();
    try {
        m_nCategoryUID =
            g_pAlbumDB->QueryInt(SqlText("Select PUID from Album%s where UID=%d", video ? "V" : "G", m_nAlbumUID));
        CSQLiteCursor row = g_pAlbumDB->ExecuteQuery(SqlText(
            "Select Name,Notes,TakeDate,TakePlace,Score,OrderNum from %s where UID=%d", video ? "video" : "Photo", m_nUID));
        // The four texts fill columns 0 to 3, so the score is column 4 and the order number column
        // 5. If no row is read, both keep their earlier values.
        if (ReadTextColumns(row, 0, {&m_strName, &m_strNotes, &m_strTakeDate, &m_strTakePlace})) {
            m_nScore = row.GetIntColumn(4, 0);
            m_nOrderNum = row.GetIntColumn(5, 0);
        }
        // Kept apart from m_strTakeDate, which the data exchange may overwrite, so the merge has
        // the original text to work from.
        m_strStoredTakeDate = m_strTakeDate;
        m_date = LibraryTextToDate(m_strTakeDate);
        m_strKeywords = g_pAlbumDB->GetKeywords(m_nUID, CAlbumDB::ItemLinkOwner(video));
        m_strPersons = g_pAlbumDB->GetPersons(m_nUID, CAlbumDB::ItemLinkOwner(video));
        // The base call copies the members into the fields, so the row has to be loaded before it,
        // and the picker can be read back only after it.
        CDialog::OnInitDialog();
        m_strShownDate = GetPickerDateText(this, kIdcMyphotoDate);
        // A score outside 1 to 5, such as 0 for an unrated item, checks no button. Score 3 checks
        // the id two above the first, which requires the five ids to be consecutive.
        if (m_nScore >= 1 && m_nScore <= 5)
            ::CheckRadioButton(m_hWnd, kIdcMyphotoScore1, kIdcMyphotoScore5, kIdcMyphotoScore1 + m_nScore - 1);
        FillCategoryAndAlbumCombos(m_categories, m_albums, m_strType, m_nCategoryUID, m_nAlbumUID);
    } catch (...) {
        AfxMessageBox(DescribeCurrentLibraryFailure(*g_pAlbumDB), MB_OK | MB_ICONWARNING);
        // Ending the dialog here makes DoModal return IDCANCEL, so EditPhotoAttributes reports no
        // change.
        EndDialog(IDCANCEL);
    }
    return TRUE;
}

CString CMyPhotoDlg::TakeDateToWrite()
{
    // If the row says 1 May 14:30 and the user picks 3 May, the text to write is 3 May with 14:30
    // kept.
    return MergePickedDate(m_strStoredTakeDate, m_strShownDate, GetPickerDateText(this, kIdcMyphotoDate));
}

void CMyPhotoDlg::OnSelChangeCategory()
{
    // Both ids still name the item's stored place, since OnOK changes them only after a successful
    // save.
    RefillAlbumsOfChosenCategory(m_albums, m_categories, m_strType, m_nCategoryUID, m_nAlbumUID);
}

void CMyPhotoDlg::OnOK()
{
    const CString name = ReadEditedField(this, kIdcMyphotoName, m_strName);
    const CString notes = ReadEditedField(this, kIdcMyphotoNotes, m_strNotes);
    const CString keywords = ReadTrimmedField(this, kIdcMyphotoKeywords);
    const CString persons = ReadTrimmedField(this, kIdcMyphotoPersons);
    const CString place = ReadEditedField(this, kIdcMyphotoPlace, m_strTakePlace);
    if (name.IsEmpty()) {
        AfxMessageBox(PhotoText("IDS_PHOTO_NONAMEERROR", m_bVideo), MB_OK | MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(kIdcMyphotoName));
        return;
    }
    // Either combo without a selection gives no target id, so the save stops before the service or
    // the library is touched.
    if (m_categories.GetCurSel() < 0 || m_albums.GetCurSel() < 0) {
        AfxMessageBox(PhotoText("IDS_SELECTALBUM_ALBUM", m_bVideo), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const int32_t category = SelectedComboData(m_categories);
    const int32_t album = SelectedComboData(m_albums);
    const CString takeDate = TakeDateToWrite();
    CWaitCursor wait;
    CAlbumDB& db = *g_pAlbumDB;
    CString lastUpdate;
    if (m_strType == "O") {
        CPhotoRecord record("O");
        record.m_nUID = m_nUID;
        record.m_nPUID = album;
        record.m_strName = name;
        record.m_strNotes = notes;
        record.m_strKeywords = keywords;
        record.m_strPersons = persons;
        record.m_strTakePlace = place;
        record.m_strTakeDate = takeDate;
        try {
            record.LoadVLUIDs();
        } catch (...) {
            AfxMessageBox(DescribeCurrentLibraryFailure(db), MB_OK | MB_ICONWARNING);
            return;
        }
        CBrowserHost* host = GetBrowserHost();
        // The service comes first: if it cannot be reached or refuses, the local row and file stay
        // unchanged and the dialog remains open.
        if (!host || !host->SynchPhotoInfoOnService(record))
            return;
        lastUpdate = record.m_strLastUpdate;
    } else {
        lastUpdate = DateTimeToString(COleDateTime::GetCurrentTime(), true);
    }
    const bool video = IsVideoType();
    const int32_t uid = m_nUID;
    const int score = m_nScore;
    CString error;
    // With the item in album 7 and 7 still chosen, only the row update runs; choosing 9 also moves
    // the file and adjusts both albums.
    if (!MoveItemToAlbum(db, m_strType, video, uid, album, category,
                         [&]() {
                             // %q is SQLite's quoting format, which doubles single quotes: Tom's
                             // is written as Tom''s and does not end the literal.
                             db.ExecSQL(SqlText("Update %s Set Name='%q', Notes='%q', TakePlace='%q', TakeDate='%q', "
                                                "Score=%d, LastUpdate='%q' where UID=%d",
                                                video ? "video" : "Photo", (const char*)name, (const char*)notes,
                                                (const char*)place, (const char*)takeDate, score,
                                                (const char*)lastUpdate, uid));
                             // Keywords and persons are written beside the row update in the same
                             // transaction, so a failure in either undoes the texts too.
                             db.SetKeywords(uid, keywords, CAlbumDB::ItemLinkOwner(video), false);
                             db.SetPersons(uid, persons, CAlbumDB::ItemLinkOwner(video), false);
                         },
                         &error)) {
        AfxMessageBox(error, MB_OK | MB_ICONWARNING);
        return;
    }
    m_strName = name;
    m_strNotes = notes;
    m_strKeywords = keywords;
    m_strPersons = persons;
    m_strTakePlace = place;
    m_strTakeDate = takeDate;
    m_strLastUpdate = lastUpdate;
    m_nAlbumUID = album;
    m_nCategoryUID = category;
    EndDialog(IDOK);
}

bool EditPhotoAttributes(CWnd* parent, const char* type, int32_t albumUID, int32_t uid, bool video)
{
    // Without an open library or a positive id there is no row to edit, so no dialog appears.
    if (!g_pAlbumDB || uid <= 0)
        return false;
    CMyPhotoDlg dialog(parent);
    dialog.m_strType = type ? type : "";
    dialog.m_nAlbumUID = albumUID;
    dialog.m_nUID = uid;
    dialog.m_bVideo = video;
    return dialog.DoModal() == IDOK;
}
