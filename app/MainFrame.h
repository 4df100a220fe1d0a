// CMainFrame: the program's only top-level window.
//
// Its splitter holds the banner row and one content row at a time (the
// album tabs, the import screens, the editors, the login view) with the
// editing page bar beside them. It stays invisible until the application
// allows the first display, answers the single-instance probe and the
// hand-off of a second start, lives in the notification area (tray
// callback, minimise and close into the tray), owns the three global hot
// keys and the wallpaper timer, the web session, the album browser's host
// and the import's progress window.
#pragma once

#include <cstdint>
#include <memory>

#include "app/Wallpaper.h"
#include "framework/Afx.h"
#include "ui/AutoHideFrame.h"
#include "ui/AutoHidePageBar.h"
#include "ui/TabView1.h"

class CBrowserHost;
class CFullScreenBrowserDlg;
class CImportProgress;
class CImportManager;
class CPixImage;
class CShowImageFormView;
class CWebSession;
struct IXMLDOMElement;

class CMainFrame : public CAutoHideFrame {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    CWebSession* GetWebSession() const { return m_pWebSession; }

    // Registers the daily, screen-saver and wallpaper hot keys that the
    // Config table switches on, then starts the wallpaper timer.
    void RegisterHotKeys();
    // name "Daily", "SS" or "WP": registers Ctrl+Shift+key under that
    // name's global atom unless it is registered already; returns the
    // atom (non-zero) for an existing one, else the platform call's result.
    // Other names do nothing and return non-zero.
    BOOL RegisterHotKey(const char* name, const char* key);
    // Unregisters one hot key; "WP" also stops the wallpaper timer.
    void UnregisterHotKey(const char* name);
    void UnregisterAllHotKeys();
    // (Re)starts timer 100 every WP_PlayTime minutes while WP_UseVL is on.
    void StartWallpaperTimer();
    // Reads the hand-off of a second start: a drive from AutoPlay, or the
    // received pictures queued in the database.
    void HandleHandOver();
    // Shows the photo import screen in place of the current tab and hands
    // it the library's import manager.
    void ShowImportPhotoView();
    // The photo or video import screen; leaving one import screen for the
    // other empties the staging area.
    void ShowImportScreen(bool video);
    // The row of the import screen shown (or last shown).
    int ImportRow() const;
    // Whether the import thread works on the library's files now.
    bool IsImportRunning();
    // Around closing and opening the shared library anew (the data folder
    // moves): the import screen lets go of the import manager, which goes
    // with the old library, and then gets the new library's one; the tabs'
    // players let go of their clips.
    void OnLibraryClosing();
    void OnLibraryReopened();
    // Shows the import screen and, for a hand-off drive or folder, stages
    // its pictures (top level, ".jpg" and ".jpeg"). The answer element is
    // always null: the request is only a trigger.
    IXMLDOMElement* ImportDrivePictures(IXMLDOMElement* request);
    // Files the received pictures queued in DownloadImages, oldest first;
    // only the last may be shown full screen or become the wallpaper.
    void ProcessDownloadImages();
    // Files one received ".vlw" container into its album and, when asked,
    // makes it the wallpaper.
    void ReceivePicture(const CString& path, BOOL showFullScreen, BOOL setAsWallpaper);
    // Tells the person that the received picture at path was not filed:
    // the message of the language key, which names the file.
    void TellReceivedPictureFailure(const char* key, const CString& path);
    // The photo import screen's thumbnail list shows the staged pictures
    // again.
    void RefreshStagedPictures();
    // Leaves the import screen for the tab shown before it; after pictures
    // were filed (album above 0) the local photo tab opens on their album.
    void LeaveImportView(int32_t category, int32_t album);
    // Before the program ends: a recording is ended and its clip kept, as
    // Stop recording does; then, when the import screen's staging area holds
    // items that exist nowhere else, the screen's question whether to file
    // them, discard them or stay. True when the program may end now
    // (nothing to lose, discarding chosen, or all of them filed).
    bool MayDiscardStaged();
    // Whether the import screen's staging area holds such items now (or a
    // clip is being recorded into it).
    bool StagesOnlyCopies();
    // The preview and button strip of the import screen in that row work
    // with this manager (null while the library is being moved).
    void SetImportScreenManager(int row, CImportManager* manager);
    // Hides the progress windows that belong to the visible frame before it
    // goes to the tray.
    void HideForTray();
    // Whether the wallpaper rotation was on when its timer last started.
    bool IsWallpaperRotation() const { return m_bWallpaperRotation; }
    // The next wallpaper of the rotation: a random active photo of the
    // wallpaper albums, never the same one twice in a row.
    void NextWallpaper();
    // Asks for the photo of that album (type "W", "G", ...) as wallpaper;
    // the picture is made on the wallpaper thread. 1 when it is the wanted
    // one already or a thread started for it, 0 when the running thread
    // takes it over.
    int SetWallpaperPhoto(const char* type, int32_t album, int32_t photo);
    // The wallpaper thread's work for one picture file; false when the file
    // is missing or cannot be made into a wallpaper.
    static bool ApplyWantedWallpaper(const CString& path);
    // Makes the wallpaper from a picture already in memory, on the calling
    // thread (the received-picture logo when withLogo).
    static bool SetReceivedWallpaper(CPixImage* image, bool withLogo);
    CWallpaperWorker& GetWallpaperWorker() { return m_wallpaper; }
    // The import's progress window; null before the first staging run.
    CImportProgress* GetImportProgress() const { return m_pImportProgress.get(); }

    // Shows a content row in place of the current one; a web tab ("O",
    // "F") while logged out shows the login view and is remembered.
    void SelectTab(int row);
    // Shows the tab of the type letter opened on the album of the category,
    // through the defaults its tree reopens on.
    void ShowAlbumInTab(const char* type, int32_t category, int32_t album);
    // After a login: the web tab that showed the login view shows its
    // content.
    void ShowPendingWebTab();
    // After the service refused the session: the web tab shown now gives
    // way to the login view, filled with the saved login.
    void ShowLoginAfterSessionEnd();
    // The current tab pane's first-visit setup (album list, category tree).
    void InitTabPane();
    // Column widths of the current tab pane for the frame's width.
    void LayoutTabColumns();
    void SetTabTags();
    CTabView1& GetSplitter() { return m_wndSplitter; }
    // The tab pane shown now; null when the current row is no tab pane.
    CTabView1* GetCurrentTabPane() const;
    bool IsImportMode() const { return m_bImportMode; }
    // Lets the album browser's windows reach this frame.
    void InstallBrowserHost();
    // Move mode: the move-album bar over the album's pictures with tick
    // boxes, in place of the tab. Order mode: the picture order bar over
    // them in drag mode. False when the rows are missing or a mode is on.
    bool EnterMoveMode(const char* type, int32_t album);
    bool EnterOrderMode(const char* type, int32_t album);
    // Back to the tab shown before either mode; with refreshTree its tree
    // is filled again, else (leaving order mode after Finish) with
    // showAlbum the album list shows the album's pictures again.
    void LeaveMoveOrOrderMode(bool refreshTree, bool showAlbum = false);
    bool IsMoveMode() const { return m_bMoveMode; }
    bool IsOrderMode() const { return m_bOrderMode; }
    CAutoHidePageBar& GetPageBar() { return m_wndPageBar; }
    // Shows the photo editor's page bar (at the next layout) or hides it
    // at once.
    void ShowEditBar(BOOL bShow);
    // Re-places the progress window of a running upload or
    // synchronisation over the current tab pane, or hides it there.
    void PlaceSyncPanes();
    // Starts the screen saver now when a wallpaper album holds an active
    // photo; otherwise says there is none.
    void StartScreenSaver();
    // The options sheet, modal; what it applies takes effect at once.
    void ShowOptions();
    // Shows the video import screen in place of the current tab and hands
    // it the library's import manager.
    void ShowImportVideoView();
    // Shows the photo editor in place of the current row, with its page
    // bar, on the stored photo; false (after telling the user) when the
    // photo cannot be opened.
    bool OpenPhotoEditor(const char* kind, int32_t albumUID, int32_t photoUID);
    // Back from the photo editor to the row it was opened from; with
    // refresh the edited photo is shown anew, its thumbnail read from the
    // album folder's "TH" folder.
    void ClosePhotoEditor(bool refresh, const CString& albumFolder = CString());
    // The video editor on a stored video file, in place of the tab pane,
    // and back.
    bool OpenVideoEditor(const char* videoPath);
    void CloseVideoEditor(bool refresh);
    // Back from an editor's row to the row it replaced; the photo view of
    // that row's tab, or null.
    CShowImageFormView* LeaveEditorRow(int editorRow);
    // Another row is asked for while an editor shows: the editor is left
    // as its own Exit leaves it (an unsaved change asked about, the edit
    // bar hidden, the photo drawn anew, playing and recording stopped).
    // False when it still shows (a save the person asked for failed).
    bool LeaveShownEditor();
    // A click on a hot area of the banner (CTopTabBar::HotArea) whose
    // bottom-left corner is at screenPoint.
    void OnBannerHotArea(int area, CPoint screenPoint);

    // The running upload or synchronisation: kind 1 album upload, 2 and 3
    // synchronisation of the "O" and "F" tabs, 4 video upload; set by the
    // album views.
    enum { kSynchAlbumUpload = 1, kSynchWebAlbums = 2, kSynchFriendsAlbums = 3, kSynchVideoUpload = 4 };
    bool m_bSynchRunning = false;
    CWnd* m_pSynchPane = nullptr;
    int m_nSynchKind = 0;
    bool m_bPhotoImportShown = false;
    bool m_bVideoImportShown = false;
    int GetCurrentRow() const { return m_nCurrentRow; }
    int GetPendingTab() const { return m_nPendingTab; }

    const CString& GetHandOffDrive() const { return m_strHandOffDrive; }
    UINT_PTR GetTimerId() const { return m_nTimer; }

    // --- the requests of the program's pages and the full-screen show ------
    // The page callback's way in: the dispatcher's answer (referenced for
    // the caller) or null; a failure is shown to the user and answers null.
    IXMLDOMElement* OnPageCallback(IXMLDOMElement* request);
    // Answers by the request's tag: BasePath, Popup, Slide, Loaded,
    // Language; a request the program refuses gets "Result" with Status "F"
    // and Error. Throws _com_error.
    IXMLDOMElement* DispatchPageRequest(IXMLDOMElement* request);
    void OnPopupAction(IXMLDOMElement* request);
    // Runs the full-screen show modally for kind "Popup", "Photo", "Menu"
    // or "Album"; returns when it has closed.
    void ShowPageDialog(const char* kind, IXMLDOMElement* request);
    IXMLDOMElement* OnSlideRequest(IXMLDOMElement* request);
    int AppendAlbumPhotos(IXMLDOMElement* answer, const char* type, int32_t album, int32_t detail);
    void FillPhotoInfo(IXMLDOMElement* element, const char* type, int32_t photo);
    // A view's show: kind "Album" starts at the album's cover, "Photo" at
    // the photo.
    void ShowAlbumShow(const char* kind, const char* type, int32_t album, int32_t photo);
    // A view's show of a request it made itself (the photo view's "Menu");
    // refused with a message while a show is open.
    void ShowViewRequest(const char* kind, IXMLDOMElement* request);
    CFullScreenBrowserDlg* GetPageDialog() const { return m_pPageDialog; }

    static constexpr UINT WM_TRAYNOTIFY = WM_USER + 100;
    // Posted by the web session when the service refused it (from any
    // thread).
    static constexpr UINT WM_SESSIONENDED = WM_USER + 101;
    static constexpr UINT_PTR kWallpaperTimer = 100;

protected:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    // The current tab pane's category tree: its custom-draw colours.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnHotKey(UINT nHotKeyId, UINT nKey1, UINT nKey2);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSingleRunning(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowPhoto(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSessionEnded(WPARAM wParam, LPARAM lParam);
    afx_msg void OnHelpOnline();
    afx_msg void OnHelpUpdate();
    afx_msg void OnHelpAbout();
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);

    DECLARE_MESSAGE_MAP()

private:
    void CreateWebSession();
    // PlaceSyncPanes; with hideOtherTabs false a window whose tab is not
    // shown is left as it is (a move or size of the frame).
    void PlaceProgressWindows(bool hideOtherTabs);
    // Hides the frame into the notification area.
    void HideToTray();

    CTabView1 m_wndSplitter;
    CAutoHidePageBar m_wndPageBar;
    int m_nCurrentRow = 0;
    bool m_bLayoutEnabled = false;
    int m_nPendingTab = -1;
    bool m_bImportMode = false;
    int m_nRowBeforeImport = -1;
    int m_nTopRowHeight = 65;
    int m_nTopRowMinHeight = 0;
    CWebSession* m_pWebSession = nullptr;
    ATOM m_atomDaily = 0;
    ATOM m_atomWallpaper = 0;
    ATOM m_atomScreenSaver = 0;
    bool m_bWallpaperRotation = false;
    UINT_PTR m_nTimer = 0;
    CString m_strHandOffDrive;
    int32_t m_nLastWallpaperIndex = -1;
    CWallpaperWorker m_wallpaper;
    int m_nRowBeforeEditor = -1;
    bool m_bMoveMode = false;
    bool m_bOrderMode = false;
    int m_nRowBeforeMode = -1;
    CString m_strModeType;
    int32_t m_nModeAlbum = 0;
    // Shows the album's photos in the main list view (row 11).
    void FillMainList(const char* type, int32_t album, bool dragMode);
    class CEditorSite;
    CEditorSite* m_pEditorSite = nullptr;
    class CVideoSite;
    CVideoSite* m_pVideoSite = nullptr;
    void FreeVideoEditorSite();
    void FreeEditorSite();
    CFullScreenBrowserDlg* m_pPageDialog = nullptr;
    std::unique_ptr<CBrowserHost> m_pBrowserHost;
    // The import's progress window, made on the first staging run.
    std::unique_ptr<CImportProgress> m_pImportProgress;
    CImportProgress& ImportProgressWindow();
};

// The page callback's handler: the main window's OnPageCallback.
IXMLDOMElement* AnswerPageRequest(IXMLDOMElement* request);
