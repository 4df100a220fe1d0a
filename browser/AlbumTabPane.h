// A tab pane as the album browser sees it: the views its first visit sets
// up and the controls its tab's type letter shows or hides.
#pragma once

class CTabView1;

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

// A tab pane's first visit: the album list's columns for its type, its
// category tree, and the controls its type shows. False when the pane was
// set up before (or is not an album pane).
bool OpenAlbumTabPane(CTabView1* pane);
// Shows or hides those controls of the pane's photo view and tool strip
// for its type; controls a view does not have are passed over.
void SetUpTabPaneControls(CTabView1* pane);
