// The program's hand cursor: its cursor resource, shown over the picture
// buttons and over the items that act on a click.
#pragma once

#include <windows.h>

// The id of the cursor in the program's resources: IDC_CURSOR_HAND of
// resources/resource.h, which this layer may not include. The picture-button
// tests look the resource up by this id, so the two cannot drift apart.
constexpr int kHandCursorId = 172;

// The program's hand cursor, shared (never destroyed); the system's hand in
// a program built without the resource.
HCURSOR LoadHandCursor();
