/*
 * Prefers the executable's own cursor resource and falls back to IDC_HAND.
 */
#include "ui/HandCursor.h"

HCURSOR LoadHandCursor()
{
    HCURSOR hand = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kHandCursorId));
    return hand ? hand : ::LoadCursor(nullptr, IDC_HAND);
}
