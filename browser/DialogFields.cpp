/*
 * Carries values from library rows into dialog controls and back, as strings, dates and item data.
 * A dialog keeps the strings ReadTextColumns loaded, because ReadEditedField compares the
 * control's text with them on the way out. Dates go in through LibraryTextToDate and SetPickerDate
 * and come back through GetPickerDateText. Nothing is remembered between calls; the combo fillers
 * work on the global g_pAlbumDB, which must be set before they run.
 */
#include "browser/DialogFields.h"

#include <commctrl.h>

#include <cstdio>

#include "base/LangText.h"
#include "base/TextHelpers.h"
#include "library/AlbumDB.h"
#include "browser/PhotoMove.h"
#include "framework/MessageBox.h"
#include "sqlite/SQLiteCursor.h"
#include "ui/DialogFont.h"

namespace {
// What the system's date picker can show.
const int kFirstPickerYear = 1753;
const int kLastPickerYear = 9999;
}  // namespace

void PrepareDialogFields(CDialog* dialog, CDialogFont& font, int dialogId, bool video,
                         std::initializer_list<DialogEditLimit> limits)
{
    font.Apply(AfxGetResourceHandle(), dialog, static_cast<UINT>(dialogId), 96.0);
    TranslateDialogTexts(dialog, dialogId, video);
    for (const DialogEditLimit& limit : limits)
        ::SendDlgItemMessageA(dialog->GetSafeHwnd(), limit.id, EM_LIMITTEXT, static_cast<WPARAM>(limit.chars), 0);
}

bool ReadTextColumns(CSQLiteCursor& row, int first, std::initializer_list<CString*> fields)
{
    if (row.AtEnd())
        return false;
    // Columns are taken one after another: with first 2 and three fields, columns 2, 3 and 4 are
    // read.
    int column = first;
    for (CString* field : fields)
        *field = row.GetTextColumn(column++);
    return true;
}

CString ReadTrimmedField(CWnd* dialog, int id)
{
    CString text;
    if (CWnd* control = dialog->GetDlgItem(id))
        GetWindowTextTrimmed(control, text);
    return text;
}

CString ReadEditedField(CWnd* dialog, int id, const CString& stored)
{
    CString shown;
    if (CWnd* control = dialog->GetDlgItem(id))
        control->GetWindowText(shown);
    // A field left alone writes back what it was given: a score changed
    // must not rename a photo whose name has blanks at its ends.
    if (shown == stored)
        return stored;
    shown.Trim();
    return shown;
}

COleDateTime LibraryTextToDate(const char* text)
{
    int year = 0, month = 0, day = 0;
    // Scanning stops after the third number, so "2004-05-06 10:20" gives 2004, 5 and 6 and the
    // time is ignored.
    if (text && std::sscanf(text, "%d-%d-%d", &year, &month, &day) == 3 && year >= kFirstPickerYear &&
        year <= kLastPickerYear && month >= 1 && month <= 12 && day >= 1 && day <= 31) {
        COleDateTime date(year, month, day, 0, 0, 0);
        // Day 31 passes the range test in every month, so 2023-02-31 gets this far; a date that is
        // invalid or has another month or day is refused here.
        if (date.m_status == COleDateTime::valid && date.GetMonth() == month && date.GetDay() == day)
            return date;
    }
    return COleDateTime::GetCurrentTime();
}

void SetPickerDate(CWnd* dialog, int id, const COleDateTime& date)
{
    HWND picker = ::GetDlgItem(dialog->GetSafeHwnd(), id);
    ::SendMessageA(picker, DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>("yyyy-MM-dd"));
    SYSTEMTIME st = {};
    if (!date.GetAsSystemTime(st))
        ::GetLocalTime(&st);
    ::SendMessageA(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

CString GetPickerDateText(CWnd* dialog, int id, int* year)
{
    // A picker that reports no date gives today's local date, in the text and in *year alike.
    SYSTEMTIME st = {};
    if (::SendMessageA(::GetDlgItem(dialog->GetSafeHwnd(), id), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) !=
        GDT_VALID)
        ::GetLocalTime(&st);
    if (year)
        *year = st.wYear;
    CString text;
    text.Format("%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
    return text;
}

int32_t SelectedComboData(CComboBox& combo)
{
    // A combo box without a window counts as one without a selection: CB_ERR is negative, so both
    // give 0.
    const int item = combo.GetSafeHwnd() ? combo.GetCurSel() : CB_ERR;
    return item < 0 ? 0 : static_cast<int32_t>(combo.GetItemData(item));
}

void FillCategoryAndAlbumCombos(CComboBox& categories, CComboBox& albums, const char* type, int32_t ownCategory,
                                int32_t ownAlbum)
{
    g_pAlbumDB->FillCategoryCombo(&categories, type, ownCategory);
    g_pAlbumDB->FillAlbumCombo(&albums, type, ownCategory, ownAlbum);
}

void RefillAlbumsOfChosenCategory(CComboBox& albums, CComboBox& categories, const char* type, int32_t ownCategory,
                                  int32_t ownAlbum)
{
    // Emptied before the query, so a failure cannot leave the previous category's albums on offer.
    albums.ResetContent();
    const int32_t category = SelectedComboData(categories);
    try {
        // With own category 3 and own album 12, choosing 3 passes 12, while choosing 5 passes 0.
        g_pAlbumDB->FillAlbumCombo(&albums, type, category, category == ownCategory ? ownAlbum : 0);
    } catch (...) {
        AfxMessageBox(DescribeCurrentLibraryFailure(*g_pAlbumDB), MB_OK | MB_ICONWARNING);
    }
}
