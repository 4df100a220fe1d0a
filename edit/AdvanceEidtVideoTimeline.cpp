// The video editor's timeline: making it anew for each video, the clips of
// the two slots, the transition between them, the overlay sound and
// picture-in-picture, the effect, and the preview graph.
#include "edit/AdvanceEidtVideoFormView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/LangText.h"
#include "edit/VideoEffectLists.h"
#include "resources/resource.h"

namespace {

// The compositor transform that lays one picture over another.
const GUID kCompositorClsid = {0xBB44391D, 0x6ABD, 0x422F, {0x9E, 0x2E, 0x38, 0x5C, 0x9D, 0xFF, 0x51, 0xFC}};
// The frames a second a timeline renders at when its group does not say.
const double kDefaultOutputFps = 15.0;
// The SMPTE wipe, the one transition that takes a mask number.
const GUID kSmpteWipeClsid = {0xDE75D012, 0x7A65, 0x11D2, {0x8C, 0xEA, 0x00, 0xA0, 0xC9, 0x44, 0x1E, 0x20}};

// Gives GUID_NULL when the name is not registered on this machine. The callers test for that
// before they compare, since two null ids would otherwise count as a match.
GUID ClsidOfProgId(const wchar_t* progId)
{
    CLSID clsid = GUID_NULL;
    if (FAILED(::CLSIDFromProgID(progId, &clsid)))
        return GUID_NULL;
    return clsid;
}

// Gives the source the file when it names another one.
void SetMediaNameIfOther(CTimelineSrc& source, const CString& path)
{
    // The comparison ignores case, as Windows file names do. A source that already plays this file
    // is left alone, and one whose name cannot be read is given the path.
    CString name;
    if (!source.GetMediaName(name) || name.CompareNoCase(path) != 0)
        source.SetMediaName(path);
}

}  // namespace

// Starts an editing session on one video. Reset comes first because it makes the track the clip is
// laid on; when it could not make the timeline there is no track and no clip is added. The clip
// starts at 0.0 in slot 1. ChooseClip runs even if the clip was refused, and then shows an empty
// range.
void CAdvanceEidtVideoFormView::OpenVideo(const CString& path)
{
    Reset();
    m_strVideoPath = path;
    if (m_pVideoTracks[0])
        AddVideoClip(1, *m_pVideoTracks[0], path, 0.0);
    ChooseClip(1);
}

// Takes down the preview and everything placed on the timeline; both Reset and OnDestroy come
// through here. The graph goes first, since it was built from the nodes deleted after it. Then the
// nodes go from the inside out: clips, effects and overlays, then tracks, then groups, and the
// timeline itself last.
void CAdvanceEidtVideoFormView::ReleaseTimeline()
{
    StopPositionTimer();
    if (m_pSeeking)
        m_pSeeking->Release();
    m_pSeeking = nullptr;
    m_renderEngine.Stop();
    m_renderEngine.ScrapIt();
    m_renderEngine.Release();
    for (int slot = 0; slot < kSlots; ++slot) {
        DeleteNode(m_pVideoSources[slot]);
        DeleteNode(m_pAudioSources[slot]);
        DeleteNode(m_pEffects[slot]);
        DeleteNode(m_pOverlaySounds[slot]);
        DeleteNode(m_pOverlayPictures[slot]);
    }
    DeleteNode(m_pCompositor);
    // This list owns the transitions made by OnJoinSecondVideo, which no slot table holds.
    for (CTimelineObj*& node : m_otherSources)
        DeleteNode(node);
    m_otherSources.clear();
    for (int i = 0; i < 3; ++i) {
        DeleteNode(m_pVideoTracks[i]);
        DeleteNode(m_pAudioTracks[i]);
    }
    DeleteNode(m_pVideoGroup);
    DeleteNode(m_pAudioGroup);
    // These four point at objects owned by the tables emptied above. They are cleared without a
    // delete, as a second one would free the same object twice.
    m_pCurrentTrack = nullptr;
    m_pCurrentSource = nullptr;
    m_pCurrentAudio = nullptr;
    m_pCurrentEffect = nullptr;
    // Slots count from 1, so 0 means that no clip is chosen; OnApplyEffect refuses to work in that
    // state.
    m_nCurrentSlot = 0;
    m_bJoining = false;
    // Each video is edited on a timeline of its own: groups of an earlier
    // video never end up in the next one's render.
    m_timeline.Release();
    m_bPreviewOpen = 0;
    if (m_screen.GetSafeHwnd())
        m_screen.ClearFrame();
}

// Brings the editor back to an empty state and builds a fresh timeline: a video group and an audio
// group with three tracks each. If the timeline cannot be created it returns before any group or
// track is made, which is why the other methods test the track pointers before they use them.
void CAdvanceEidtVideoFormView::Reset()
{
    // A note still recording (the editor left some other way) ends with
    // its file closed: each opened video can record one of its own.
    m_recorder.Stop();
    ReleaseTimeline();
    m_strSoundPath.Empty();
    m_strPicturePath.Empty();
    m_strSecondPath.Empty();
    m_strClipPath.Empty();
    m_bEdited = 0;
    if (GetSafeHwnd()) {
        EnableControl(IDC_EDITVIDEO_TRANSITIONS, false);
        EnableControl(IDC_EDITVIDEO_MASKNUM, false);
        EnableControl(IDC_EDITVIDEO_JOIN, true);
        // Counts through the control ids, so the ids from OPACITY to ROTATION must stay
        // consecutive in the resource header, with no other control's id among them. ChooseClip
        // and OnEffectChosen rely on the same run.
        for (UINT id = IDC_EDITVIDEO_OPACITY; id <= IDC_EDITVIDEO_ROTATION; ++id)
            EnableControl(id, false);
        EnableControl(IDC_EDITVIDEO_STOPRECORD, false);
        EnableControl(IDC_EDITVIDEO_RECORD, true);
    }
    // -1.0 stands for a mark not set. Saving reads a negative cut mark as the video's own start or
    // end, and the insert commands compare with exactly -1.0 to tell a missing mark from another
    // negative one. The shown values start at 0.0 instead.
    m_dCutStart = m_dSoundMark = m_dPictureMark = m_dCutEnd = -1.0;
    m_dCutStartShown = m_dCutEndShown = 0.0;
    m_nOpacity = m_nXRay = m_nGrayscale = m_nInvert = m_nMirror = m_nRotation = 0;
    if (GetSafeHwnd())
        UpdateData(FALSE);
    RefreshLists();

    if (!m_timeline.Create())
        return;
    // The engine is tied to this timeline here, after ReleaseTimeline let go of the one before.
    if (m_renderEngine.Create(m_timeline))
        m_renderEngine.SetTimelineObject(m_timeline);
    m_pVideoGroup = new CTimelineGroup;
    m_pAudioGroup = new CTimelineGroup;
    if (m_pVideoGroup->CreateNew(m_timeline)) {
        m_timeline.AddGroup(*m_pVideoGroup);
        m_pVideoGroup->SetMediaType(true);
    }
    if (m_pAudioGroup->CreateNew(m_timeline)) {
        m_timeline.AddGroup(*m_pAudioGroup);
        m_pAudioGroup->SetMediaType(false);
    }
    // Track 0 takes the first clip, track 1 the second clip and the transition, and track 2 the
    // overlay pictures. On the audio side track 0 takes the clips' own sound and track 1 the
    // overlay sound. Inserting at -1 appends, so the index is also the order of the layers.
    for (int i = 0; i < 3; ++i) {
        m_pVideoTracks[i] = new CTimelineTrack;
        if (m_pVideoTracks[i]->CreateNew(m_timeline))
            m_pVideoGroup->VTrackInsBefore(*m_pVideoTracks[i], -1);
    }
    for (int i = 0; i < 3; ++i) {
        m_pAudioTracks[i] = new CTimelineTrack;
        if (m_pAudioTracks[i]->CreateNew(m_timeline))
            m_pAudioGroup->VTrackInsBefore(*m_pAudioTracks[i], -1);
    }
}

// Copies the effect and transition lists into the vectors that turn a combo box selection into a
// class id. The vectors are filled even without a window; the boxes are filled only when they
// exist.
void CAdvanceEidtVideoFormView::RefreshLists()
{
    RefreshVideoEffectList();
    RefreshVideoTransitionList();
    // The combo boxes' item indexes are the positions in these lists.
    m_effectList.clear();
    m_transitionList.clear();
    for (POSITION pos = VideoEffectList().GetHeadPosition(); pos;) {
        const CVideoFilterEntry& e = VideoEffectList().GetNext(pos);
        m_effectList.push_back({e.name, e.classId});
    }
    for (POSITION pos = VideoTransitionList().GetHeadPosition(); pos;) {
        const CVideoFilterEntry& e = VideoTransitionList().GetNext(pos);
        m_transitionList.push_back({e.name, e.classId});
    }
    if (!GetSafeHwnd() || !m_comboEffects.GetSafeHwnd())
        return;
    // The strings go in by the vectors' order, and a selection is used directly as an index into
    // them. The combo boxes must therefore not sort their items.
    m_comboEffects.ResetContent();
    for (const CVideoEffectEntry& e : m_effectList)
        m_comboEffects.AddString(e.name);
    // "None" comes after the last effect, so its index equals the size of m_effectList. With 12
    // effects they are 0 to 11 and "None" is 12, which is why the handlers check the selection
    // against the size before they index.
    m_comboEffects.AddString("None");
    m_comboTransitions.ResetContent();
    for (const CVideoEffectEntry& e : m_transitionList)
        m_comboTransitions.AddString(e.name);
}

// For callers that need no stream count. A length of 0.0 means that the file could not be opened
// or measured, and OnInsertSound refuses such a file.
double CAdvanceEidtVideoFormView::MediaLength(const CString& path)
{
    long streams = 0;
    return MeasureMedia(path, streams);
}

double CAdvanceEidtVideoFormView::MeasureMedia(const CString& path, long& streams)
{
    // A detector for each file: one kept would hold the last file open,
    // and the stored video could not be replaced on saving.
    double length = 0.0;
    // Cleared before the file is tried, so a file that does not open reports length 0.0 and no
    // streams, and not the caller's earlier count.
    streams = 0;
    CMediaDet detector;
    if (detector.Create() && detector.SetFilename(path)) {
        detector.GetStreamLength(length);
        detector.GetOutputStreams(streams);
    }
    return length;
}

// Puts a file on a track and makes it the slot's clip, with its own sound beside it. An empty path
// asks the person for a file. It returns false when the dialog is cancelled, the file is
// unreadable or no source can be made, and in these cases the slot keeps the clip it had.
bool CAdvanceEidtVideoFormView::AddVideoClip(int slot, CTimelineTrack& track, const CString& givenPath, double start)
{
    CString path = givenPath;
    if (path.IsEmpty()) {
        path = AskFile(false,
                       "Avi File (*.avi)|*.avi|Mpeg File (*.mpg;*.mpeg)|*.mpg;*.mpeg|"
                       "Image File (*.bmp;*.jpg;*.bmp;*.jpg;*.jpeg;*.gif;*.tga)|*.bmp;*.jpg;*.bmp;*.jpg;*.jpeg;*.gif;"
                       "*.tga||",
                       nullptr);
        if (path.IsEmpty())
            return false;
    }
    long streams = 0;
    // A still has no length to measure, so it gets the fixed kStillSeconds. Its stream count stays
    // 0.
    const bool still = IsStillPicture(path);
    const double length = still ? kStillSeconds : MeasureMedia(path, streams);
    // A clip nothing here decodes is no clip of length 0: the person is told.
    if (!still && length <= 0.0) {
        ShowUnreadable(path);
        return false;
    }
    CTimelineSrc* source = new CTimelineSrc;
    // The new source is made before the old one is deleted, so that a failure here does not cost
    // the slot its clip.
    if (!source->CreateNew(m_timeline)) {
        delete source;
        return false;
    }
    source->SetMediaName(path);
    DeleteNode(m_pVideoSources[slot]);
    DeleteNode(m_pAudioSources[slot]);
    m_pVideoSources[slot] = source;
    // Set along with the slot because the old source, which this pointer may still have named, has
    // just been deleted.
    m_pCurrentSource = source;
    if (still) {
        source->SetMediaTimes(0.0, kStillSeconds);
        source->SetStartStop(start, start + kStillSeconds);
        source->SetDefaultFPS(0.0);
        source->AddTo(track);
        return true;
    }
    // The whole file is used at its normal speed: media time and timeline time have the same
    // length. A clip of 8.0 seconds started at 12.0 plays its 0.0 to 8.0 at 12.0 to 20.0.
    source->SetMediaLength(length);
    source->SetMediaTimes(0.0, length);
    source->SetStartStop(start, start + length);
    source->AddTo(track);
    // The clip's own sound goes to the first audio track beside it; the
    // count is read once the detector has the file.
    if (streams >= 2 && m_pAudioTracks[0]) {
        // The sound is a second source on the same file with the same times as the picture, which
        // keeps the two together. MoveClip later has to shift both.
        CTimelineSrc* sound = new CTimelineSrc;
        if (sound->CreateNew(m_timeline)) {
            sound->SetMediaName(path);
            sound->SetMediaLength(length);
            sound->SetMediaTimes(0.0, length);
            sound->SetStartStop(start, start + length);
            sound->AddTo(*m_pAudioTracks[0]);
            m_pAudioSources[slot] = sound;
        } else {
            // A clip whose sound source cannot be made is still added, without its sound, and the
            // method reports success.
            delete sound;
        }
    }
    return true;
}

void CAdvanceEidtVideoFormView::OnFirstVideo() { ChooseClip(1); }

void CAdvanceEidtVideoFormView::OnSecondVideo()
{
    // Without a second clip the choice stays on the first one; ChooseClip itself would accept slot
    // 2 with no source in it.
    if (m_pVideoSources[2])
        ChooseClip(2);
}

// Makes a slot the one that effects, overlays and the preview work on. The current pointers borrow
// from the slot tables, so they have to be set anew whenever the slot's objects are replaced. Slot
// 1 lies on video track 0 and slot 2 on track 1. A number outside the slots is ignored.
void CAdvanceEidtVideoFormView::ChooseClip(int slot)
{
    if (slot < 1 || slot >= kSlots)
        return;
    m_nCurrentSlot = slot;
    m_pCurrentTrack = m_pVideoTracks[slot == 1 ? 0 : 1];
    m_pCurrentSource = m_pVideoSources[slot];
    m_pCurrentAudio = m_pAudioSources[slot];
    m_pCurrentEffect = m_pEffects[slot];
    if (GetSafeHwnd()) {
        const bool second = slot == 2;
        EnableControl(IDC_EDITVIDEO_TRANSITIONS, second);
        EnableControl(IDC_EDITVIDEO_MASKNUM, second);
        EnableControl(IDC_EDITVIDEO_JOIN, second);
        EnableControl(IDC_EDITVIDEO_EFFECTS, true);
        // The picture settings stay off until OnEffectChosen finds that the chosen effect is the
        // one that uses them.
        for (UINT id = IDC_EDITVIDEO_OPACITY; id <= IDC_EDITVIDEO_ROTATION; ++id)
            EnableControl(id, false);
    }
    // Must come before the preview: PreparePreview(false) takes its range from the timeline times
    // read here.
    ReadClipTimes();
    PreparePreview(false);
}

// Copies the current clip's times and name into the members. They are zeroed first, so with no
// clip the preview range becomes 0.0 to 0.0 and not that of the clip shown before.
void CAdvanceEidtVideoFormView::ReadClipTimes()
{
    m_dMediaStart = m_dMediaStop = m_dTimelineStart = m_dTimelineStop = 0.0;
    m_dEffectStart = m_dEffectStop = 0.0;
    m_strClipPath.Empty();
    if (!m_pCurrentSource)
        return;
    m_pCurrentSource->GetMediaTimes(m_dMediaStart, m_dMediaStop);
    m_pCurrentSource->GetStartStop(m_dTimelineStart, m_dTimelineStop);
    m_pCurrentSource->GetMediaName(m_strClipPath);
    if (m_pCurrentEffect)
        m_pCurrentEffect->GetStartStop(m_dEffectStart, m_dEffectStop);
}

void CAdvanceEidtVideoFormView::Seek(double seconds)
{
    IGraphBuilder* graph = nullptr;
    if (!m_renderEngine.GetFilterGraph(&graph))
        return;
    IMediaSeeking* seeking = nullptr;
    if (SUCCEEDED(graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking))) && seeking) {
        // DirectShow counts in units of 100 nanoseconds, ten million to the second: 2.5 seconds
        // becomes 25,000,000. Only the current position is set, and the stop position stays as it
        // is.
        LONGLONG at = static_cast<LONGLONG>(seconds * 10000000.0);
        seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
        seeking->Release();
    }
    graph->Release();
}

// Rebuilds the preview graph after an edit or a change of clip and leaves it paused. With true it
// covers the whole video group, with false the current clip, whose times ReadClipTimes must have
// read beforehand. An edit is not seen in the preview until this has run.
void CAdvanceEidtVideoFormView::PreparePreview(bool wholeTimeline)
{
    // The rebuilt preview stands still at its first frame: nothing plays
    // that a timer would follow.
    StopPositionTimer();
    m_renderEngine.Stop();
    double start = 0.0, stop = 0.0;
    if (wholeTimeline) {
        if (m_pVideoGroup)
            m_pVideoGroup->GetStartStop(start, stop);
    } else {
        start = m_dTimelineStart;
        stop = m_dTimelineStop;
    }
    Seek(start);
    // Kept with the flag below so that the preview can be opened again in the same form: OnSave
    // passes m_bPreviewWhole back in when a save fails.
    m_dPreviewStart = start;
    m_bPreviewWhole = wholeTimeline;
    m_renderEngine.SetRenderRange(start, stop);
    if (m_renderEngine.ConnectFrontEnd()) {
        m_renderEngine.RenderOutputPins();
        IGraphBuilder* graph = nullptr;
        if (m_renderEngine.GetFilterGraph(&graph)) {
            IVideoWindow* window = nullptr;
            if (m_screen.GetSafeHwnd() &&
                SUCCEEDED(graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window))) && window) {
                CRect r;
                m_screen.GetClientRect(&r);
                // The renderer's window becomes a child of the screen control, so its position
                // counts from the control's corner and it fills the client area. Without an owner
                // it would open as a window of its own.
                window->put_Owner(reinterpret_cast<OAHWND>(m_screen.GetSafeHwnd()));
                window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
                window->SetWindowPosition(0, 0, r.Width(), r.Height());
                window->put_Visible(OATRUE);
                window->Release();
            }
            graph->Release();
        }
        m_bPreviewOpen = 1;
    }
    m_renderEngine.Pause();
    // The slider shows where the picture is, the range's start, and not
    // where the last clip or preview was left: a mark is taken there.
    if (m_slider.GetSafeHwnd()) {
        m_slider.SetRange(0, 1000, TRUE);
        m_slider.SetPos(0);
    }
    // The old interface belongs to the graph as it was before the rebuild. It is released and
    // asked for again, and the member then holds one reference, which StopAndReleaseGraph or
    // ReleaseTimeline gives back.
    if (m_pSeeking)
        m_pSeeking->Release();
    m_pSeeking = nullptr;
    IGraphBuilder* graph = nullptr;
    if (m_renderEngine.GetFilterGraph(&graph)) {
        // Positions through this interface are in 100-nanosecond units once the format is set.
        if (SUCCEEDED(graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&m_pSeeking))) && m_pSeeking)
            m_pSeeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
        else
            m_pSeeking = nullptr;
        graph->Release();
    }
    ShowStill(0.0);
}

// The picture can come from two places: a frame composed by the engine and drawn by the screen
// control, or the renderer's own window lying over that control. One has to give way to the other,
// so the window is hidden when a frame was composed, and the frame is cleared and the window shown
// when not. False means that there is no composed frame.
bool CAdvanceEidtVideoFormView::ShowStill(double position)
{
    if (!m_screen.GetSafeHwnd())
        return false;
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    if (!m_bPreviewOpen || !m_renderEngine.ComposePreviewFrame(position, pixels, width, height)) {
        m_screen.ClearFrame();
        ShowRendererWindow(true);
        return false;
    }
    ShowRendererWindow(false);
    m_screen.SetFrame(std::move(pixels), width, height);
    return true;
}

// Does nothing without an open preview, so ShowStill can call it on its failure path whatever the
// reason for the failure was.
void CAdvanceEidtVideoFormView::ShowRendererWindow(bool visible)
{
    IGraphBuilder* graph = nullptr;
    if (!m_bPreviewOpen || !m_renderEngine.GetFilterGraph(&graph))
        return;
    IVideoWindow* window = nullptr;
    if (SUCCEEDED(graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window))) && window) {
        window->put_Visible(visible ? OATRUE : OAFALSE);
        window->Release();
    }
    graph->Release();
}

// --- the second video and the transition -------------------------------------

void CAdvanceEidtVideoFormView::OnAddSecondVideo()
{
    // Needs a first clip to follow, and adds a second one only while slot 2 is empty.
    if (!m_pVideoSources[1] || m_pVideoSources[2] || !m_pVideoTracks[1])
        return;
    // The second clip follows the first: it starts where the first ends
    // (from the first's start it would play over it).
    double firstStart = 0.0, firstStop = 0.0;
    m_pVideoSources[1]->GetStartStop(firstStart, firstStop);
    // The empty path makes AddVideoClip ask for the file. With a first clip from 0.0 to 12.0 the
    // new one starts at 12.0.
    if (!AddVideoClip(2, *m_pVideoTracks[1], CString(), firstStop))
        return;
    // The file was chosen inside AddVideoClip, so its name is read back from the source for the
    // dialog's field.
    m_pVideoSources[2]->GetMediaName(m_strSecondPath);
    UpdateData(FALSE);
    m_bEdited = 1;
    ChooseClip(2);
}

// Shifts a clip, its own sound and its effect by the same number of seconds, negative for earlier,
// and keeps their lengths. The effect must move too because it lies on the track and not on the
// clip. Overlays are not moved: callers place them again afterwards.
void CAdvanceEidtVideoFormView::MoveClip(int slot, double by)
{
    for (CTimelineObj* node : {static_cast<CTimelineObj*>(m_pVideoSources[slot]),
                               static_cast<CTimelineObj*>(m_pAudioSources[slot]),
                               static_cast<CTimelineObj*>(m_pEffects[slot])}) {
        double start = 0.0, stop = 0.0;
        if (node && node->GetStartStop(start, stop))
            node->SetStartStop(start + by, stop + by);
    }
}

bool CAdvanceEidtVideoFormView::HasTransition()
{
    if (!m_pVideoTracks[1] || !m_pVideoSources[2])
        return false;
    double start = 0.0, stop = 0.0;
    // A join puts the transition at the second clip's start on the second clip's track, so that is
    // where the search begins.
    m_pVideoSources[2]->GetStartStop(start, stop);
    CTimelineTrans found;
    return m_pVideoTracks[1]->m_transable.GetTransAtTime(found, start, DEXTERF_FORWARDS);
}

// Applies the chosen transition between the two clips, or takes the present one out when "None" or
// nothing is selected. A new transition needs both clips on screen at once, so the second clip is
// pulled back over the end of the first. An existing transition keeps its place and only gets
// another class, which means that joining twice does not move the clip twice.
void CAdvanceEidtVideoFormView::OnJoinSecondVideo()
{
    if (!m_pVideoSources[2] || !m_pVideoTracks[1])
        return;
    UpdateData(TRUE);
    m_bJoining = true;
    EnableControl(IDC_EDITVIDEO_TRANSITIONS, true);
    EnableControl(IDC_EDITVIDEO_EFFECTS, false);
    ChooseClip(2);
    // Repeated because ChooseClip has just enabled the effects list again.
    EnableControl(IDC_EDITVIDEO_EFFECTS, false);

    const int selected = m_comboTransitions.GetSafeHwnd() ? m_comboTransitions.GetCurSel() : -1;
    CString text;
    if (selected >= 0)
        m_comboTransitions.GetLBText(selected, text);
    const bool none = selected < 0 || text == "None";
    double clipStart = 0.0, clipStop = 0.0;
    m_pVideoSources[2]->GetStartStop(clipStart, clipStop);
    CTimelineTrans transition;
    const bool found = m_pVideoTracks[1]->m_transable.GetTransAtTime(transition, clipStart, DEXTERF_FORWARDS);
    if (none) {
        // Only a transition that is there is taken out, and only then does
        // the clip move back to where it was before the join.
        if (found) {
            // Back to follow the first clip, as before the join (a first
            // clip shorter than the transition moved it less, or not at
            // all).
            double firstStart = 0.0, firstStop = 0.0;
            m_pVideoSources[1]->GetStartStop(firstStart, firstStop);
            transition.RemoveAll();
            // Measured from where the clips are now and not from kTransitionSeconds: with the
            // first clip ending at 10.0 and the second starting at 9.0, the second moves by +1.0
            // and starts at 10.0 again.
            MoveClip(2, firstStop - clipStart);
            // The overlays are cut to their clips' spans, so they are fitted again once the clip
            // has moved. Slot 1 goes first because slot 2's span depends on where slot 1's overlay
            // ends.
            PlaceOverlaySound(1);
            PlaceOverlaySound(2);
            PlaceOverlayPicture(1);
            PlaceOverlayPicture(2);
            m_bEdited = 1;
        }
        m_renderEngine.Stop();
        PreparePreview(true);
        return;
    }
    if (selected >= static_cast<int>(m_transitionList.size()))
        return;
    // From here on target is the transition to set up, either the one found or the one made below.
    CTimelineTrans* target = &transition;
    CTimelineTrans* made = nullptr;
    if (!found) {
        made = new CTimelineTrans;
        if (!made->CreateNew(m_timeline)) {
            delete made;
            return;
        }
        made->SetSwapInputs(false);
        // Compared in the frames the timeline is rendered in: a first clip
        // whose length was measured a few milliseconds short of the
        // transition's (a splitter that ends a stream early) ends on the
        // same frame as one of its full length, and overlaps as it does.
        double fps = m_pVideoGroup ? m_pVideoGroup->GetOutputFPS() : 0.0;
        // Written as a negation so that a rate of zero, a negative one and one that is not a
        // number all fall back to the default.
        if (!(fps > 0.0))
            fps = kDefaultOutputFps;
        // For a 2.0 second transition at 15 frames a second, a second clip starting at 1.98 is at
        // frame 29.7, rounded to 30, the same as 2.0, and is moved. One starting at 1.9 rounds to
        // 29 and stays where it is.
        if (std::lround(clipStart * fps) >= std::lround(kTransitionSeconds * fps)) {
            // The smaller value keeps the clip from starting before the timeline does: in the case
            // of 1.98 it moves back by 1.98 to 0.0, not to -0.02.
            const double by = std::min(kTransitionSeconds, clipStart);
            MoveClip(2, -by);
            // Kept in step with the move, because the transition's start is taken from it.
            clipStart -= by;
            PlaceOverlaySound(1);
            PlaceOverlaySound(2);
            PlaceOverlayPicture(1);
            PlaceOverlayPicture(2);
        }
        // The transition covers the overlap: from the second clip's start
        // for the transition's length (or to the first clip's end).
        double firstStart = 0.0, firstStop = 0.0;
        m_pVideoSources[1]->GetStartStop(firstStart, firstStop);
        double stop = clipStart + kTransitionSeconds;
        // In the same case the first clip ends at 1.98, before 0.0 + 2.0, so the transition is
        // shortened to 1.98. A clip that was not moved starts where the first one ends, and the
        // transition then keeps its full length.
        if (firstStop > clipStart && firstStop < stop)
            stop = firstStop;
        made->SetStartStop(clipStart, stop);
        m_pVideoTracks[1]->m_transable.TransAdd(*made);
        // The list takes ownership, and ReleaseTimeline deletes the transition. The local pointer
        // must not be deleted after this.
        m_otherSources.push_back(made);
        target = made;
    }
    // The index is valid here: a negative selection counted as none, and one past the list has
    // returned.
    const GUID clsid = m_transitionList[static_cast<size_t>(selected)].clsid;
    target->SetSubObjectGUID(clsid);
    if (IsEqualGUID(clsid, kSmpteWipeClsid)) {
        CPropertySetter setter;
        if (setter.Create() && setter.AddProp("MaskNum", static_cast<double>(m_nMaskNum)))
            target->SetPropertySetter(setter);
    }
    m_bEdited = 1;
    m_renderEngine.Stop();
    // The whole timeline is previewed, since the transition involves both clips and not just the
    // current one.
    PreparePreview(true);
}

void CAdvanceEidtVideoFormView::OnTransitionChosen()
{
    const int selected = m_comboTransitions.GetCurSel();
    // The mask number field can be typed in only for the wipe; for another transition, or with
    // nothing selected, it is read-only. The size check comes before the list is indexed.
    const bool wipe = selected >= 0 && selected < static_cast<int>(m_transitionList.size()) &&
                      IsEqualGUID(m_transitionList[static_cast<size_t>(selected)].clsid, kSmpteWipeClsid);
    if (CEdit* edit = static_cast<CEdit*>(GetDlgItem(IDC_EDITVIDEO_MASKNUM)))
        edit->SendMessage(EM_SETREADONLY, wipe ? FALSE : TRUE);
}

// --- effects -------------------------------------------------------------------

void CAdvanceEidtVideoFormView::OnEffectChosen()
{
    // Turns the picture settings on only for BasicImage, the effect whose properties they feed.
    // "None" lies past the end of the list and turns them off, as does a machine where BasicImage
    // is not registered.
    const int selected = m_comboEffects.GetCurSel();
    const GUID basic = ClsidOfProgId(L"DXImageTransform.Microsoft.BasicImage");
    const bool isBasic = selected >= 0 && selected < static_cast<int>(m_effectList.size()) &&
                         !IsEqualGUID(basic, GUID_NULL) &&
                         IsEqualGUID(m_effectList[static_cast<size_t>(selected)].clsid, basic);
    for (UINT id = IDC_EDITVIDEO_OPACITY; id <= IDC_EDITVIDEO_ROTATION; ++id)
        EnableControl(id, isBasic);
}

// Sets, changes or removes the effect of the current clip. A slot has at most one: choosing
// another effect changes the class of the one that is there and does not stack a second on top.
void CAdvanceEidtVideoFormView::OnApplyEffect()
{
    const int selected = m_comboEffects.GetSafeHwnd() ? m_comboEffects.GetCurSel() : -1;
    if (selected < 0 || !m_pCurrentTrack || m_nCurrentSlot < 1)
        return;
    // Brings the settings' check boxes into the members that SetEffectProperties reads.
    UpdateData(TRUE);
    CString text;
    m_comboEffects.GetLBText(selected, text);
    if (selected >= static_cast<int>(m_effectList.size()) || text == "None") {
        // The slot's table and the current selection both let go of it, so
        // it is deleted once.
        if (m_pEffects[m_nCurrentSlot]) {
            DeleteNode(m_pEffects[m_nCurrentSlot]);
            m_pCurrentEffect = nullptr;
            m_bEdited = 1;
        }
    } else {
        if (!m_pCurrentEffect) {
            CTimelineEffect* effect = new CTimelineEffect;
            if (!effect->CreateNew(m_timeline)) {
                delete effect;
                return;
            }
            m_pCurrentTrack->m_effectable.EffectInsBefore(*effect, -1);
            // The effect sits on the track, so its own times are what confine it to the clip. They
            // come from the last ReadClipTimes.
            effect->SetStartStop(m_dTimelineStart, m_dTimelineStop);
            m_pEffects[m_nCurrentSlot] = effect;
            m_pCurrentEffect = effect;
        }
        const GUID clsid = m_effectList[static_cast<size_t>(selected)].clsid;
        m_pCurrentEffect->SetSubObjectGUID(clsid);
        SetEffectProperties(*m_pCurrentEffect, clsid);
        m_bEdited = 1;
    }
    ReadClipTimes();
    PreparePreview(false);
}

// Gives an effect its fixed starting values, looked up by class id. The ids are resolved from
// their names at run time, and an effect that is not in the table is left without a property
// setter from here.
void CAdvanceEidtVideoFormView::SetEffectProperties(CTimelineEffect& effect, const GUID& clsid)
{
    struct Prop {
        const char* name;
        double value;
    };
    const double on = 1.0, off = 0.0;
    // Each setting is a plain on or off. Rotation counts quarter turns, so 2.0 turns the picture
    // upside down, and Opacity set means half transparent, 0.5, against 1.0 for solid.
    const std::vector<Prop> basic = {
        {"XRay", m_nXRay ? on : off},         {"Invert", m_nInvert ? on : off},
        {"Mirror", m_nMirror ? on : off},     {"Grayscale", m_nGrayscale ? on : off},
        {"Rotation", m_nRotation ? 2.0 : 0.0}, {"Opacity", m_nOpacity ? 0.5 : 1.0},
    };
    const struct {
        const wchar_t* progId;
        std::vector<Prop> props;
    } table[] = {
        {L"DXImageTransform.Microsoft.BasicImage", basic},
        {L"DXImageTransform.Microsoft.Blur", {{"PixelRadius", 5.0}, {"MakeShadow", 0.0}, {"ShadowOpacity", 1.0}}},
        {L"DXImageTransform.Microsoft.Pixelate", {{"maxsquare", 50.0}}},
        {L"DXImageTransform.Microsoft.MotionBlur", {{"Strength", 10.0}, {"Direction", 45.0}, {"Add", 1.0}}},
        {L"DXImageTransform.Microsoft.Wave",
         {{"LightStrength", 100.0}, {"Phase", 30.0}, {"Strength", 5.0}, {"Freq", 9.0}, {"Add", 0.0}}},
    };
    for (const auto& entry : table) {
        const GUID id = ClsidOfProgId(entry.progId);
        if (IsEqualGUID(id, GUID_NULL) || !IsEqualGUID(id, clsid))
            continue;
        CPropertySetter setter;
        if (!setter.Create())
            return;
        for (const Prop& p : entry.props)
            setter.AddProp(p.name, p.value, 0.0);
        effect.SetPropertySetter(setter);
        return;
    }
}

// --- overlays ------------------------------------------------------------------

void CAdvanceEidtVideoFormView::OverlaySpan(int slot, CTimelineSrc* slotOneOverlay, double& start, double& stop)
{
    // Works out the part of the timeline an overlay of this slot may fill. It begins as the clip's
    // own span, or as an empty one at 0.0 when the slot has no clip.
    start = 0.0;
    stop = 0.0;
    if (m_pVideoSources[slot])
        m_pVideoSources[slot]->GetStartStop(start, stop);
    // The second slot's overlay waits until the first one's has ended. With the second clip at
    // 10.0 to 20.0, a first overlay ending at 12.0 leaves 12.0 to 20.0. One ending at 25.0 leaves
    // 25.0 to 25.0, an empty span and not one that runs backwards.
    if (slot == 2 && slotOneOverlay) {
        double s1 = 0.0, e1 = 0.0;
        if (slotOneOverlay->GetStartStop(s1, e1) && e1 > start) {
            start = e1;
            if (start > stop)
                stop = start;
        }
    }
}

// Creates, refits or removes the overlay sound of a slot. The current slot is placed at the sound
// mark with the chosen file. Another slot that already has a sound keeps its file and its start
// and is only fitted again to its clip. With no sound file chosen the slot's sound is deleted.
void CAdvanceEidtVideoFormView::PlaceOverlaySound(int slot)
{
    if (slot < 1 || slot >= kSlots || !m_pAudioTracks[1])
        return;
    if (m_strSoundPath.IsEmpty()) {
        DeleteNode(m_pOverlaySounds[slot]);
        return;
    }
    if (!m_pOverlaySounds[slot]) {
        // Placed only where a mark says: a slot never marked gets nothing.
        if (slot != m_nCurrentSlot)
            return;
        CTimelineSrc* sound = new CTimelineSrc;
        if (!sound->CreateNew(m_timeline)) {
            delete sound;
            return;
        }
        sound->SetMediaName(m_strSoundPath);
        sound->AddTo(*m_pAudioTracks[1]);
        m_pOverlaySounds[slot] = sound;
    } else if (slot == m_nCurrentSlot) {
        // Another file chosen for the clip replaces the sound it had; the
        // lengths below are the new file's.
        SetMediaNameIfOther(*m_pOverlaySounds[slot], m_strSoundPath);
    }
    double start = 0.0, stop = 0.0;
    OverlaySpan(slot, m_pOverlaySounds[1], start, stop);
    // Measured from the slot's own file: a slot placed again after another
    // clip took a new sound keeps its own.
    CString soundFile = m_strSoundPath;
    m_pOverlaySounds[slot]->GetMediaName(soundFile);
    const double length = MediaLength(soundFile);
    // The mark belongs to the current clip; another slot's sound stays where it was first put.
    double mark = m_dSoundMark;
    if (slot != m_nCurrentSlot) {
        double s = 0.0, e = 0.0;
        m_pOverlaySounds[slot]->GetStartStop(s, e);
        mark = s;
    }
    // The sound ends with its clip: it is cut to what is left of the clip
    // after the place it starts.
    if (mark > start)
        start = mark;
    // With a clip from 0.0 to 10.0, a mark at 7.0 and a sound of 5.0 seconds, 3.0 seconds are left
    // and the sound plays from 7.0 to 10.0. A mark past the clip's end gives a negative rest,
    // which is raised to 0.0.
    double duration = stop - start > length ? length : stop - start;
    if (duration < 0.0)
        duration = 0.0;
    m_pOverlaySounds[slot]->SetMediaTimes(0.0, duration);
    m_pOverlaySounds[slot]->SetStartStop(mark, mark + duration);
}

// The same rules as for the overlay sound, on video track 2, with two differences: a still picture
// has no length of its own, and the track needs the compositor to show the overlay as an inset.
void CAdvanceEidtVideoFormView::PlaceOverlayPicture(int slot)
{
    if (slot < 1 || slot >= kSlots || !m_pVideoTracks[2])
        return;
    if (m_strPicturePath.IsEmpty()) {
        DeleteNode(m_pOverlayPictures[slot]);
        return;
    }
    if (!m_pOverlayPictures[slot]) {
        if (slot != m_nCurrentSlot)
            return;
        CTimelineSrc* picture = new CTimelineSrc;
        if (!picture->CreateNew(m_timeline)) {
            delete picture;
            return;
        }
        picture->SetMediaName(m_strPicturePath);
        picture->AddTo(*m_pVideoTracks[2]);
        m_pOverlayPictures[slot] = picture;
        // One compositor serves both slots, because it is put on the track and not on a single
        // picture. It is made with the first overlay.
        if (!m_pCompositor) {
            m_pCompositor = new CTimelineEffect;
            if (m_pCompositor->CreateNew(m_timeline)) {
                m_pVideoTracks[2]->m_effectable.EffectInsBefore(*m_pCompositor, -1);
                m_pCompositor->SetSubObjectGUID(kCompositorClsid);
                CPropertySetter setter;
                if (setter.Create()) {
                    // The inset has this fixed size, whatever the overlay's own dimensions are.
                    setter.AddProp("Width", 110.0);
                    setter.AddProp("Height", 100.0);
                    m_pCompositor->SetPropertySetter(setter);
                }
            }
        }
    } else if (slot == m_nCurrentSlot) {
        SetMediaNameIfOther(*m_pOverlayPictures[slot], m_strPicturePath);
    }
    if (!m_pCompositor)
        return;
    double start = 0.0, stop = 0.0;
    OverlaySpan(slot, m_pOverlayPictures[1], start, stop);
    double mark = m_dPictureMark;
    if (slot != m_nCurrentSlot) {
        double s = 0.0, e = 0.0;
        m_pOverlayPictures[slot]->GetStartStop(s, e);
        mark = s;
    }
    CTimelineSrc& picture = *m_pOverlayPictures[slot];
    CString pictureFile = m_strPicturePath;
    picture.GetMediaName(pictureFile);
    if (IsStillPicture(pictureFile)) {
        // A still stands from the mark to the end of the clip: marked at 4.0 in a clip ending at
        // 10.0, it shows from 4.0 to 10.0. The media times get the same length, so nothing is
        // stretched.
        picture.SetStartStop(mark, stop);
        picture.SetMediaTimes(mark, stop);
        picture.SetDefaultFPS(0.0);
    } else {
        const double length = MediaLength(pictureFile);
        if (mark > start)
            start = mark;
        // The shorter of the overlay's own length and what the clip has left, as for the sound.
        double duration = stop - start > length ? length : stop - start;
        if (duration < 0.0)
            duration = 0.0;
        picture.SetMediaTimes(0.0, duration);
        picture.SetStartStop(mark, mark + duration);
    }
    // The compositor is stretched over the whole group each time, after the picture has its times:
    // joining or separating the clips changes the group's length, and an overlay outside the
    // compositor's span would not be shown as an inset.
    double groupStart = 0.0, groupStop = 0.0;
    if (m_pVideoGroup && m_pVideoGroup->GetStartStop(groupStart, groupStop))
        m_pCompositor->SetStartStop(groupStart, groupStop);
}

bool CAdvanceEidtVideoFormView::GetOverlaySoundTimes(int slot, double& start, double& stop)
{
    // False when the slot has no overlay sound, and start and stop are then left as the caller had
    // them.
    return HasOverlaySound(slot) && m_pOverlaySounds[slot]->GetStartStop(start, stop);
}

bool CAdvanceEidtVideoFormView::GetOverlayPictureTimes(int slot, double& start, double& stop)
{
    return HasOverlayPicture(slot) && m_pOverlayPictures[slot]->GetStartStop(start, stop);
}

bool CAdvanceEidtVideoFormView::GetVideoTimes(int slot, double& start, double& stop)
{
    // Slot 0 is refused along with numbers past the table, since clips are counted from 1. The
    // range is checked before the table is indexed.
    return slot > 0 && slot < kSlots && m_pVideoSources[slot] && m_pVideoSources[slot]->GetStartStop(start, stop);
}
