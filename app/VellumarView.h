// CVellumarView: the thumbnail list of one album in a tab pane (and of the
// import screens): a CListViewEx that ties the list to the rest of the tab.
// A selected item becomes its album's default item (cover) and is shown in
// the preview pane; the loader's finished message shows the selected item.
//
// Item data is the view's own copy of the item's key (<UID>.jpg, .vlw or
// the video's extension); GetItemUid reads the UID from it.
#pragma once

#include <cstdint>

#include "browser/ListViewEx.h"

class CShowImageFormView;
class CTabView1;

class CVellumarView : public CListViewEx {
    DECLARE_DYNCREATE(CVellumarView)
public:
    CVellumarView() = default;

    // Stores the UID; true when it differed from the stored one.
    bool SetCurrentUid(int uid);
    int GetCurrentUid() const { return m_nCurrentUid; }
    // The UID an item's key names; 0 for no such item.
    int GetItemUid(int item) const;
    // Shows the selected item (else the loader's remembered one) in the
    // tab's preview pane.
    void ShowSelectedPhoto();
    // On the video tab: plays <data folder>\V\<album>\<fileName> in the
    // tab's preview pane and shows its properties.
    void ShowVideo(const CString& fileName);
    // In the photo import screen: shows the selected staged picture in the
    // screen's preview.
    void ShowImportPhoto();
    // Makes the item the default item (DUID) of its album.
    void SetAsAlbumCover(int uid);
    void OnItemSelected(int item);

protected:
    // The selected item, else the one the loader selects; -1 for none.
    int ShownItem();
    // After a click that left no item selected: the item selected before
    // it is selected again (see the definition).
    void KeepShownItemSelected(int before);
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnReturn(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg LRESULT OnThumbnailsLoaded(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CString TabType() const;
    // The photo view beside the list in its tab pane, or null.
    CShowImageFormView* PhotoView() const;
    bool IsImportMode() const;

    int m_nCurrentUid = 0;
};
