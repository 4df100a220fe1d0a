// CShowImageFormView: the photo and video view of an album tab, the right
// half of the tab's lower splitter. It shows the item the tab's thumbnail
// list has selected (a photo fitted into the preview, a video's
// properties), a panel of caption and value labels, and carries the item's
// commands: turn, delete, set as wallpaper, the editors, previous and next.
// The view keeps no list of its own: the selected item is always read from
// the thumbnail list beside it.
#pragma once

#include <cstdint>

#include "framework/Afx.h"
#include "ui/DialogFont.h"
#include "ui/ImageButton.h"
#include "ui/LabelCtrl.h"
#include "ui/Ocx1.h"
#include "ui/PictureBox.h"

class CListViewEx;
class CPhotoWebRequest;
class CProgressDlg;
class CTabView1;

class CShowImageFormView : public CFormView {
    DECLARE_DYNCREATE(CShowImageFormView)
public:
    CShowImageFormView();
    ~CShowImageFormView() override;

    enum { kPropertyRows = 10, kPlayerId = 1194 };

    // Shows the photo <data folder>\<tab letter>\<album>\<fileName> in the
    // preview and its properties in the panel.
    void RefreshThumbnail(const CString& fileName, int uid);
    // Fill the property panel; clearScale also empties the Scaling value.
    void ShowPhotoInfo(int uid, BOOL clearScale);
    void ShowVideoInfo(int uid);
    // Plays the video at `path` in the view's player and shows its
    // properties; a missing file is said and nothing plays.
    void PlayVideo(const CString& path, int uid);
    // Lets go of the playing clip, so its file can be changed.
    void ClosePlayer();
    // On the video tab, plays the selected clip as a click on it does when
    // the player holds no clip (it was let go with the tab, for an import
    // screen or for a change of its file); nothing while the thumbnail list
    // is being filled, whose end shows its clip. ShowSelectedClipSoon does
    // it once the messages in hand are handled: a tab shown again may still
    // be given another album.
    void ShowSelectedClip();
    void ShowSelectedClipSoon();
    // Shows no item any more: the preview emptied and hidden, the values
    // emptied, and the player closed (its clip let go), and also hidden
    // with kHidden.
    enum class Player { kClosed, kHidden };
    void ClearShownItem(Player player);
    // On a photo tab, shows the selected photo again in the preview and the
    // panel (an import screen emptied the preview when it was entered), or
    // empties the panel when none is selected.
    void ShowSelectedPhotoAgain();
    COcx1& GetPlayer() { return m_player; }
    // Fitting the panel to the tab's kind (photo tabs, video tab).
    void RecalcLayout();
    void HidePropertyLabels();
    void ShowPropertyLabels();
    void SetVideoPropertyCaptions();
    void UpdateToolButtons();
    // Empties the ten values; the Scaling value only with scaleToo.
    void ClearPropertyTexts(BOOL scaleToo);
    // Greys the photo context menu's items for the tab and the selection.
    void EnableMenuItems(CMenu* menu);
    // Greys the video context menu's items for the selection and the login.
    void EnableVideoMenuItems(CMenu* menu);
    // Steps to the previous or next item of the thumbnail list (wrapping
    // round); with an explicit index, selects that item (0 past the end).
    void ShowPreviousItem();
    void ShowNextItem(int index);
    // Shows the selected item again after it changed elsewhere (the
    // editors, the properties): the preview, the panel and its thumbnail
    // cell, picture and name as the library holds them now.
    void RefreshSelectedItem();
    // The same for the selected photo, its thumbnail read from the "TH"
    // folder of albumFolder.
    void RefreshSelectedPhoto(const CString& albumFolder);

    // The commands, also callable from the thumbnail list and the program.
    void OnRotateCommand(const char* code);
    void OnDeleteItem();
    void OnSetDesktop();
    void OnFullEdit();
    void OnEditProperties();
    void OnPhotoAction();

    // Turns the stored photo and renews its size columns, thumbnail,
    // preview and thumbnail cell; false (after a message) when the photo
    // could not be turned, which leaves it as it was.
    bool RotatePhoto(const CString& type, int album, int uid, const char* code, int listIndex);
    void DeleteSelectedPhoto(int uid, int album, const CString& type);
    // Asks before a delete unless the user said not to ask again; true to
    // go on.
    bool ConfirmDelete(const CString& question);
    // Copies the photo into the wallpaper album of its album's name (made
    // when missing) and shows that album; true when the copy is there.
    bool AddPhotoToWallpaperSet(const CString& type, int uid, int album);
    void DeleteSelectedVideo(int uid, int album, const CString& type);

    // --- the album web service (ShowImageFormViewWeb.cpp) -------------------
    // Copies the local photo into the web album of its album's name (made
    // on the service and here when missing) and sends it; TRUE when the
    // copy is there, also when it was there already.
    BOOL AddPhotoToWebAlbum(int uid, int album);
    // The web copy's row (with its keywords and persons) in the web album,
    // which it becomes the cover of; the new UID.
    int32_t CopyPhotoToWebAlbum(int source, int webAlbum, int serviceId, const CString& updateStamp);
    // Makes the Flash video and its frame picture of the video file; TRUE
    // when the Flash video exists afterwards.
    BOOL ConvertVideoForUpload(const CString& source, const CString& flv, const CString& jpg);
    // Sends the converted video; TRUE when the service took it.
    BOOL UploadVideo(int video, int album, const CString& jpg, const CString& flv);
    // Whether the service takes a video of the Flash file's size; FALSE
    // after telling the user why not.
    BOOL CheckVideoUpload(int video, const CString& flv, CPhotoWebRequest* request);
    // Greys the on-line options pop-up's items for the photo's type.
    void EnableOnlineMenuItems(CMenu* menu);
    // How long each converter may run before it is stopped.
    DWORD m_nConverterTimeoutMs = 15 * 60 * 1000;

    // Read-outs for the program and its tests.
    CPictureBox& GetPictureBox() { return m_pictureBox; }
    CString GetPropertyText(int row) const;
    int GetZoom() const { return m_nZoom; }
    bool IsAskingBeforeDelete() const { return m_bAskBeforeDelete != FALSE; }
    // The tab's letter ("L", "W", ...); empty outside a tab pane.
    CString GetTabType() const;
    // The thumbnail list beside the view, or null.
    CListViewEx* GetThumbnailList() const;

    void OnInitialUpdate() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRotateLeft() { OnRotateCommand("LR"); }
    afx_msg void OnRotateRight() { OnRotateCommand("RR"); }
    afx_msg void OnMirror() { OnRotateCommand("HR"); }
    afx_msg void OnFlip() { OnRotateCommand("VR"); }
    afx_msg void OnDeleteCommand() { OnDeleteItem(); }
    afx_msg void OnEditCommand() { OnEditProperties(); }
    afx_msg void OnFullEditCommand() { OnFullEdit(); }
    afx_msg void OnSetDesktopCommand() { OnSetDesktop(); }
    afx_msg void OnPhotoActionCommand() { OnPhotoAction(); }
    // The photo menu's Full-screen: a "Menu" request for the selected
    // photo (its album, category, branch and the album's next photo) to the
    // main window's router, which shows the album full screen from it.
    afx_msg void OnFullScreen();
    afx_msg void OnAddWallpaperScreenSaver();
    afx_msg void OnPrevious() { ShowPreviousItem(); }
    afx_msg void OnNext() { ShowNextItem(-1); }
    afx_msg void OnAddWebAlbum();
    afx_msg void OnAddWebVideo();
    afx_msg void OnOrderPrint();
    afx_msg void OnOrderGift();
    afx_msg void OnSendECard();
    afx_msg void OnBrowseOnline();
    afx_msg void OnVideoBrowseOnline();
    afx_msg void OnCompressVideo();
    afx_msg void OnOnlineOptions();
    afx_msg LRESULT OnRequestStatus(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPlayerClipWanted() { ShowSelectedClip(); }
    afx_msg LRESULT OnShowSelectedClip(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The selected item of the thumbnail list: its index, file name, UID
    // and album; false with no selection.
    bool GetSelectedItem(int* index, CString* fileName, int* uid, int* album) const;
    // <data folder>\<type>\<album>\<fileName>.
    static CString StorePath(const CString& type, int album, const CString& fileName);
    void ShowPreviewImage(CPixImage* image);
    void UpdateZoom();
    void SetValue(int row, const CString& text);
    void ShowItem(int index);
    void ClearPreview();
    // After a delete: the neighbour is shown, or the view emptied.
    void AfterItemDeleted(int index, int neighbour, int album, const CString& type);
    void PlaceToolButtons(const CRect& strip);
    // The shown tool buttons side by side, 2 pixels apart.
    int ToolButtonsWidth();
    // Opens the service page (WebUrl) of the selected photo.
    void OpenPhotoPage(int page);
    // The photo's type for the service: the tab's letter, on the wallpaper
    // tab the type of the photo it was copied from.
    CString ServiceTypeOf(int uid) const;
    // Runs one converter hidden and waits for it; FALSE when it could not
    // be started or did not end in time (then it is stopped and reported).
    BOOL RunConverter(const CString& commandLine);
    bool m_bLayoutReady = false;
    // Set when a converter's failure was reported already.
    bool m_bConverterReported = false;

    CDialogFont m_dialogFont;
    CImageButton m_toolButtons[8];  // 1008-1015
    CImageButton m_btnSetWallpaper, m_btnAddWallpaper, m_btnOnline, m_btnPrevious, m_btnNext;
    CLabelCtrl m_captions[kPropertyRows];
    CLabelCtrl m_values[kPropertyRows];
    CPictureBox m_pictureBox;
    COcx1 m_player;  // 1194
    CStatic m_toolFrame;
    CStatic m_previewFrame;
    CString m_strAlbum;
    BOOL m_bAskBeforeDelete = TRUE;
    int m_nZoom = 0;
    bool m_bControlsBound = false;
};
