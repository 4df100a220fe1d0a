/*
 * Runs the bar that moves ticked pictures to another album, working from the type, source album
 * and list that EnterMoveMode stores. Entering fills the category combo, whose choice fills the
 * album combo, with record ids kept as item data. Finishing walks the ticked rows, sends a web
 * photo ("O") to the album service first, then gives the photo to MoveItemToAlbum for its file and
 * rows. Finish and Cancel both end in LeaveMoveMode, which clears the ticks and hands control back
 * to the host. The controls must be attached through OnInitialUpdate before EnterMoveMode uses
 * them.
 */
#include "browser/MoveAlbumFormView.h"

#include <algorithm>
#include <cstdlib>

#include "base/DateHelpers.h"
#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "library/PhotoRecord.h"
#include "library/SqlText.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserIds.h"
#include "browser/DialogFields.h"
#include "browser/ListViewEx.h"
#include "browser/PhotoMove.h"
#include "framework/MessageBox.h"
#include "framework/WaitCursor.h"
#include "ui/PictureButton.h"

IMPLEMENT_DYNCREATE(CMoveAlbumFormView, CBarFormView)

BEGIN_MESSAGE_MAP(CMoveAlbumFormView, CBarFormView)
    ON_BN_CLICKED(kIdcMovealbumSelectall, &CMoveAlbumFormView::OnSelectAll)
    ON_BN_CLICKED(kIdcMovealbumFinish, &CMoveAlbumFormView::OnFinish)
    ON_BN_CLICKED(kIdcMovealbumCancel, &CMoveAlbumFormView::OnCancel)
    ON_CBN_SELCHANGE(kIdcMovealbumCategorycombo, &CMoveAlbumFormView::OnSelChangeCategory)
END_MESSAGE_MAP()

CMoveAlbumFormView::CMoveAlbumFormView() : CBarFormView(IDD) {}

// Only attaches the controls. No values pass through here, so the combos and the check box are
// read straight from their windows when they are needed.
void CMoveAlbumFormView::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, kIdcMovealbumCategoryCaption, m_categoryCaption);
    DDX_Control(pDX, kIdcMovealbumCategoryName, m_categoryName);
    DDX_Control(pDX, kIdcMovealbumAlbumCaption, m_albumCaption);
    DDX_Control(pDX, kIdcMovealbumAlbumName, m_albumName);
    DDX_Control(pDX, kIdcMovealbumSelectall, m_selectAll);
    DDX_Control(pDX, kIdcMovealbumCategorycomboCaption, m_categoryComboCaption);
    DDX_Control(pDX, kIdcMovealbumCategorycombo, m_categories);
    DDX_Control(pDX, kIdcMovealbumAlbumcomboCaption, m_albumComboCaption);
    DDX_Control(pDX, kIdcMovealbumAlbumcombo, m_albums);
    DDX_Control(pDX, kIdcMovealbumFinish, m_finish);
    DDX_Control(pDX, kIdcMovealbumCancel, m_cancel);
}

void CMoveAlbumFormView::OnInitialUpdate()
{
    // The base call runs the data exchange that attaches the controls, so it has to come before
    // any text, colour or font is set on them.
    CFormView::OnInitialUpdate();
    m_font.Apply(AfxGetResourceHandle(), this, IDD, 96.0);
    m_categoryCaption.SetText(LangString("IDC_STATIC_CATEGORY"));
    m_albumCaption.SetText(LangString("IDC_STATIC_ALBUM"));
    m_selectAll.SetWindowText(LangString("IDC_CHECKBOX1"));
    m_categoryComboCaption.SetText(LangString("IDC_STATIC_CATEGORYCOMBO"));
    m_albumComboCaption.SetText(LangString("IDC_STATIC_ALBUMCOMBO"));
    for (CLabelCtrl* label : {&m_categoryCaption, &m_albumCaption, &m_categoryComboCaption, &m_albumComboCaption})
        label->SetBkColor(kBackground);
    for (CLabelCtrl* label : {&m_categoryName, &m_albumName}) {
        label->SetBkColor(kBackground);
        label->SetTextFont("Arial", 14, FW_BOLD);
        // The source's names stand out in the bar's one strong colour.
        label->SetTextColor(RGB(255, 255, 0));
    }
    SetupPictureButton(m_finish, LangString("IDC_CUSTOMER_ORDER_FINISH"), LangString("IDC_CUSTOMER_ORDER_FINISH_TIPS"),
                       kBackground);
    SetupPictureButton(m_cancel, LangString("IDC_CUSTOMER_ORDER_CANCLE"), LangString("IDC_CUSTOMER_ORDER_CANCLE_TIPS"),
                       kBackground);
    Layout();
}

void CMoveAlbumFormView::Layout()
{
    // Until the data exchange has attached the controls this handle is null and there is nothing
    // to place.
    if (!m_finish.GetSafeHwnd())
        return;
    const CRect line = LineArea();
    // The second row starts 6 pixels below the category caption: with line.top at 4 and a caption
    // 16 high, it begins at 26.
    const int second = line.top + SizeOf(m_categoryCaption).cy + 6;
    const int afterName = PlaceFromLeft(line.left, line.top, {{&m_categoryCaption, 0}, {&m_categoryName, 1}});
    const int afterList = PlaceFromLeft(line.left, second, {{&m_categoryComboCaption, 1}, {&m_categories, 10}});
    // The album's caption and its list below start at one x, right of the
    // category's name and list both: a caption over the list's end would
    // hide its arrow.
    const int albumX = std::max(afterName, afterList);
    PlaceFromLeft(albumX, line.top, {{&m_albumCaption, 0}, {&m_albumName, 1}, {&m_selectAll, 0}});
    PlaceToRight(line.right, line.top, {{&m_finish, 1}, {&m_cancel, 0}});
    PlaceFromLeft(albumX, second, {{&m_albumComboCaption, 1}, {&m_albums, 0}});
}

void CMoveAlbumFormView::EnterMoveMode(const char* type, int32_t sourceAlbum, CListViewEx* list)
{
    // A null type becomes an empty string, which matches neither "W" nor "O" in the later
    // comparisons.
    m_strType = type ? type : "";
    m_nSourceAlbum = sourceAlbum;
    m_pList = list;
    // The check box and both combos start afresh, because entries left from an earlier move would
    // belong to another source album.
    m_selectAll.SetCheck(BST_UNCHECKED);
    m_categories.ResetContent();
    m_albums.ResetContent();
    try {
        CAlbumDB& db = *g_pAlbumDB;
        const int32_t category = CAlbumDB::GetAlbumParent(m_strType, sourceAlbum);
        m_categoryName.SetText(db.GetCategoryName(category));
        m_albumName.SetText(db.GetAlbumName(sourceAlbum, m_strType == "W"));
        CSQLiteCursor categories = CAlbumDB::QueryOtherAlbumCategories(m_strType, sourceAlbum);
        for (; !categories.AtEnd(); categories.MoveNext()) {
            // AddString returns the position the entry received, which in a sorted combo need not
            // be the last, so the id is attached by that index and not by a counter.
            const int item = m_categories.AddString(categories.GetTextColumn(0));
            m_categories.SetItemData(item, static_cast<DWORD_PTR>(categories.GetIntColumn(1)));
        }
    } catch (...) {
        AfxMessageBox(DescribeCurrentLibraryFailure(*g_pAlbumDB), MB_OK | MB_ICONWARNING);
    }
    // The source's own category first, when it holds other albums.
    const int32_t own = CAlbumDB::GetAlbumParent(m_strType, sourceAlbum);
    // Index 0 is the fallback when the source's category is not in the list. With ids 4, 9 and 12
    // and own category 9, select becomes 1; with own category 7 it stays 0.
    int select = 0;
    for (int i = 0; i < m_categories.GetCount(); ++i)
        if (static_cast<int32_t>(m_categories.GetItemData(i)) == own)
            select = i;
    m_categories.SetCurSel(m_categories.GetCount() > 0 ? select : -1);
    // SetCurSel sends no CBN_SELCHANGE, so the handler is called by hand; otherwise the album
    // combo would stay empty until the user picked a category.
    OnSelChangeCategory();
    // The names have just changed, so the controls placed after them are laid out again.
    Layout();
}

void CMoveAlbumFormView::OnSelChangeCategory()
{
    m_albums.ResetContent();
    m_albums.SetWindowText("");
    const int32_t category = SelectedComboData(m_categories);
    // An id of 0 or less counts as no category. The album combo then stays empty, and
    // MoveCheckedPhotos asks for an album if pictures are ticked.
    if (category <= 0)
        return;
    try {
        CSQLiteCursor albums = CAlbumDB::QuerySiblingAlbums(m_strType, category, m_nSourceAlbum);
        for (; !albums.AtEnd(); albums.MoveNext()) {
            const int item = m_albums.AddString(albums.GetTextColumn(0));
            m_albums.SetItemData(item, static_cast<DWORD_PTR>(albums.GetIntColumn(1)));
        }
    } catch (...) {
        AfxMessageBox(DescribeCurrentLibraryFailure(*g_pAlbumDB), MB_OK | MB_ICONWARNING);
    }
    if (m_albums.GetCount() > 0)
        m_albums.SetCurSel(0);
}

void CMoveAlbumFormView::OnSelectAll()
{
    if (!m_pList)
        return;
    CListCtrl& list = m_pList->GetListCtrl();
    const bool tick = m_selectAll.GetCheck() == BST_CHECKED;
    // Ticking needs at least one file in the list, while unticking goes on regardless so that old
    // ticks can be removed.
    if (tick && m_pList->GetFileCount() == 0)
        return;
    for (int item = 0; item < list.GetItemCount(); ++item) {
        const char* key = m_pList->GetItemKey(item);
        // A row without a key has no picture to tick and is passed over.
        if (!key)
            continue;
        m_pList->SetTicked(key, tick);
        list.RedrawItems(item, item);
    }
    // The loop has unticked and redrawn the rows one by one; this clears the list's tick record as
    // a whole.
    if (!tick)
        m_pList->ClearTicks();
}

int CMoveAlbumFormView::MoveCheckedPhotos()
{
    if (!m_pList || !g_pAlbumDB)
        return 0;
    CWaitCursor wait;
    CAlbumDB& db = *g_pAlbumDB;
    const int32_t target = SelectedComboData(m_albums);
    CListCtrl& list = m_pList->GetListCtrl();
    bool anyTicked = false;
    // Ticks are looked for before the target is checked, so Finish with nothing ticked returns 0
    // quietly instead of asking for an album.
    for (int item = 0; item < list.GetItemCount(); ++item)
        anyTicked = anyTicked || m_pList->IsTicked(m_pList->GetItemKey(item));
    if (!anyTicked)
        return 0;
    if (target <= 0) {
        AfxMessageBox(LangString("IDS_SELECTALBUM_ALBUM"), MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    int moved = 0;
    for (int item = 0; item < list.GetItemCount(); ++item) {
        const char* key = m_pList->GetItemKey(item);
        if (!key || !m_pList->IsTicked(key))
            continue;
        // The key holds the photo's id as text: "37" gives 37, while text that does not start with
        // a number gives 0 and is skipped.
        const int32_t photo = std::atoi(key);
        if (photo <= 0)
            continue;
        CString lastUpdate;
        if (m_strType == "O") {
            // The service keeps the photo's texts as they are: they go with
            // the new album, never empty.
            CPhotoRecord record("O");
            // The record carries the photo's own id but already the target album, so the service
            // hears of the move before the local file and rows change.
            record.m_nUID = photo;
            record.m_nPUID = target;
            try {
                CSQLiteCursor row = db.ExecuteQuery(
                    SqlText("Select Name,Notes,TakeDate,TakePlace from Photo where UID=%d", photo));
                if (!row.AtEnd()) {
                    record.m_strName = row.GetTextColumn(0);
                    record.m_strNotes = row.GetTextColumn(1);
                    record.m_strTakeDate = row.GetTextColumn(2);
                    record.m_strTakePlace = row.GetTextColumn(3);
                }
                record.m_strKeywords = db.GetKeywords(photo, CAlbumDB::LinkOwner::Photo);
                record.m_strPersons = db.GetPersons(photo, CAlbumDB::LinkOwner::Photo);
                record.LoadVLUIDs();
            } catch (...) {
                AfxMessageBox(DescribeCurrentLibraryFailure(db), MB_OK | MB_ICONWARNING);
                break;
            }
            CBrowserHost* host = GetBrowserHost();
            // Without a host, or when the service call fails, the loop ends before this photo's
            // file or rows have been touched.
            if (!host || !host->SynchPhotoInfoOnService(record))
                break;
            // Read only after the service call has succeeded, so the local row gets the time held
            // in the record; other types take the current time.
            lastUpdate = record.m_strLastUpdate;
        } else {
            lastUpdate = DateTimeToString(COleDateTime::GetCurrentTime(), true);
        }
        CString error;
        // The 0 for the category leaves that category's default album as it is, unlike the
        // dialogs, which pass the chosen category.
        if (!MoveItemToAlbum(db, m_strType, false, photo, target, 0,
                             [&]() {
                                 // Runs inside the transaction of MoveItemToAlbum, before that
                                 // call returns, so capturing the loop's locals by reference is
                                 // sound.
                                 db.ExecSQL(SqlText("Update Photo Set LastUpdate='%q' where UID=%d",
                                                    (const char*)lastUpdate, photo));
                             },
                             &error)) {
            AfxMessageBox(error, MB_OK | MB_ICONWARNING);
            break;
        }
        ++moved;
    }
    return moved;
}

void CMoveAlbumFormView::OnFinish()
{
    // The count is not used: move mode ends and the tree is refreshed even when nothing moved or
    // the loop stopped early.
    MoveCheckedPhotos();
    LeaveMoveMode(TRUE);
}

void CMoveAlbumFormView::OnCancel()
{
    LeaveMoveMode(FALSE);
}

void CMoveAlbumFormView::LeaveMoveMode(BOOL refreshTree)
{
    m_selectAll.SetCheck(BST_UNCHECKED);
    if (m_pList)
        m_pList->ClearTicks();
    // The flag is cleared before the host leaves the mode, so whatever the host shows next already
    // sees tick boxes switched off.
    g_bShowCheckBoxes = false;
    if (CBrowserHost* host = GetBrowserHost())
        host->LeaveMode(refreshTree != FALSE);
}
