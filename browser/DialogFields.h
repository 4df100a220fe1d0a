// Field helpers shared by the album and photo dialogs: the date picker's
// value and text, the library's date texts, and combo box selections.
#pragma once

#include <cstdint>

#include "framework/Afx.h"

// The date of a library date text ("YYYY-MM-DD" with or without a time).
// A text that is no date, or a date the picker cannot show, gives the
// current time, so a damaged row still opens.
COleDateTime LibraryTextToDate(const char* text);
// Shows the date in the dialog's picker, in the "yyyy-MM-dd" form.
void SetPickerDate(CWnd* dialog, int id, const COleDateTime& date);
// The picker's date as "YYYY-MM-DD"; its year in *year (may be null).
CString GetPickerDateText(CWnd* dialog, int id, int* year = nullptr);
// The item data of the combo box's selection; 0 when nothing is selected.
int32_t SelectedComboData(CComboBox& combo);
// Fills `albums` with the albums of the category chosen in `categories`;
// back in the item's own category its own album is chosen again. A
// library failure is told to the user and leaves the list empty.
void RefillAlbumsOfChosenCategory(CComboBox& albums, CComboBox& categories, const char* type, int32_t ownCategory,
                                  int32_t ownAlbum);
