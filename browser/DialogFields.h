// Field helpers shared by the album, photo and photo properties dialogs:
// the controls made ready, the fields loaded from the library's row and
// read back trimmed, the date picker's value and text, the library's date
// texts, and combo box selections.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "framework/Afx.h"

class CDialogFont;
class CSQLiteCursor;

// An edit field of a dialog and the most characters it takes.
struct DialogEditLimit {
    int id;
    int chars;
};
// What the dialogs do first: the font of their template, the texts of the
// language (with the video wording), the most characters of each edit.
void PrepareDialogFields(CDialog* dialog, CDialogFont& font, int dialogId, bool video,
                         std::initializer_list<DialogEditLimit> limits);
// The row's text columns from `first` on, into the fields in order; false,
// with the fields untouched, when the row is past the last.
bool ReadTextColumns(CSQLiteCursor& row, int first, std::initializer_list<CString*> fields);
// The field's text without the blanks around it; empty without the
// control. Quotes, "<", ">" and "&" stay: the library stores texts through
// escaped or bound statements and the web requests escape theirs.
CString ReadTrimmedField(CWnd* dialog, int id);
// The field's text as the person left it: `stored`, exactly as the dialog
// loaded it (blanks around it and all), while the field still shows it;
// else what was typed, trimmed as above.
CString ReadEditedField(CWnd* dialog, int id, const CString& stored);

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
// Fills `categories` with the type's categories and `albums` with the
// albums of the item's own category, its own category and album chosen.
// A library failure is thrown on, for the dialog's loading to tell.
void FillCategoryAndAlbumCombos(CComboBox& categories, CComboBox& albums, const char* type, int32_t ownCategory,
                                int32_t ownAlbum);
// Fills `albums` with the albums of the category chosen in `categories`;
// back in the item's own category its own album is chosen again. A
// library failure is told to the user and leaves the list empty.
void RefillAlbumsOfChosenCategory(CComboBox& albums, CComboBox& categories, const char* type, int32_t ownCategory,
                                  int32_t ownAlbum);
