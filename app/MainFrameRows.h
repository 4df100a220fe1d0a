// The rows of the main window's splitter and the switching between them,
// apart from the frame object so the frame's layout is tested on its own.
//
//   row 0      tab strip (CTopFrame), 65 pixels
//   rows 1-7   tab panes of the types W, L, O, A, C, F, V
//   row 8      login view; 9 order pages top pane; 10 move-album view;
//   row 11     main list view; 12 photo editor; 13 and 14 the import
//              screens; 15 the video editor
#pragma once

#include "framework/Afx.h"

class CTabView1;

enum {
    kMainRows = 16,
    kFirstTabRow = 1,
    kLocalPhotoRow = 2,  // the "L" tab, where imported photos go
    kLastTabRow = 7,
    kVideoRow = 7,  // the "V" tab, where imported videos go
    kLoginRow = 8,
    kOrderPagesRow = 9,
    kMoveAlbumRow = 10,
    kMainListRow = 11,
    kPhotoEditorRow = 12,
    kPhotoImportRow = 13,
    kVideoImportRow = 14,
    kVideoEditorRow = 15,
    kMinTrackWidth = 884,
    kMinTrackHeight = 611,
};

// The type letter of a tab row ("W" .. "V"); empty for other rows.
const char* TabTypeOfRow(int row);

// Creates the splitter's sixteen rows and their views, tags the tab
// panes, and hides rows 15 down to 2, so rows 0 and 1 remain and the "W"
// pane is the one shown.
BOOL CreateMainRows(CTabView1& splitter, CWnd* parent, CCreateContext* pContext);
// Shows `to` in place of `from`; returns the pane now shown.
CWnd* SwitchMainRow(CTabView1& splitter, int from, int to);
// After a switch to `row`: a web tab ("O", "F") while logged out gives its
// place to the login view and is kept in *pendingTab. Returns the row now
// shown.
int ApplyLoginDetour(CTabView1& splitter, int row, bool loggedIn, int* pendingTab);
// Raises the frame's minimum tracking size to 884 x 611.
void ApplyMinTrackSize(MINMAXINFO* info);
