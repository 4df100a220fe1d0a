// CImportVideoShowVideoFormView: the right pane of the video import screen.
// The screen's thumbnail list beside it shows the staged clips by their
// first frames; this pane plays the one chosen in the media player and
// carries three buttons under it: delete the chosen clip from the staging
// area, start and stop recording from the camera.
#pragma once

#include <ctime>
#include <functional>

#include "import/Ocx1.h"
#include "ui/ImageButton.h"
#include "ui/PaneView.h"

class CImportManager;
class CImportPhotoTopFormView;

class CImportVideoShowVideoFormView : public CPaneView {
    DECLARE_DYNCREATE(CImportVideoShowVideoFormView)
public:
    enum {
        kDeleteId = 1193,
        kPlayerId = 1194,
        kFrameId = 1197,
        kStartRecordId = 1198,
        kStopRecordId = 1096,
    };

    // The import screen's button strip, which shows the camera; without
    // one given, the strip of the tab pane around the view.
    void SetCameraStrip(CImportPhotoTopFormView* strip) { m_pStrip = strip; }
    // The staging folder the clip names refer to comes from the manager.
    void SetImportManager(CImportManager* manager) { m_pManager = manager; }
    // The screen's thumbnail list of the staged clips (an item's data is
    // its key, the staged clip name), and how it is filled again from the
    // staging folder.
    void SetClipList(CListCtrl* list, std::function<void()> refill);

    // Plays <staging folder>\<clipName>, unless the camera picture is shown.
    void PlayFile(const CString& clipName);
    // Selects a clip of the list: index -1 the one after the selected (the
    // first after the last; nothing with fewer than two or no selection),
    // else that index, or the first when it is past the end.
    void SelectClip(int index);
    // Deletes the selected clip and its thumbnail from the staging area
    // and the staged list, and selects the clip that takes its place.
    void DeleteSelectedClip();
    // Start recording into a new clip of the staging folder: without a
    // camera picture shown the user is asked to choose a camera (or told
    // there is none); a graph that cannot be made has said why and nothing
    // is recording.
    void StartRecording();
    // Stop recording: the clip gets its first frame as thumbnail, is added
    // to the staged clips and listed, and the camera picture comes back.
    void StopRecording();
    bool IsRecording() const { return m_bRecording; }
    // The clip being (or last) recorded, a name in the staging folder.
    const CString& GetClipName() const { return m_strClip; }

    // The name a clip recorded at `when` gets: month, day, hour, minute and
    // second, two digits each, then ".avi".
    static CString MakeClipName(const tm& when);
    // That name made free in folder: MMDDhhmmss_1.avi, ... when a clip of
    // the same second is there already.
    static CString MakeFreeClipName(const CString& folder, const tm& when);

    COcx1& GetPlayer() { return m_player; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnDelete() { DeleteSelectedClip(); }
    afx_msg void OnStartRecord() { StartRecording(); }
    afx_msg void OnStopRecord() { StopRecording(); }
    DECLARE_MESSAGE_MAP()

private:
    // The selected item and its clip name; -1 when none.
    int SelectedClip(CString* name) const;
    // The import screen's button strip, which shows the camera.
    CImportPhotoTopFormView* TopView() const;
    void LayoutControls(int cx, int cy);
    // The clip is complete: thumbnail, staged entry, list, buttons.
    void KeepClip();

    CImportManager* m_pManager = nullptr;
    CImportPhotoTopFormView* m_pStrip = nullptr;
    CListCtrl* m_pList = nullptr;
    std::function<void()> m_refill;
    COcx1 m_player;
    HWND m_hFrame = nullptr;
    CImageButton m_buttons[3];
    HBRUSH m_hBrush = nullptr;
    bool m_bRecording = false;
    CString m_strClip;
};
