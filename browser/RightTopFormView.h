// CRightTopFormView: the album tool strip beside the album list of a tab
// pane: a column of picture buttons that act on the album selected in the
// list (the album menu, the album's web page, a slide show, the wallpaper
// set) and, on the web tabs, start the download synchronisation, whose
// status texts and end this view receives.
#pragma once

#include <cstdint>

#include "framework/Afx.h"
#include "framework/FormView.h"
#include "ui/ImageButton.h"

class CProgressDlg;
class CRightTopSortListView;
class CTabView1;

class CRightTopFormView : public CFormView {
    DECLARE_DYNCREATE(CRightTopFormView)
public:
    static constexpr COLORREF kBackground = RGB(0xE7, 0xE7, 0xE7);
    // The program's template and the commands of its album menu.
    enum {
        IDD = 106,
        IDC_ALBUMMENU = 1119,
        IDC_SYNCH = 1120,
        IDC_WEBPAGE = 1121,
        IDC_SLIDESHOW = 1122,
        IDC_WALLPAPER = 1123,
        ID_DELETE = 32812,
        ID_ADDWEB = 32843,
        ID_SORTNAME = 32844,
        ID_SORTDATE = 32845,
        ID_SORTSIZE = 32846,
    };

    CRightTopFormView();
    ~CRightTopFormView() override;

    void OnInitialUpdate() override;

    void ShowAllButtons();
    // Hides the synchronisation and web-page buttons (the tabs without web
    // albums).
    void HideOnlineButtons();
    // Starts the download synchronisation of this tab (refused with a
    // message while an upload or another synchronisation runs). True when
    // it started.
    bool StartSync();
    // The tab pane that the running synchronisation started on (null when
    // none runs from this strip).
    CTabView1* GetSyncPane() const { return m_pSyncPane; }
    // Lays the synchronisation's progress window over the current tab pane.
    void PlaceSyncProgressWindow();
    // The album menu button's picture and tooltip (the video tab has its
    // own).
    void SetAlbumMenuPicture(const char* bitmapKey, const char* tipKey);

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnAlbumMenu();
    afx_msg void OnSyncButton();
    afx_msg void OnWebPage();
    afx_msg void OnSlideShow();
    afx_msg void OnWallpaper();
    afx_msg void OnDeleteAlbum();
    afx_msg void OnSortByName();
    afx_msg void OnSortByDate();
    afx_msg void OnSortBySize();
    afx_msg void OnAddWebAlbum();
    afx_msg BOOL OnListCommand(UINT id);
    afx_msg LRESULT OnSyncStatus(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSyncFinished(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    void RecalcLayout();
    CRightTopSortListView* AlbumList() const;
    // The key of the album list's first selected row, 0 when none.
    int32_t SelectedAlbum() const;
    CString TabType() const;
    void SortAlbum(int32_t mode);

    CImageButton m_buttons[5];
    CTabView1* m_pSyncPane = nullptr;
    bool m_bButtonsBound = false;
};

// The one progress window of a download synchronisation (null when none
// runs).
extern CProgressDlg* g_pSyncProgress;
