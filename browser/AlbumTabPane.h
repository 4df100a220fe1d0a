// A tab pane as the album browser sees it: the views its first visit sets
// up and the controls its tab's type letter shows or hides.
#pragma once

#include <cstdint>

class CShowImageFormView;
class CTabView1;
class CWnd;

// A tab pane's first visit: the album list's columns for its type, its
// category tree, and the controls its type shows. False when the pane was
// set up before (or is not an album pane).
bool OpenAlbumTabPane(CTabView1* pane);
// Shows or hides those controls of the pane's photo view and tool strip
// for its type; controls a view does not have are passed over.
void SetUpTabPaneControls(CTabView1* pane);

// The tab pane a window stands in (its nearest parent that is one); null
// outside a tab pane.
CTabView1* TabPaneOf(const CWnd* window);
// TabPaneOf, else the pane the main window shows now.
CTabView1* TabPaneOrCurrent(const CWnd* window);
// The pane's photo view, null when it has none.
CShowImageFormView* PhotoViewOf(CTabView1* pane);

// The tree of the type's tabs opens on the album next time it is filled:
// the type's root remembers its first branch, that branch the category and
// the category the album (a place not above 0 is left as remembered).
void RememberTreePlace(const char* type, int32_t category, int32_t album);
// The pane's category tree emptied and filled again on its remembered place.
void RefillTabTree(CTabView1* pane);
// Both: the pane's tree reopens on the album.
void ReopenTreeOn(CTabView1* pane, const char* type, int32_t category, int32_t album);
