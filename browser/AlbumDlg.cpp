/*
 * Lets the user create or edit an album in one of two dialogs and writes the result to the
 * library. RunAlbumDialog chooses the dialog by the type letter, fills its members before DoModal
 * and reads the album and category ids back after IDOK. An album id of 0 means a new album;
 * otherwise OnInitDialog loads the stored row before the controls are filled. OnOK checks the name
 * and category, then writes inside a transaction on the shared g_pAlbumDB, and a failure leaves
 * the dialog open with its old id. Albums of type "O" go to the web service first and into the
 * local tables after that.
 */
#include "browser/AlbumDlg.h"

#include "base/DateHelpers.h"
#include "base/LangText.h"
#include "base/TextHelpers.h"
#include "library/AlbumDB.h"
#include "library/AlbumRecord.h"
#include "library/CategoryRecord.h"
#include "library/LibraryTransaction.h"
#include "library/SqlText.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserIds.h"
#include "browser/DialogFields.h"
#include "browser/PhotoMove.h"
#include "framework/MessageBox.h"
#include "framework/WaitCursor.h"

namespace {
// The key, with the video wording's "_V" when asked.
CString Text(const char* key, bool video)
{
    CString name(key);
    // With video set, IDS_ALBUM_DUPERROR is looked up as IDS_ALBUM_DUPERROR_V, so a key used with
    // this flag needs both texts.
    if (video)
        name += "_V";
    return LangString(name);
}

void Tell(const CString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

// Local time as text, for the LastUpdate of albums that do not go through the service.
CString Now()
{
    return DateTimeToString(COleDateTime::GetCurrentTime(), true);
}

// The category text of a combo box whose list may not be open: the
// selected item's, else what was typed.
void CopySelectedCategory(CComboBox& combo, CString& text)
{
    // GetCurSel is negative when nothing is selected. The text is then left untouched and keeps
    // what the caller already had.
    const int item = combo.GetCurSel();
    if (item >= 0)
        combo.GetLBText(item, text);
}
}  // namespace

// --- CMyAlbumDlg ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CMyAlbumDlg, CDialog)
    ON_BN_CLICKED(kIdcMyalbumSubmit, &CMyAlbumDlg::OnSubmit)
    ON_BN_CLICKED(kIdcMyalbumCancel, &CMyAlbumDlg::OnCancelButton)
    ON_CBN_SELCHANGE(kIdcMyalbumCategory, &CMyAlbumDlg::OnCategorySelChange)
    ON_CBN_EDITCHANGE(kIdcMyalbumCategory, &CMyAlbumDlg::OnCategoryEditChange)
END_MESSAGE_MAP()

CMyAlbumDlg::CMyAlbumDlg(CWnd* pParent) : CDialog(IDD, pParent), m_date(COleDateTime::GetCurrentTime()) {}

// Runs in both directions: the members fill the controls when the dialog opens, and
// UpdateData(TRUE) in OnOK reads them back.
void CMyAlbumDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, kIdcMyalbumCategory, m_category);
    DDX_Text(pDX, kIdcMyalbumName, m_strName);
    DDX_Text(pDX, kIdcMyalbumNotes, m_strNotes);
    DDX_Text(pDX, kIdcMyalbumPlace, m_strTakePlace);
    DDX_Text(pDX, kIdcMyalbumPersons, m_strPersons);
    DDX_Text(pDX, kIdcMyalbumKeywords, m_strKeywords);
    DDX_CBString(pDX, kIdcMyalbumCategory, m_strCategory);
    if (pDX->m_bSaveAndValidate) {
        // The merge gets the stored date, the text the picker showed at opening and its text now.
        // OnInitDialog must therefore have recorded the first two before any save.
        m_strTakeDate = MergePickedDate(m_strStoredTakeDate, m_strShownDate, GetPickerDateText(this, kIdcMyalbumDate));
    } else {
        // m_date has to be final before CDialog::OnInitDialog runs this exchange.
        SetPickerDate(this, kIdcMyalbumDate, m_date);
    }
}

BOOL CMyAlbumDlg::OnInitDialog()
{
    // The controls are bound before any exchange needs them.
    m_category.SubclassDlgItem(kIdcMyalbumCategory, this);
    PrepareDialogFields(this, m_font, IDD, m_bVideo,
                        {{kIdcMyalbumName, 60},
                         {kIdcMyalbumNotes, 150},
                         {kIdcMyalbumPlace, 60},
                         {kIdcMyalbumKeywords, 300},
                         {kIdcMyalbumPersons, 300}});
    m_category.LimitText(60);
    // Decided once, here: m_nUID receives the new row's id during Save and can no longer tell a
    // new album from an old one.
    m_bIsNew = m_nUID == 0;
    // Video albums are stored in AlbumV, all other types of this dialog in AlbumG.
    const char* suffix = m_strType == "V" ? "V" : "G";
    // Keeps the category the caller asked for, because m_nPUID is overwritten with the album's own
    // when the row is read.
    int32_t preselect = m_nPUID;
    try {
        if (m_nUID > 0) {
            // SqlText formats its text, so the doubled percent sign reaches SQLite as the single
            // one strftime needs.
            CSQLiteCursor row = g_pAlbumDB->ExecuteQuery(
                SqlText("Select PUID,Name,Notes,TakeDate,TakePlace,strftime('%%Y',TakeDate) as TakeYear from Album%s "
                        "where UID=%d ",
                        suffix, m_nUID));
            // The texts start at column 1 and must stay in the order of the select; column 0 is
            // the category id.
            if (ReadTextColumns(row, 1, {&m_strName, &m_strNotes, &m_strTakeDate, &m_strTakePlace, &m_strYear}))
                m_nPUID = row.GetIntColumn(0);
            // An album opened without a category to show shows its own.
            if (preselect <= 0)
                preselect = m_nPUID;
            // A second copy is needed because the save exchange replaces m_strTakeDate with the
            // merged date.
            m_strStoredTakeDate = m_strTakeDate;
            m_date = LibraryTextToDate(m_strTakeDate);
            m_strKeywords = g_pAlbumDB->GetKeywords(m_nUID, CAlbumDB::AlbumLinkOwner(m_strType));
            m_strPersons = g_pAlbumDB->GetPersons(m_nUID, CAlbumDB::AlbumLinkOwner(m_strType));
            m_strTitle = Text("IDD_134_EDITTITLE", m_bVideo);
        } else {
            m_date = COleDateTime::GetCurrentTime();
            m_strTitle = Text("IDD_134_ADDNEWTITLE", m_bVideo);
        }
        // The base class fills the controls from the members, so the row, the keywords and the
        // persons must be loaded by now.
        CDialog::OnInitDialog();
        // Read back only after the exchange has set the picker, to know its text before the user
        // touches it.
        m_strShownDate = GetPickerDateText(this, kIdcMyalbumDate);
        // The exchange has already run, so the selected category's name is copied into the member
        // by hand. A negative result means no selection, and the member stays as it is.
        if (g_pAlbumDB->FillCategoryCombo(&m_category, m_strType, preselect) >= 0)
            CopySelectedCategory(m_category, m_strCategory);
    } catch (...) {
        Tell(DescribeCurrentLibraryFailure(*g_pAlbumDB));
        // Ends the dialog during its initialisation, so it closes without waiting for the user and
        // the caller sees a cancel.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    SetDlgItemText(kIdcMyalbumTitle, m_strTitle);
    SetWindowText(m_strTitle);
    return TRUE;
}

void CMyAlbumDlg::OnCategorySelChange()
{
    // Windows sends this notice before the edit part shows the new choice, so the text is taken
    // from the list item.
    CopySelectedCategory(m_category, m_strCategory);
}

void CMyAlbumDlg::OnCategoryEditChange()
{
    // Typed text need not match any list item, so it is read from the box itself.
    m_category.GetWindowText(m_strCategory);
}

// Reads the fields, requires a name and a category, looks for an album of the same name and only
// then calls Save. Each early return leaves the dialog open for another try.
void CMyAlbumDlg::OnOK()
{
    CWaitCursor wait;
    // The texts as loaded are what a field left alone writes back; the
    // exchange below overwrites them with the fields' texts.
    const CString name = ReadEditedField(this, kIdcMyalbumName, m_strName);
    const CString notes = ReadEditedField(this, kIdcMyalbumNotes, m_strNotes);
    const CString place = ReadEditedField(this, kIdcMyalbumPlace, m_strTakePlace);
    if (!UpdateData(TRUE))
        return;
    // Puts back the texts read before the exchange, which has just overwritten these members.
    m_strName = name;
    m_strNotes = notes;
    m_strKeywords = ReadTrimmedField(this, kIdcMyalbumKeywords);
    m_strPersons = ReadTrimmedField(this, kIdcMyalbumPersons);
    m_strTakePlace = place;
    GetWindowTextTrimmed(&m_category, m_strCategory);
    // Category names hold no quotes (the library's rule, which the web
    // synchronisation keeps too): the name looked up here, the one made on
    // the service and the one made locally must be the same.
    m_strCategory.Remove('\'');
    m_strCategory.Remove('"');
    // Taking out quotes can uncover blanks at the ends: ' Trips' becomes Trips only after this
    // second trim. A name made of quotes alone ends up empty and is stopped below.
    m_strCategory.Trim();
    if (m_strName.IsEmpty()) {
        Tell(Text("IDS_ALBUM_NONAMEERROR", m_bVideo));
        GotoDlgCtrl(GetDlgItem(kIdcMyalbumName));
        return;
    }
    if (m_strCategory.IsEmpty()) {
        Tell(Text("IDS_SELECTALBUM_CATEGORY", m_bVideo));
        GotoDlgCtrl(&m_category);
        return;
    }
    int32_t category = -1;
    bool missing = false;
    try {
        // The fifth argument is false here and true in Save: a missing category is only reported
        // at this point, so a duplicate name or a mistake leaves no new category behind.
        category = g_pAlbumDB->GetOrAddCategory(&missing, m_strType, m_strCategory, 0, false, false);
        // A category that does not exist yet holds no albums, so the name can clash only in an
        // existing one.
        if (!missing) {
            const bool photoAlbums = m_strType == "L" || m_strType == "O";
            const int32_t other =
                photoAlbums ? g_pAlbumDB->AlbumNameExists(category, m_strName, m_nUID, m_strType, false)
                            : g_pAlbumDB->VideoAlbumNameExists(category, m_strName, m_nUID);
            // A positive result is the id of another album with this name; the focus returns to
            // the name for a correction.
            if (other > 0) {
                CString text = Text("IDS_ALBUM_DUPERROR", m_bVideo);
                text.Replace("%s", m_strName);
                Tell(text);
                GotoDlgCtrl(GetDlgItem(kIdcMyalbumName));
                return;
            }
        }
    } catch (...) {
        Tell(DescribeCurrentLibraryFailure(*g_pAlbumDB));
        return;
    }
    m_bCategoryCreated = missing;
    if (Save(category, missing))
        EndDialog(IDOK);
}

// Writes the checked fields. For type "O" the category and the album go to the service first, and
// a failure there returns before the album's local row is touched. The rest is one transaction:
// category, album row, keywords, persons, year category and thumbnail folder. False means nothing
// was committed in that transaction, and OnOK keeps the dialog open.
bool CMyAlbumDlg::Save(int32_t category, bool categoryMissing)
{
    CAlbumDB& db = *g_pAlbumDB;
    // Stays 0 when the category already existed; only a category made just below supplies its
    // service id here.
    int32_t categoryServiceId = 0;
    if (m_strType == "O") {
        CBrowserHost* host = GetBrowserHost();
        if (categoryMissing) {
            CCategoryRecord record("O", m_strCategory, &db);
            // Without a browser host there is no service to call, which is reported like a failed
            // connection.
            record.m_pService = host ? host->GetAlbumService() : nullptr;
            if (!record.m_pService || !record.EnsureOnService()) {
                Tell(LangString("IDS_SYNCH_CONNECTIONFAILED"));
                return false;
            }
            // The category now exists locally as well.
            category = record.m_nUID;
            categoryServiceId = record.m_nVLUID;
            // The record now holds the local id too, so the transaction below must not add the
            // category again.
            categoryMissing = false;
        }
        CAlbumRecord album("O", &db);
        album.m_nUID = m_nUID;
        album.m_nPUID = category;
        album.m_nCategoryVLUID = categoryServiceId;
        album.m_strName = m_strName;
        album.m_strNotes = m_strNotes;
        album.m_strKeywords = m_strKeywords;
        album.m_strPersons = m_strPersons;
        album.m_strTakePlace = m_strTakePlace;
        album.m_strTakeDate = m_strTakeDate;
        try {
            // Reads ids from the library and can throw, so it has its own catch and runs before
            // the service call.
            album.LoadVLUIDs();
        } catch (...) {
            Tell(DescribeCurrentLibraryFailure(db));
            return false;
        }
        // No message is shown here when the service call fails; the dialog simply stays open.
        if (!host || !host->SynchAlbumOnService(album))
            return false;
        // The service's time stamp and id are kept for the local row, in place of the local clock
        // and the 0 used for other types.
        m_strLastUpdate = album.m_strLastUpdate;
        m_nVLUID = album.m_nVLUID;
    } else {
        m_strLastUpdate = Now();
        m_nVLUID = 0;
    }
    const char* suffix = m_strType == "V" ? "V" : "G";
    // The insert overwrites m_nUID. If a later step fails, that id belongs to no committed row, so
    // both handlers restore this one.
    const int32_t uidBefore = m_nUID;
    try {
        CLibraryTransaction transaction(db);
        // The category is added inside the transaction, together with the album that needs it.
        if (categoryMissing)
            category = db.GetOrAddCategory(nullptr, m_strType, m_strCategory, 0, true, false);
        m_nPUID = category;
        if (!m_bIsNew) {
            // Filed under another category, the album leaves the old one
            // remembering an album of its own.
            db.MoveAlbum(m_nUID, m_nPUID, m_strType);
            // The row still holds its old category until this update, which is why MoveAlbum is
            // called first. In SQLite's formatting %q doubles single quotes, so Ann's trip is
            // written as Ann''s trip. The casts are needed because a CString object must not go
            // through variable arguments.
            db.ExecSQL(SqlText("Update Album%s Set Name='%q', Notes='%q', PUID=%d, TakePlace='%q', TakeDate='%q', "
                               "VLUID=%d, LastUpdate='%q' where UID=%d",
                               suffix, (const char*)m_strName, (const char*)m_strNotes, m_nPUID,
                               (const char*)m_strTakePlace, (const char*)m_strTakeDate, m_nVLUID,
                               (const char*)m_strLastUpdate, m_nUID));
        } else {
            // The final true asks for the new row's id, which the keywords, the persons and the
            // folder below all need.
            m_nUID = db.ExecSQL(
                SqlText("Insert into Album%s(Name, Type, Notes, PUID, TakeDate, TakePlace,VLUID,LastUpdate) "
                        "values('%q', '%q', '%q',%d, '%q','%q',%d,'%q')",
                        suffix, (const char*)m_strName, (const char*)m_strType, (const char*)m_strNotes, m_nPUID,
                        (const char*)m_strTakeDate, (const char*)m_strTakePlace, m_nVLUID,
                        (const char*)m_strLastUpdate),
                true);
        }
        db.SetKeywords(m_nUID, m_strKeywords, CAlbumDB::AlbumLinkOwner(m_strType), m_bIsNew != FALSE);
        db.SetPersons(m_nUID, m_strPersons, CAlbumDB::AlbumLinkOwner(m_strType), m_bIsNew != FALSE);
        db.UpdateNodeDUID(m_nPUID, m_nUID, 2, m_strType);
        // Cleared on every save, so a value from an earlier failed attempt cannot reach the
        // caller.
        m_nOldYearCategory = 0;
        // Only "L" albums are also filed by year. A date in July 2023 gives the category "2023",
        // added with 1 where ordinary categories pass 0.
        if (m_strType == "L") {
            CString year;
            year.Format("%d", LibraryTextToDate(m_strTakeDate).GetYear());
            bool created = false;
            m_nYearCategory = db.GetOrAddCategory(&created, m_strType, year, 1, true, false);
            m_bYearCategoryCreated = created;
            db.UpdateNodeDUID(m_nYearCategory, m_nUID, 2, m_strType);
            // m_strYear is the year loaded at opening. Moving an album from 2022 to 2023 updates
            // the category of 2022, and a positive result is kept in m_nOldYearCategory.
            if (!m_bIsNew && year != m_strYear) {
                const int32_t removed = db.UpdateYearCategory(m_strType, m_strYear, m_nUID);
                if (removed > 0)
                    m_nOldYearCategory = removed;
            }
        }
        // A new album's pictures need their folder before anything is filed.
        if (m_bIsNew && !db.CreateAlbumThumbFolder(m_nUID, m_strType))
            throw CString(db.GetDataFolder());
        // Reached only when the folder exists too; every exception above leaves the block before
        // it.
        transaction.Commit();
    } catch (const CString& folder) {
        // The only CString thrown in the block is the data folder's path, for a thumbnail folder
        // that could not be made. It fills the %s of the message, while library errors go to the
        // general handler.
        m_nUID = uidBefore;
        CString text = LangString("IDS_MOVEFILE_ERROR");
        text.Replace("%s", folder);
        Tell(text);
        return false;
    } catch (...) {
        m_nUID = uidBefore;
        Tell(DescribeCurrentLibraryFailure(db));
        return false;
    }
    return true;
}

// --- CAlbumDlg ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAlbumDlg, CDialog)
    ON_BN_CLICKED(kIdcAlbumdlgSubmit, &CAlbumDlg::OnSubmit)
    ON_BN_CLICKED(kIdcAlbumdlgCancel, &CAlbumDlg::OnCancelButton)
    ON_CBN_SELCHANGE(kIdcAlbumdlgCategory, &CAlbumDlg::OnCategorySelChange)
    ON_CBN_EDITCHANGE(kIdcAlbumdlgCategory, &CAlbumDlg::OnCategoryEditChange)
END_MESSAGE_MAP()

CAlbumDlg::CAlbumDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

// This dialog has no date, place, keywords or persons, so a plain exchange of three texts is
// enough.
void CAlbumDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, kIdcAlbumdlgCategory, m_category);
    DDX_Text(pDX, kIdcAlbumdlgName, m_strName);
    DDX_Text(pDX, kIdcAlbumdlgNotes, m_strNotes);
    DDX_CBString(pDX, kIdcAlbumdlgCategory, m_strCategory);
}

BOOL CAlbumDlg::OnInitDialog()
{
    // Bound before the base class runs the exchange, since LimitText below already needs the
    // control.
    m_category.SubclassDlgItem(kIdcAlbumdlgCategory, this);
    PrepareDialogFields(this, m_font, IDD, false, {{kIdcAlbumdlgName, 60}, {kIdcAlbumdlgNotes, 150}});
    m_category.LimitText(60);
    // Fixed before OnOK can store an inserted id in m_nUID.
    m_bIsNew = m_nUID == 0;
    int32_t preselect = m_nPUID;
    CString title;
    try {
        if (m_nUID > 0) {
            CSQLiteCursor row = g_pAlbumDB->ExecuteQuery(SqlText("Select Name, Notes, PUID from Album%s where  UID='%d'",
                                                                 m_strType == "W" ? "W" : "G", m_nUID));
            // Here the texts start at column 0 and the category id is column 2, the reverse of the
            // other dialog's select.
            if (ReadTextColumns(row, 0, {&m_strName, &m_strNotes}))
                m_nPUID = row.GetIntColumn(2);
            // A category passed by the caller wins over the album's own for the first selection; 0
            // or less means none was given.
            if (preselect <= 0)
                preselect = m_nPUID;
            title = LangString("IDD_133_EDITTITLE");
        } else {
            title = LangString("IDD_133_ADDNEWTITLE");
        }
        // Must follow the loading above and come before the combo is filled, as the exchange
        // copies the loaded name and notes to the controls.
        CDialog::OnInitDialog();
        if (g_pAlbumDB->FillCategoryCombo(&m_category, m_strType, preselect) >= 0)
            CopySelectedCategory(m_category, m_strCategory);
    } catch (...) {
        Tell(DescribeCurrentLibraryFailure(*g_pAlbumDB));
        EndDialog(IDCANCEL);
        return TRUE;
    }
    SetDlgItemText(kIdcAlbumdlgTitle, title);
    SetWindowText(title);
    return TRUE;
}

void CAlbumDlg::OnCategorySelChange()
{
    CopySelectedCategory(m_category, m_strCategory);
}

void CAlbumDlg::OnCategoryEditChange()
{
    m_category.GetWindowText(m_strCategory);
}

// Follows the same steps as the other dialog but does the saving itself. The category is found or
// added inside the transaction, and the duplicate check comes after it.
void CAlbumDlg::OnOK()
{
    CWaitCursor wait;
    const CString name = ReadEditedField(this, kIdcAlbumdlgName, m_strName);
    const CString notes = ReadEditedField(this, kIdcAlbumdlgNotes, m_strNotes);
    if (!UpdateData(TRUE))
        return;
    // The exchange has replaced both members, so the texts read before it are restored.
    m_strName = name;
    m_strNotes = notes;
    GetWindowTextTrimmed(&m_category, m_strCategory);
    m_strCategory.Trim();
    if (m_strName.IsEmpty()) {
        Tell(LangString("IDS_ALBUM_NONAMEERROR"));
        GotoDlgCtrl(GetDlgItem(kIdcAlbumdlgName));
        return;
    }
    if (m_strCategory.IsEmpty()) {
        Tell(LangString("IDS_SELECTALBUM_CATEGORY"));
        GotoDlgCtrl(&m_category);
        return;
    }
    CAlbumDB& db = *g_pAlbumDB;
    const char* suffix = m_strType == "W" ? "W" : "G";
    const int32_t uidBefore = m_nUID;
    try {
        CLibraryTransaction transaction(db);
        bool missing = false;
        // One call both looks up and adds, as the fifth argument is true. The flag comes back true
        // when the category had to be made.
        const int32_t category = db.GetOrAddCategory(&missing, m_strType, m_strCategory, 0, true, false);
        // Runs only for a category that was already there, so the early return below leaves no
        // added category to undo.
        if (!missing && db.AlbumNameExists(category, m_strName, m_nUID, "W", true) > 0) {
            CString text = LangString("IDS_ALBUM_DUPERROR");
            text.Replace("%s", m_strName);
            Tell(text);
            GotoDlgCtrl(GetDlgItem(kIdcAlbumdlgName));
            return;
        }
        m_bCategoryCreated = missing;
        m_nPUID = category;
        if (!m_bIsNew) {
            // Called while the row still names its old category; the update after it writes the
            // new one.
            db.MoveAlbum(m_nUID, m_nPUID, m_strType);
            db.ExecSQL(SqlText("Update Album%s Set Name='%q', Notes='%q', PUID=%d where UID=%d", suffix,
                               (const char*)m_strName, (const char*)m_strNotes, m_nPUID, m_nUID));
        } else {
            m_nUID = db.ExecSQL(SqlText("Insert into Album%s(Name,Notes, PUID) values('%q','%q',%d)", suffix,
                                        (const char*)m_strName, (const char*)m_strNotes, m_nPUID),
                                true);
            // The folder is named by the new id, so it can only be made after the insert. Failure
            // throws before the commit.
            if (!db.CreateAlbumThumbFolder(m_nUID, m_strType))
                throw CString(db.GetDataFolder());
        }
        db.UpdateNodeDUID(m_nPUID, m_nUID, 2, m_strType);
        transaction.Commit();
    } catch (const CString& folder) {
        // Gives up the id of the uncommitted row, so the next try starts as a new album again.
        m_nUID = uidBefore;
        CString text = LangString("IDS_MOVEFILE_ERROR");
        text.Replace("%s", folder);
        Tell(text);
        return;
    } catch (...) {
        m_nUID = uidBefore;
        Tell(DescribeCurrentLibraryFailure(db));
        return;
    }
    // Every failure has returned by now, so IDOK means the transaction was committed.
    EndDialog(IDOK);
}

// --- running them ---------------------------------------------------------

bool RunAlbumDialog(CWnd* parent, const char* type, int32_t editAlbum, int32_t category, int32_t* album,
                    int32_t* albumCategory)
{
    // Runs the dialog for one album and returns true only after it was saved. An editAlbum of 0
    // makes a new album. Both output pointers may be null, and they are left untouched on a cancel
    // or without an open library.
    if (!g_pAlbumDB)
        return false;
    // A null type counts as "L".
    const CString letter(type ? type : "L");
    int32_t uid = 0;
    int32_t puid = 0;
    if (letter == "W") {
        CAlbumDlg dialog(parent);
        dialog.m_strType = letter;
        dialog.m_nUID = editAlbum;
        dialog.m_nPUID = category;
        if (dialog.DoModal() != IDOK)
            return false;
        uid = dialog.m_nUID;
        puid = dialog.m_nPUID;
    } else {
        CMyAlbumDlg dialog(parent);
        dialog.m_strType = letter;
        dialog.m_nUID = editAlbum;
        dialog.m_nPUID = category;
        // Must be set before DoModal, because OnInitDialog already uses it for the fields and the
        // title.
        dialog.m_bVideo = letter == "V";
        if (dialog.DoModal() != IDOK)
            return false;
        uid = dialog.m_nUID;
        puid = dialog.m_nPUID;
    }
    if (album)
        *album = uid;
    if (albumCategory)
        *albumCategory = puid;
    return true;
}

bool RunNewAlbumDialog(CWnd* parent, const char* kind, int32_t* album, int32_t* category)
{
    // Both zeros matter: the first asks for a new album, the second says that no category was
    // chosen beforehand.
    return RunAlbumDialog(parent, kind, 0, 0, album, category);
}
