// CAdvanceEidtVideoFormView: the video editor, the form view in which one
// stored video is edited on editing timelines: played and positioned in a
// preview, cut to a start and end, given a sound track (a file or a voice
// note), a second clip joined by a transition, a clip or picture shown
// picture-in-picture and one effect; Save renders the timeline into a new
// file (an MPEG clip is written as MPEG again) that replaces the stored
// video once it is whole.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "edit/PreviewScreen.h"
#include "edit/PropertySetter.h"
#include "edit/TimelineRenderEngine.h"
#include "edit/TimelineObjects.h"
#include "framework/Afx.h"
#include "import/SoundRecorder.h"
#include "ui/DialogFont.h"
#include "ui/ImageButton.h"
#include "ui/LabelCtrl.h"

// What the video editor needs of the program around it: going back to the
// album browser.
class CVideoEditorSite {
public:
    virtual ~CVideoEditorSite() = default;
    // Shows the album browser again; with refresh, the edited video's list
    // item is drawn anew.
    virtual void LeaveVideoEditor(bool refresh) = 0;
};

// One entry of the effect or transition list: the name shown and the class.
struct CVideoEffectEntry {
    CString name;
    GUID clsid;
};

class CAdvanceEidtVideoFormView : public CFormView {
    DECLARE_DYNCREATE(CAdvanceEidtVideoFormView)
public:
    enum { kSlots = 20, kPositionTimer = 101 };
    static constexpr double kStillSeconds = 6.0;
    static constexpr double kTransitionSeconds = 3.0;

    CAdvanceEidtVideoFormView();
    ~CAdvanceEidtVideoFormView() override;

    // Starts editing the stored video at path (its file name without the
    // extension is the video's UID; its thumbnail is TH\<file name> beside it).
    void OpenVideo(const CString& path);

    // Leaves the editor as its Exit button does: a voice note being
    // recorded is stopped and its file closed, the preview stops, and the
    // album browser shows again.
    void Exit();

    static void SetSite(CVideoEditorSite* site);
    static CVideoEditorSite* GetSite();
    // The file dialogs' answers for tests: when set, a file dialog returns
    // this path (empty: cancelled) instead of asking.
    static void SetFileDialogAnswer(const char* path);
    static void ClearFileDialogAnswer();
    // Where Save finds the ffmpeg.exe that writes an edited MPEG clip as
    // MPEG: beside the program, or in `folder` (for tests; null: beside the
    // program again).
    static void SetConverterFolder(const char* folder);

    // Read-outs for the program and its tests.
    const CString& GetVideoPath() const { return m_strVideoPath; }
    bool IsEdited() const { return m_bEdited != 0; }
    double GetCutStart() const { return m_dCutStart; }
    double GetCutEnd() const { return m_dCutEnd; }
    double GetClipStart() const { return m_dTimelineStart; }
    double GetClipStop() const { return m_dTimelineStop; }
    double GetEffectStart() const { return m_dEffectStart; }
    double GetEffectStop() const { return m_dEffectStop; }
    int GetCurrentSlot() const { return m_nCurrentSlot; }
    bool HasSecondVideo() const { return m_pVideoSources[2] != nullptr; }
    bool HasEffect(int slot) const { return slot > 0 && slot < kSlots && m_pEffects[slot]; }
    bool HasOverlaySound(int slot) const { return slot > 0 && slot < kSlots && m_pOverlaySounds[slot]; }
    bool HasOverlayPicture(int slot) const { return slot > 0 && slot < kSlots && m_pOverlayPictures[slot]; }
    bool GetOverlaySoundTimes(int slot, double& start, double& stop);
    bool GetOverlayPictureTimes(int slot, double& start, double& stop);
    bool GetVideoTimes(int slot, double& start, double& stop);
    bool HasTransition();
    CTimeline& GetTimeline() { return m_timeline; }
    CTimelineRenderEngine& GetRenderEngine() { return m_renderEngine; }
    const std::vector<CVideoEffectEntry>& GetEffectList() const { return m_effectList; }
    const std::vector<CVideoEffectEntry>& GetTransitionList() const { return m_transitionList; }
    // The current playing position on the timeline in seconds: the place in
    // the preview plus where the previewed range starts (0 without a graph).
    double GetPosition();
    // Stores the mark of a mark command at the position without asking (the
    // commands ask "IDS_FRAME_CONFIRM" first).
    void SetMark(UINT command, double seconds);
    // Renders the timeline's cut range into path (the output kind by the
    // extension); true when the file was written whole.
    bool RenderToFile(const CString& path);

    void OnInitialUpdate() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnSave();
    afx_msg void OnExit();
    afx_msg void OnPlay();
    afx_msg void OnPause();
    afx_msg void OnStop();
    afx_msg void OnPreview();
    afx_msg void OnFirstVideo();
    afx_msg void OnSecondVideo();
    afx_msg void OnAddSecondVideo();
    afx_msg void OnJoinSecondVideo();
    afx_msg void OnBrowseSound();
    afx_msg void OnBrowsePicture();
    afx_msg void OnRecord();
    afx_msg void OnStopRecord();
    afx_msg void OnMarkSound();
    afx_msg void OnMarkPicture();
    afx_msg void OnMarkCutStart();
    afx_msg void OnMarkCutEnd();
    afx_msg void OnInsertSound();
    afx_msg void OnInsertPicture();
    afx_msg void OnApplyEffect();
    afx_msg void OnEffectChosen();
    afx_msg void OnTransitionChosen();
    DECLARE_MESSAGE_MAP()

private:
    // Building and reading the timeline (AdvanceEidtVideoTimeline.cpp).
    void Reset();
    void ReleaseTimeline();
    bool AddVideoClip(int slot, CTimelineTrack& track, const CString& givenPath, double start);
    void ChooseClip(int slot);
    void ReadClipTimes();
    void PreparePreview(bool wholeTimeline);
    void Seek(double seconds);
    // While nothing plays: the screen itself shows the frame at `position`
    // seconds of the preview graph's media time, and the renderer's window
    // stays hidden until the preview plays again. False where the engine
    // cannot compose the frame (the renderer's window then stays).
    bool ShowStill(double position);
    void ShowRendererWindow(bool visible);
    void StartPositionTimer();
    void StopPositionTimer();
    void PlaceOverlaySound(int slot);
    void PlaceOverlayPicture(int slot);
    void MoveClip(int slot, double by);
    void SetEffectProperties(CTimelineEffect& effect, const GUID& clsid);
    double MediaLength(const CString& path);
    // The file's length in seconds and its stream count.
    double MeasureMedia(const CString& path, long& streams);
    void OverlaySpan(int slot, CTimelineSrc* slotOneOverlay, double& start, double& stop);
    void RefreshLists();
    // Takes the node out of the timeline with its children and deletes it.
    template <class T>
    void DeleteNode(T*& node)
    {
        if (node) {
            node->RemoveAll();
            delete node;
        }
        node = nullptr;
    }

    // Marks, saving and leaving (AdvanceEidtVideoSave.cpp).
    void MarkPosition(UINT command);
    bool SaveVideo();
    // Writes the AVI `render` as the MPEG clip `output` and checks that it
    // reads back; false (nothing left at `output`) when it does not.
    bool EncodeMpeg(const CString& render, const CString& output);
    // Whether the timeline holds any sound: a clip's own or one laid over it.
    bool HasSound() const;
    void LeaveEditor(bool refresh);
    void StopAndReleaseGraph();
    void ShowLangMessage(const char* key);
    // Tells that `path` cannot be read (no decoder of the system reads it).
    void ShowUnreadable(const CString& path);
    CString AskFile(bool save, const char* filter, const char* defaultExt);

    void SetUpControls();
    void LayoutControls();
    void EnableControl(UINT id, bool enable);
    bool IsStillPicture(const CString& path) const;
    double VideoDuration();

    CDialogFont m_dialogFont;
    CComboBox m_comboEffects;
    CComboBox m_comboTransitions;
    CSliderCtrl m_slider;
    CPreviewScreen m_screen;
    CLabelCtrl m_labels[19];
    CString m_strVideoPath;
    CString m_strSoundPath;
    CString m_strClipPath;
    CString m_strPicturePath;
    CString m_strSecondPath;
    int m_nMaskNum = 0;
    std::vector<CVideoEffectEntry> m_effectList;
    std::vector<CVideoEffectEntry> m_transitionList;
    int m_nOpacity = 0, m_nXRay = 0, m_nGrayscale = 0, m_nInvert = 0, m_nMirror = 0, m_nRotation = 0;

    CTimeline m_timeline;
    CTimelineGroup* m_pVideoGroup = nullptr;
    CTimelineGroup* m_pAudioGroup = nullptr;
    CTimelineTrack* m_pVideoTracks[3] = {};
    CTimelineTrack* m_pAudioTracks[3] = {};
    CTimelineRenderEngine m_renderEngine;
    // Per slot (1 the first video, 2 the second): the nodes, null when empty.
    CTimelineSrc* m_pVideoSources[kSlots] = {};
    CTimelineSrc* m_pAudioSources[kSlots] = {};
    CTimelineEffect* m_pEffects[kSlots] = {};
    CTimelineSrc* m_pOverlaySounds[kSlots] = {};
    CTimelineSrc* m_pOverlayPictures[kSlots] = {};
    CTimelineEffect* m_pCompositor = nullptr;
    std::list<CTimelineObj*> m_otherSources;
    CTimelineTrack* m_pCurrentTrack = nullptr;
    CTimelineSrc* m_pCurrentSource = nullptr;
    CTimelineSrc* m_pCurrentAudio = nullptr;
    CTimelineEffect* m_pCurrentEffect = nullptr;
    int m_nCurrentSlot = 0;
    bool m_bJoining = false;

    IMediaSeeking* m_pSeeking = nullptr;
    UINT_PTR m_nTimer = 0;
    double m_dMediaStart = 0, m_dMediaStop = 0, m_dTimelineStart = 0, m_dTimelineStop = 0;
    double m_dEffectStart = 0, m_dEffectStop = 0;
    // Where the previewed range starts on the timeline: the preview's
    // positions count from there.
    double m_dPreviewStart = 0.0;
    // Whether the preview shows the whole timeline or the chosen clip: a
    // save that fails builds it again as it was.
    bool m_bPreviewWhole = true;
    double m_dCutStart = -1.0, m_dSoundMark = -1.0, m_dPictureMark = -1.0, m_dCutEnd = -1.0;
    double m_dCutStartShown = 0.0, m_dCutEndShown = 0.0;

    CSoundRecorder m_recorder;
    CImageButton m_buttons[21];
    CStatic m_frame;
    HBRUSH m_hBackground = nullptr;
    uint8_t m_bEdited = 0;
    uint8_t m_bPreviewOpen = 0;
    bool m_bControlsBound = false;
};
