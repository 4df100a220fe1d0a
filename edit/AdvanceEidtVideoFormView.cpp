// The video editor's window: its controls, texts, layout and the commands
// of its buttons. The timeline work is in AdvanceEidtVideoTimeline.cpp,
// marking, saving and leaving in AdvanceEidtVideoSave.cpp.
#include "edit/AdvanceEidtVideoFormView.h"

#include "base/LangText.h"
#include "resources/resource.h"
#include "ui/HandCursor.h"

// Binds the controls of the dialog template to member objects once, moves them as one block to the
// middle of the form, and runs the preview. The three tables below drive the binding by index, so
// they must agree in length and order with the member arrays. Play, preview, stop and the slider
// act on m_renderEngine and m_pSeeking, and a nonzero m_nTimer stands for "playing" in both the
// timer and slider handlers. The slider counts thousandths of the preview's length, while the
// graph counts units of 100 nanoseconds, so the two handlers convert in opposite directions.
IMPLEMENT_DYNCREATE(CAdvanceEidtVideoFormView, CFormView)

BEGIN_MESSAGE_MAP(CAdvanceEidtVideoFormView, CFormView)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_HSCROLL()
    ON_BN_CLICKED(IDC_EDITVIDEO_SAVE, &CAdvanceEidtVideoFormView::OnSave)
    ON_BN_CLICKED(IDC_EDITVIDEO_EXIT, &CAdvanceEidtVideoFormView::OnExit)
    ON_BN_CLICKED(IDC_EDITVIDEO_PLAY, &CAdvanceEidtVideoFormView::OnPlay)
    ON_BN_CLICKED(IDC_EDITVIDEO_PAUSE, &CAdvanceEidtVideoFormView::OnPause)
    ON_BN_CLICKED(IDC_EDITVIDEO_STOP, &CAdvanceEidtVideoFormView::OnStop)
    ON_BN_CLICKED(IDC_EDITVIDEO_PREVIEW, &CAdvanceEidtVideoFormView::OnPreview)
    ON_BN_CLICKED(IDC_EDITVIDEO_FIRSTVIDEO, &CAdvanceEidtVideoFormView::OnFirstVideo)
    ON_BN_CLICKED(IDC_EDITVIDEO_SECONDVIDEO, &CAdvanceEidtVideoFormView::OnSecondVideo)
    ON_BN_CLICKED(IDC_EDITVIDEO_ADDSECOND, &CAdvanceEidtVideoFormView::OnAddSecondVideo)
    ON_BN_CLICKED(IDC_EDITVIDEO_JOIN, &CAdvanceEidtVideoFormView::OnJoinSecondVideo)
    ON_BN_CLICKED(IDC_EDITVIDEO_BROWSESOUND, &CAdvanceEidtVideoFormView::OnBrowseSound)
    ON_BN_CLICKED(IDC_EDITVIDEO_BROWSEPIP, &CAdvanceEidtVideoFormView::OnBrowsePicture)
    ON_BN_CLICKED(IDC_EDITVIDEO_RECORD, &CAdvanceEidtVideoFormView::OnRecord)
    ON_BN_CLICKED(IDC_EDITVIDEO_STOPRECORD, &CAdvanceEidtVideoFormView::OnStopRecord)
    ON_BN_CLICKED(IDC_EDITVIDEO_MARKSOUND, &CAdvanceEidtVideoFormView::OnMarkSound)
    ON_BN_CLICKED(IDC_EDITVIDEO_MARKPIP, &CAdvanceEidtVideoFormView::OnMarkPicture)
    ON_BN_CLICKED(IDC_EDITVIDEO_MARKCUTSTART, &CAdvanceEidtVideoFormView::OnMarkCutStart)
    ON_BN_CLICKED(IDC_EDITVIDEO_MARKCUTEND, &CAdvanceEidtVideoFormView::OnMarkCutEnd)
    ON_BN_CLICKED(IDC_EDITVIDEO_INSERTSOUND, &CAdvanceEidtVideoFormView::OnInsertSound)
    ON_BN_CLICKED(IDC_EDITVIDEO_INSERTPIP, &CAdvanceEidtVideoFormView::OnInsertPicture)
    ON_BN_CLICKED(IDC_EDITVIDEO_APPLYEFFECT, &CAdvanceEidtVideoFormView::OnApplyEffect)
    ON_CBN_SELCHANGE(IDC_EDITVIDEO_EFFECTS, &CAdvanceEidtVideoFormView::OnEffectChosen)
    ON_CBN_SELCHANGE(IDC_EDITVIDEO_TRANSITIONS, &CAdvanceEidtVideoFormView::OnTransitionChosen)
END_MESSAGE_MAP()

namespace {

// Form, labels, buttons and check boxes all paint with this one value; a control given another
// would stand out as a patch.
const COLORREF kBackground = RGB(0xE7, 0xE7, 0xE7);

struct LabelText {
    UINT id;
    const char* key;
};

// Entry i is bound to m_labels[i], so the count must match both that array and the loop in
// SetUpControls.
const LabelText kLabels[19] = {
    {1225, "IDC_STATIC_TITLE_AUDIO"},       {1226, "IDC_STATIC_AUDIO_TIP1"},
    {1227, "IDC_STATIC_AUDIO_TIP2"},        {1228, "IDC_STATIC_AUDIO_TIP3"},
    {1242, "IDC_STATIC_AUDIO_TIP4"},        {1229, "IDC_STATIC_PIP_TITLE"},
    {1230, "IDC_STATIC_PIP_TIP1"},          {1244, "IDC_STATIC_PIP_TIP2"},
    {1231, "IDC_STATIC_EFFECTS_TITLE"},     {1232, "IDC_STATIC_SECONDVIDEO_TITLE"},
    {1233, "IDC_STATIC_SECONDVIDEO_TIP1"},  {1234, "IDC_STATIC_SECONDVIDEO_TIP2"},
    {1254, "IDC_STATIC_SECONDVIDEO_TIP3"},  {1235, "IDC_STATIC_CUTVIDEO_TITLE"},
    {1236, "IDC_STATIC_CUTVIDEO_TIP1"},     {1237, "IDC_STATIC_CUTVIDEO_TIP2"},
    {1238, "IDC_STATIC_CUTVIDEO_TIP3"},     {1239, "IDC_STATIC_CUTVIDEO_TIP4"},
    {1247, "IDC_STATIC_SWITCH_VIDEO"},
};

// The picture's path is the folder plus the LangString text of bitmapKey, so it can change with
// the language. The same text becomes the caption when the picture fails to load.
struct ButtonSetup {
    UINT id;
    const char* folder;
    const char* bitmapKey;
    const char* tooltipKey;
};

// Entry i is bound to m_buttons[i]. Several buttons share one picture key, such as the stop
// buttons of playing and of recording, so only the id tells them apart.
const ButtonSetup kButtons[21] = {
    {IDC_EDITVIDEO_SAVE, "ad_edit_photo", "AD_EDIT_PHOTO_SAVE", "IDC_FULLEDIT_SAVE"},
    {IDC_EDITVIDEO_EXIT, "ad_edit_photo", "AD_EDIT_PHOTO_CANCEL", "IDC_FULLEDIT_EXIT"},
    {IDC_EDITVIDEO_PLAY, "editvideo", "AD_EDITVIDEO_PLAY", nullptr},
    {IDC_EDITVIDEO_PAUSE, "editvideo", "AD_EDITVIDEO_PAUSE", nullptr},
    {IDC_EDITVIDEO_STOP, "editvideo", "AD_EDITVIDEO_STOP", nullptr},
    {IDC_EDITVIDEO_STOPRECORD, "editvideo", "AD_EDITVIDEO_STOP", nullptr},
    {IDC_EDITVIDEO_PREVIEW, "editvideo", "AD_EDITVIDEO_PREVIEW", nullptr},
    {IDC_EDITVIDEO_FIRSTVIDEO, "editvideo", "AD_EDITVIDEO_FIRSTVIDEO", nullptr},
    {IDC_EDITVIDEO_SECONDVIDEO, "editvideo", "AD_EDITVIDEO_SECONDVIDEO", nullptr},
    {IDC_EDITVIDEO_RECORD, "editvideo", "AD_EDITVIDEO_RECORD", nullptr},
    {IDC_EDITVIDEO_MARKSOUND, "editvideo", "AD_EDITVIDEO_SETSTARTPOS", nullptr},
    {IDC_EDITVIDEO_MARKPIP, "editvideo", "AD_EDITVIDEO_SETSTARTPOS", nullptr},
    {IDC_EDITVIDEO_MARKCUTSTART, "editvideo", "AD_EDITVIDEO_SETSTARTPOS", nullptr},
    {IDC_EDITVIDEO_MARKCUTEND, "editvideo", "AD_EDITVIDEO_SETENDPOS", nullptr},
    {IDC_EDITVIDEO_INSERTSOUND, "editvideo", "AD_EDITVIDEO_APPLY", nullptr},
    {IDC_EDITVIDEO_INSERTPIP, "editvideo", "AD_EDITVIDEO_APPLY", nullptr},
    {IDC_EDITVIDEO_APPLYEFFECT, "editvideo", "AD_EDITVIDEO_APPLY", nullptr},
    {IDC_EDITVIDEO_JOIN, "editvideo", "AD_EDITVIDEO_APPLY", nullptr},
    {IDC_EDITVIDEO_BROWSESOUND, "editvideo", "AD_EDITVIDEO_BROWSE", nullptr},
    {IDC_EDITVIDEO_BROWSEPIP, "editvideo", "AD_EDITVIDEO_BROWSE", nullptr},
    {IDC_EDITVIDEO_ADDSECOND, "editvideo", "AD_EDITVIDEO_BROWSE", nullptr},
};

// Paired by index with kCheckKeys in SetUpControls: reordering one list alone would put captions
// on the wrong boxes.
const UINT kCheckBoxes[6] = {IDC_EDITVIDEO_OPACITY, IDC_EDITVIDEO_XRAY,   IDC_EDITVIDEO_GRAYSCALE,
                             IDC_EDITVIDEO_INVERT,  IDC_EDITVIDEO_MIRROR, IDC_EDITVIDEO_ROTATION};

// One pointer shared by all views of this class, null until SetSite is called. The view only
// stores it, so the site must outlive its use here.
CVideoEditorSite* g_pSite = nullptr;

}  // namespace

CAdvanceEidtVideoFormView::CAdvanceEidtVideoFormView() : CFormView(IDD_ADVANCEEDITVIDEO) {}

// The body runs before the members are destroyed, so the timeline's nodes are released while
// m_timeline and m_renderEngine still exist.
CAdvanceEidtVideoFormView::~CAdvanceEidtVideoFormView()
{
    ReleaseTimeline();
    // Null when no control ever asked OnCtlColor for the brush.
    if (m_hBackground)
        ::DeleteObject(m_hBackground);
}

void CAdvanceEidtVideoFormView::SetSite(CVideoEditorSite* site) { g_pSite = site; }

CVideoEditorSite* CAdvanceEidtVideoFormView::GetSite() { return g_pSite; }

// Runs in both directions, as UpdateData asks. Text that is no number in a numeric field makes
// UpdateData(TRUE) return FALSE, and the fields listed after it are then not read.
void CAdvanceEidtVideoFormView::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_EDITVIDEO_SOUNDFILE, m_strSoundPath);
    DDX_Text(pDX, IDC_EDITVIDEO_PIPFILE, m_strPicturePath);
    DDX_Text(pDX, IDC_EDITVIDEO_SECONDFILE, m_strSecondPath);
    // The shown times are kept apart from m_dCutStart and m_dCutEnd, which begin at -1.0 where the
    // shown ones begin at 0.0.
    DDX_Text(pDX, IDC_EDITVIDEO_CUTSTART, m_dCutStartShown);
    DDX_Text(pDX, IDC_EDITVIDEO_CUTEND, m_dCutEndShown);
    DDX_Text(pDX, IDC_EDITVIDEO_MASKNUM, m_nMaskNum);
    DDX_Check(pDX, IDC_EDITVIDEO_OPACITY, m_nOpacity);
    DDX_Check(pDX, IDC_EDITVIDEO_XRAY, m_nXRay);
    DDX_Check(pDX, IDC_EDITVIDEO_GRAYSCALE, m_nGrayscale);
    DDX_Check(pDX, IDC_EDITVIDEO_INVERT, m_nInvert);
    DDX_Check(pDX, IDC_EDITVIDEO_MIRROR, m_nMirror);
    DDX_Check(pDX, IDC_EDITVIDEO_ROTATION, m_nRotation);
}

void CAdvanceEidtVideoFormView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    // MFC can call this more than once for a view, and subclassing a control that is already
    // attached would assert.
    if (m_bControlsBound)
        return;
    m_bControlsBound = true;
    // The group boxes paint only their frames: the form's own background
    // must reach the space inside them, so it does not clip its children.
    ModifyStyle(WS_CLIPCHILDREN, 0);
    SetUpControls();
    ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
    // Comes after the binding because it measures m_frame; size messages that arrived before that
    // had no effect.
    LayoutControls();
}

void CAdvanceEidtVideoFormView::SetUpControls()
{
    m_dialogFont.Apply(AfxGetInstanceHandle(), this, IDD_ADVANCEEDITVIDEO, 96.0);
    m_comboEffects.SubclassDlgItem(IDC_EDITVIDEO_EFFECTS, this);
    m_comboTransitions.SubclassDlgItem(IDC_EDITVIDEO_TRANSITIONS, this);
    // OnTimer and OnHScroll both count on this range of 0 to 1000.
    if (m_slider.SubclassDlgItem(IDC_EDITVIDEO_POSITION, this))
        m_slider.SetRange(0, 1000, TRUE);
    // The renderer's window inside the screen keeps what it draws when the
    // screen repaints.
    if (m_screen.SubclassDlgItem(IDC_EDITVIDEO_SCREEN, this))
        m_screen.ModifyStyle(0, WS_CLIPCHILDREN);
    m_frame.SubclassDlgItem(IDC_EDITVIDEO_FRAME, this);
    for (int i = 0; i < 19; ++i) {
        CLabelCtrl& label = m_labels[i];
        // A control missing from the template is skipped and the rest are still set up.
        if (!label.SubclassDlgItem(kLabels[i].id, this))
            continue;
        label.SetBkColor(kBackground, 0, 0);
        label.SetText(LangString(kLabels[i].key));
        label.SetTextFont("Arial", 14, 400);
    }
    for (int i = 0; i < 21; ++i) {
        CImageButton& button = m_buttons[i];
        const ButtonSetup& b = kButtons[i];
        if (!button.SubclassDlgItem(b.id, this))
            continue;
        const CString file = CString(b.folder) + "\\" + LangString(b.bitmapKey);
        button.SetColor(CImageButton::BTNST_COLOR_BK_IN, kBackground);
        button.SetColor(CImageButton::BTNST_COLOR_BK_OUT, kBackground);
        // A missing picture leaves the button with a caption, so it can
        // still be found and pressed.
        if (button.SetBitmaps(file, RGB(0xFF, 0x00, 0xFF)) == CImageButton::BTNST_OK) {
            // The window takes the picture's size but keeps its top left corner from the template,
            // so a larger picture grows to the right and down.
            const CSize size = button.GetPictureSize();
            button.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            button.SetWindowText(LangString(b.bitmapKey));
        }
        button.OffsetColor(CImageButton::BTNST_COLOR_BK_IN, 30);
        button.SetDrawBorder(FALSE);
        // Only Save and Exit have a tooltip key.
        if (b.tooltipKey)
            button.SetTooltipText(LangString(b.tooltipKey));
        button.SetBtnCursor(kHandCursorId);
        button.ShowWindow(SW_SHOW);
    }
    static const char* const kCheckKeys[6] = {"IDC_CHECKBOX1_TEXT", "IDC_CHECKBOX2_TEXT", "IDC_CHECKBOX3_TEXT",
                                              "IDC_CHECKBOX4_TEXT", "IDC_CHECKBOX5_TEXT", "IDC_CHECKBOX6_TEXT"};
    for (int i = 0; i < 6; ++i)
        SetDlgItemText(kCheckBoxes[i], LangString(kCheckKeys[i]));
}

void CAdvanceEidtVideoFormView::OnSize(UINT nType, int cx, int cy)
{
    // The form is centred, never scrolled: its scroll bars stay hidden.
    Default();
    // Hiding the bars changes the client area and can send WM_SIZE again from within this call.
    // The style test ends that, since the nested pass finds the bars gone.
    if (GetStyle() & (WS_HSCROLL | WS_VSCROLL))
        ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
    LayoutControls();
}

// Works from where the frame is now, so it can be called repeatedly. With a client of 1000 by 700
// and a frame of 800 by 600 at (20, 10), the target is (100, 50) and every child moves by (80,
// 40); the next call finds a shift of zero and moves nothing.
void CAdvanceEidtVideoFormView::LayoutControls()
{
    // WM_SIZE already arrives while the window is being created, before the frame is bound.
    if (!m_frame.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    CRect frame;
    m_frame.GetWindowRect(&frame);
    ScreenToClient(&frame);
    const int dx = (client.Width() - frame.Width()) / 2;
    const int dy = (client.Height() - frame.Height()) / 2;
    // Every child keeps its offset from the frame, whose corner moves to
    // the centred place; a form smaller than the frame keeps it at the top
    // left, so nothing moves out of reach.
    const int left = client.left + (dx > 0 ? dx : 0);
    const int top = client.top + (dy > 0 ? dy : 0);
    const int shiftX = left - frame.left;
    const int shiftY = top - frame.top;
    if (shiftX == 0 && shiftY == 0)
        return;
    // Walks all direct children, the frame and unbound controls included, so a control added to
    // the template moves along without further code. MoveWindow leaves the z-order alone, so the
    // walk is not disturbed.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CRect r;
        ::GetWindowRect(child, &r);
        ScreenToClient(&r);
        ::MoveWindow(child, r.left + shiftX, r.top + shiftY, r.Width(), r.Height(), TRUE);
    }
}

BOOL CAdvanceEidtVideoFormView::OnEraseBkgnd(CDC* pDC)
{
    CRect clip;
    pDC->GetClipBox(&clip);
    CBrush brush(kBackground);
    CBrush* old = pDC->SelectObject(&brush);
    pDC->PatBlt(clip.left, clip.top, clip.Width(), clip.Height(), PATCOPY);
    // The old brush goes back first, because a brush still selected into a device context cannot
    // be deleted when its object ends.
    pDC->SelectObject(old);
    // Tells Windows that the background is done, so the default erase does not follow.
    return TRUE;
}

// Windows keeps using the returned brush after this handler ends, so it is made once, held in
// m_hBackground and freed only in the destructor.
HBRUSH CAdvanceEidtVideoFormView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Check boxes, group boxes and the form itself on the form's grey; the
    // edits and lists keep their own colours.
    if (nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_BTN || nCtlColor == CTLCOLOR_DLG) {
        const UINT id = pWnd ? static_cast<UINT>(::GetDlgCtrlID(pWnd->GetSafeHwnd())) : 0;
        // Disabled and read-only edits also ask with CTLCOLOR_STATIC, so the edits have to be told
        // apart by id.
        const bool edit = id == IDC_EDITVIDEO_SOUNDFILE || id == IDC_EDITVIDEO_PIPFILE || id == IDC_EDITVIDEO_SECONDFILE ||
                          id == IDC_EDITVIDEO_CUTSTART || id == IDC_EDITVIDEO_CUTEND || id == IDC_EDITVIDEO_MASKNUM;
        if (!edit) {
            if (!m_hBackground)
                m_hBackground = ::CreateSolidBrush(kBackground);
            pDC->SetBkColor(kBackground);
            return m_hBackground;
        }
    }
    return reinterpret_cast<HBRUSH>(Default());
}

void CAdvanceEidtVideoFormView::EnableControl(UINT id, bool enable)
{
    // An id without a control is ignored.
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(enable ? TRUE : FALSE);
}

// Judges by the extension alone, without opening the file: "Photo.JPG" gives ".jpg" and counts as
// a picture. A dot in a folder name does no harm, as "a.b\clip" gives ".b\clip", which matches
// nothing.
bool CAdvanceEidtVideoFormView::IsStillPicture(const CString& path) const
{
    const int dot = path.ReverseFind('.');
    if (dot < 0)
        return false;
    CString ext = path.Mid(dot);
    ext.MakeLower();
    return ext == ".bmp" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif" || ext == ".tga";
}

// --- play buttons and position -----------------------------------------------

void CAdvanceEidtVideoFormView::OnPlay()
{
    // A still frame leaves the renderer's window hidden, so it must be shown again before the
    // graph runs.
    ShowRendererWindow(true);
    m_renderEngine.Run();
    StartPositionTimer();
}

// The position timer keeps running, so a paused preview still counts as playing for OnHScroll:
// dragging the slider moves the paused graph without stopping it.
void CAdvanceEidtVideoFormView::OnPause() { m_renderEngine.Pause(); }

void CAdvanceEidtVideoFormView::OnStop()
{
    // Goes first so that m_nTimer already says "not playing" while the graph is stopped and moved.
    StopPositionTimer();
    m_renderEngine.Stop();
    Seek(0.0);
    m_renderEngine.Pause();
    ShowStill(0.0);
    // Setting the position from code sends no WM_HSCROLL, so this does not start another seek.
    if (m_slider.GetSafeHwnd())
        m_slider.SetPos(0);
}

void CAdvanceEidtVideoFormView::OnPreview()
{
    m_renderEngine.Stop();
    // Builds the preview anew from the whole timeline, whereas OnPlay runs the graph as it stands.
    PreparePreview(true);
    ShowRendererWindow(true);
    m_renderEngine.Run();
    StartPositionTimer();
}

void CAdvanceEidtVideoFormView::StartPositionTimer()
{
    // Does nothing while a timer runs or without a graph to ask. If SetTimer fails, m_nTimer stays
    // 0: the preview plays, but the slider stands still.
    if (!m_nTimer && m_pSeeking)
        m_nTimer = SetTimer(kPositionTimer, 100, nullptr);
}

void CAdvanceEidtVideoFormView::StopPositionTimer()
{
    if (m_nTimer)
        KillTimer(m_nTimer);
    // KillTimer does not remove a WM_TIMER already in the queue; with the id cleared, OnTimer
    // passes such a late tick to the base class.
    m_nTimer = 0;
}

void CAdvanceEidtVideoFormView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kPositionTimer || !m_nTimer) {
        CFormView::OnTimer(nIDEvent);
        return;
    }
    if (!m_pSeeking || !m_slider.GetSafeHwnd())
        return;
    LONGLONG current = 0, duration = 0;
    // A failed query or an empty length skips this tick only; the timer goes on. The length is
    // also the divisor below.
    if (FAILED(m_pSeeking->GetCurrentPosition(&current)) || FAILED(m_pSeeking->GetDuration(&duration)) ||
        duration <= 0)
        return;
    // At 2 seconds of 8, current is 20000000 and duration 80000000, which gives 2.0 / 8.0 * 1000 =
    // 250. The cast drops the fraction, so 1000 is reached only at the full length.
    const int pos = static_cast<int>(static_cast<double>(current) * 1e-7 / (static_cast<double>(duration) * 1e-7) * 1000.0);
    if (pos != m_slider.GetPos())
        m_slider.SetPos(pos);
    // At the end the editor goes back to the start, as a player does: the
    // graph's last position may fall short of its length, so its end event
    // counts too.
    if (m_slider.GetPos() >= m_slider.GetRangeMax() || m_renderEngine.WaitForCompletion(0))
        OnStop();
}

void CAdvanceEidtVideoFormView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The slider reports through the same message as scroll bars, so anything that is not the
    // slider goes to the base class.
    if (!pScrollBar || pScrollBar->GetSafeHwnd() != m_slider.GetSafeHwnd()) {
        CFormView::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    if (!m_pSeeking)
        return;
    LONGLONG duration = 0;
    if (FAILED(m_pSeeking->GetDuration(&duration)))
        return;
    // The reverse of OnTimer: position 250 of an 8 second preview gives 2.0 seconds, then 20000000
    // units. The position is read from the slider because nPos is only filled in for thumb drags,
    // not for arrow keys or clicks on the channel.
    const double seconds = m_slider.GetPos() * (static_cast<double>(duration) * 1e-7) * 0.001;
    LONGLONG at = static_cast<LONGLONG>(seconds * 10000000.0);
    // Not playing: the graph stops before it moves, so no frame is on its
    // way to the renderer while it does, and stays stopped. The screen shows
    // the frame there itself: the renderer keeps no picture once stopped,
    // and a graph paused for it and stopped again showed none, or a later
    // one, on a busy machine.
    const bool playing = m_nTimer != 0;
    if (!playing)
        m_renderEngine.Stop();
    // Only the current position changes; the stop position is left alone. Seeking to a key frame
    // may land beside the requested time, while ShowStill below is given the exact seconds.
    m_pSeeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr,
                             AM_SEEKING_NoPositioning);
    // While playing, neither call is made. Otherwise the renderer is asked for the frame only when
    // the screen could not show it itself.
    if (!playing && !ShowStill(seconds))
        m_renderEngine.ShowStillFrame(2000);
}

// With a preview that starts at 10.0 seconds on the timeline and a graph at 2.5, the result is
// 12.5. A failed query returns plain 0.0 without the offset, which a caller cannot tell from the
// timeline's start.
double CAdvanceEidtVideoFormView::GetPosition()
{
    LONGLONG current = 0;
    if (!m_pSeeking || FAILED(m_pSeeking->GetCurrentPosition(&current)))
        return 0.0;
    // A mark is a place on the timeline: the second clip's preview counts
    // from that clip's start, not from the timeline's.
    return m_dPreviewStart + static_cast<double>(current) * 1e-7;
}
