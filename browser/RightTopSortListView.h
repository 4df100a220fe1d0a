// CRightTopSortListView: the album list of a tab pane: the albums of the
// category chosen in the tree, as sortable report rows keyed by album UID.
// A click on a row shows the album's pictures in the pane's thumbnail
// list; on the wallpaper tab the rows' check boxes switch albums on and off
// for the wallpaper rotation and the screen saver.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "browser/SortListViewEx.h"

class CTabView1;
class CProgressDlg;
struct CAlbumUploadJob;

class CRightTopSortListView : public CSortListViewEx {
    DECLARE_DYNCREATE(CRightTopSortListView)
public:
    CRightTopSortListView() = default;
    ~CRightTopSortListView() override;

    // The tab's columns (headers from the language texts) and header.
    void SetupColumns(const char* type);
    const CString& GetType() const { return m_strType; }

    // Shows an album's pictures in the thumbnail list of the pane (the
    // current one when null), its cover selected.
    void ShowAlbumContents(int32_t albumUID, bool dragMode, CTabView1* pane = nullptr);
    // Deletes an album with its pictures and files (on tab "O" on the
    // service first), asking first when `ask` and the user still wants to
    // be asked; with refresh the tree reopens at the neighbouring album.
    // False when the user or the service refused.
    BOOL DeleteAlbum(const char* type, int32_t albumUID, bool ask, bool refresh);
    // Copies an album's photos into the wallpaper album of the same name
    // (made when missing, in the wallpaper category of the source's
    // category name), each photo once, rows and files all or nothing.
    // False when nothing could be copied (the library is unchanged).
    bool AddAlbumToWallpaper(const char* type, int32_t albumUID);

    // The album dialog for the current album (edit) or for a new album in
    // the current category; after OK the tree reopens on the album. False
    // when the dialog was cancelled.
    bool AddOrEditAlbum(bool edit);
    // One command of the album context menu on the current album (the tool
    // strip's menu sends its own ids, which mean the same).
    void RunAlbumCommand(UINT id);
    // Shows the album context menu at the screen point for the selected
    // row (a right press on a row has chosen it first); nothing without a
    // selected row.
    void ShowAlbumMenu(CPoint screen);
    void SetCurrentAlbum(int32_t album);

    // Writes an album's picture count into the count cell of its rows.
    void SetAlbumCount(int32_t album, int count);
    // The category a new album is filed in unless the user picks another:
    // the category the tree shows, else the highlighted album's.
    int32_t CategoryForNewAlbum();

    int32_t GetShownAlbum() const { return m_nShownAlbum; }
    void SetShownAlbum(int32_t uid) { m_nShownAlbum = uid; }
    int32_t GetCurrentAlbum() const { return m_nCurrentAlbum; }

    // Uploads the current album (a local one) into the web album of the
    // same name and category on a worker thread, the progress laid over
    // the tab. Refused (false) while another upload or a synchronisation
    // runs, or without a current album.
    BOOL StartAlbumUpload();
    // Opens the full-screen show of the current album (a "Menu" request).
    void StartSlideShow();
    bool IsUploadRunning() const;
    // Asks the running upload to stop after its current photo and waits at
    // most timeoutMs for it, handling what the worker sends meanwhile. True
    // when no upload runs any more.
    bool StopAlbumUpload(DWORD timeoutMs);
    int32_t GetUploadedAlbum() const { return m_nUploadedAlbum; }
    int32_t GetUploadedCategory() const { return m_nUploadedCategory; }
    // Lays the upload's progress window (album or video) over the current
    // tab pane and shows it.
    void PlaceUploadProgressWindow();
    // While the tree fills the rows, state changes are not the user's.
    void BeginFilling() { m_bFilling = true; }
    void EndFilling() { m_bFilling = false; }

    void OnInitialUpdate() override;

protected:
    afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnIgnoredButton(UINT nFlags, CPoint point) {}
    afx_msg void OnDestroy();
    afx_msg LRESULT OnUploadFinished(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRequestStatus(WPARAM wParam, LPARAM lParam);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnAlbumCommand(UINT id)
    {
        RunAlbumCommand(id);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()

    static unsigned __stdcall UploadThreadProc(void* job);

    void SetActive(int row);
    // What a click on the row does: it becomes the current album and, when
    // its pictures are not shown yet, the shown one.
    void ClickRow(int row);

    int32_t m_nCurrentAlbum = 0;
    int32_t m_nCurrentCategory = 0;
    int32_t m_nShownAlbum = 0;
    bool m_bAskBeforeDelete = true;
    bool m_bFilling = false;
    CString m_strType;

    // The album upload. The worker shares the job with the list and never
    // touches the list itself, so a list that goes away while a photo is
    // still on its way leaves the worker nothing to write into.
    std::shared_ptr<CAlbumUploadJob> m_pUploadJob;
    HANDLE m_hUploadThread = nullptr;
    unsigned m_nUploadThreadId = 0;
    int32_t m_nAlbumToUpload = 0;
    int32_t m_nUploadedAlbum = 0;
    int32_t m_nUploadedCategory = 0;
    CTabView1* m_pTargetPane = nullptr;
    bool m_bClosing = false;
};

// The one progress window of an album upload (null when none runs).
extern CProgressDlg* g_pUploadProgress;
