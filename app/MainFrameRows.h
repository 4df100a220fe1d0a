// The rows of the main window's splitter and the switching between them,
// apart from the frame object so the frame's layout is tested on its own.
//
//   row 0      tab strip (CTopFrame), 65 pixels
//   rows 1-7   tab panes of the types W, L, O, A, C, F, V
//   row 8      login view; 9 order pages top pane; 10 move-album view;
//   row 11     main list view; 12 photo editor; 13 and 14 the import
//              screens; 15 the video editor
#pragma once

#include <cstdint>

#include "framework/Afx.h"

class CTabView1;

enum {
    kMainRows = 16,
    kFirstTabRow = 1,
    kLastTabRow = 7,
    kLoginRow = 8,
    kOrderPagesRow = 9,
    kPhotoImportRow = 13,
    kVideoImportRow = 14,
    kMinTrackWidth = 884,
    kMinTrackHeight = 611,
};

// The type letter of a tab row ("W" .. "V"); empty for other rows.
const char* TabTypeOfRow(int row);

// Creates the splitter's sixteen rows and their views, tags the tab
// panes, and hides rows 15 down to 2, so rows 0 and 1 remain and the "W"
// pane is the current tab pane.
BOOL CreateMainRows(CTabView1& splitter, CWnd* parent, CCreateContext* pContext);
// Shows `to` in place of `from`.
void SwitchMainRow(CTabView1& splitter, int from, int to);
// After a switch to `row`: a web tab ("O", "F") while logged out gives its
// place to the login view and is kept in *pendingTab. Returns the row now
// shown.
int ApplyLoginDetour(CTabView1& splitter, int row, bool loggedIn, int* pendingTab);
// Control ids of the photo view and the album tool strip that a tab's
// first visit shows or hides by its type letter.
enum {
    kPhotoViewPlayerId = 1093,
    kPhotoViewControl1094 = 1094,
    kPhotoViewControl1095 = 1095,
    kToolStripControl1119 = 1119,
    kToolStripControl1122 = 1122,
    kToolStripControl1123 = 1123,
};
// Shows or hides those controls of the pane's photo view and tool strip
// for its type; controls a view does not have are passed over.
void SetUpTabPaneControls(CTabView1* pane);
// A tab pane's first visit: the album list's columns for its type and its
// category tree. False when the pane was set up before.
bool InitTabPaneOnce(CTabView1* pane);
// The tab pane's columns for a client width: tree 130, list w - 210,
// tool strip 80.
void LayoutTabPaneColumns(CTabView1* pane, int width);
// Raises the frame's minimum tracking size to 884 x 611.
void ApplyMinTrackSize(MINMAXINFO* info);

// The photo-store move behind CMainFrame::MovePhotoFile and MoveVideoFile:
// copies or moves the file and its thumbnail from (type, album, id) to
// (type2, album2, id2) under root, making the target folders. The photo
// extension is ".vlw" for types A and C and for a W container, else
// ".jpg"; a video keeps "." + exName in lower case. False with `error` set
// when anything failed (what was done is undone).
bool MoveLibraryPhotoFile(int32_t photoId, const char* root, int32_t album, const char* type, const char* type2,
                          int32_t album2, int32_t photoId2, bool copy, bool isContainer, CString* error);
bool MoveLibraryVideoFile(int32_t videoId, const char* root, int32_t album, const char* type, const char* type2,
                          int32_t album2, int32_t videoId2, bool copy, const char* exName, CString* error);
