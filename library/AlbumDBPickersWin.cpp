// The category and album pickers of the album and photo dialogs.
#include "library/AlbumDB.h"

#include "library/LibraryTypes.h"
#include "library/SqlText.h"
#include "framework/Controls.h"

// Offers only the categories under the type's branch with FID 0; those of the time-ordered branch
// (FID 1) stay out. Each item carries its UID as item data, and the return value is the selected
// index, not a UID.
int32_t CAlbumDB::FillCategoryCombo(CComboBox* combo, const char* type, int32_t selectedUID)
{
    int32_t selected = -1;
    int32_t rows = 0;
    CSQLiteCursor cursor = ExecuteQuery(SqlText(
        "Select UID, Name From Category Where PUID in (Select UID from Branch Where Type='%q' and FID=0)", type));
    for (; !cursor.AtEnd(); cursor.MoveNext(), ++rows) {
        const int32_t uid = cursor.GetIntColumn(0);
        const int item = combo->AddString(cursor.GetTextColumn(1));
        combo->SetItemData(item, static_cast<DWORD_PTR>(uid));
        if (uid == selectedUID)
            selected = item;
    }
    // A selectedUID that is not listed falls back to the first item. With no rows the -1 stays,
    // and SetCurSel(-1) leaves nothing selected.
    if (selected < 0 && rows > 0)
        selected = 0;
    combo->SetCurSel(selected);
    return selected;
}

// Unlike the category picker, this starts from index 0, so an empty list returns 0 as well.
int32_t CAlbumDB::FillAlbumCombo(CComboBox* combo, const char* type, int32_t categoryUID, int32_t selectedUID)
{
    int32_t selected = 0;
    CSQLiteCursor cursor =
        ExecuteQuery(SqlText("Select UID, Name From Album%s Where PUID=%d", AlbumTableSuffix(type), categoryUID));
    for (; !cursor.AtEnd(); cursor.MoveNext()) {
        const int32_t uid = cursor.GetIntColumn(0);
        const int item = combo->AddString(cursor.GetTextColumn(1));
        combo->SetItemData(item, static_cast<DWORD_PTR>(uid));
        if (uid == selectedUID)
            selected = item;
    }
    combo->SetCurSel(selected);
    return selected;
}
