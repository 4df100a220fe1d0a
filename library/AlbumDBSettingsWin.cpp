// The settings pages' reads and writes of the Config table through their
// controls.
#include "library/AlbumDB.h"

#include <cstdlib>

#include "framework/Controls.h"

namespace {
// Only this helper touches the window text; the copy it returns stays valid after the control
// changes.
CString ControlText(CWnd* control)
{
    CString text;
    control->GetWindowText(text);
    return text;
}
}  // namespace

bool CAlbumDB::SaveCheckBoxConfig(CWnd* checkBox, const char* key, int oldValue)
{
    // BST_CHECKED alone counts as 1; an indeterminate box is stored as 0, like a cleared one.
    const int state = checkBox->SendMessage(BM_GETCHECK) == BST_CHECKED ? 1 : 0;
    if (state == oldValue)
        return false;
    SetConfigInt(key, state);
    return true;
}

bool CAlbumDB::SaveEditIntConfig(CWnd* edit, const char* key, int oldValue)
{
    // atoi reads leading digits only: "12px" gives 12, while an empty box gives 0 and so replaces
    // an oldValue of 5 with 0.
    const int value = std::atoi(ControlText(edit));
    if (value == oldValue)
        return false;
    SetConfigInt(key, value);
    return true;
}

bool CAlbumDB::SaveEditTextConfig(CWnd* edit, const char* key, const char* oldText)
{
    const CString text = ControlText(edit);
    // With a null oldText there is nothing to compare, so the text is written whatever it holds,
    // even when empty.
    if (oldText && text.CompareNoCase(oldText) == 0)
        return false;
    SetConfigString(key, text);
    return true;
}

void CAlbumDB::SetEditInt(CWnd* control, int value)
{
    CString text;
    text.Format("%d", value);
    control->SetWindowText(text);
}
