#include "import/ImportVideoShowVideoFormView.h"

#include <ctime>
#include <vector>

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "framework/DC.h"
#include "framework/MessageBox.h"
#include "picture/PictureHelpers.h"
#include "import/CaptureDevices.h"
#include "import/FrameGrabber.h"
#include "import/ImportManager.h"
#include "import/ImportPhotoTopFormView.h"
#include "ui/HandCursor.h"
#include "ui/TabView1.h"

IMPLEMENT_DYNCREATE(CImportVideoShowVideoFormView, CPaneView)

BEGIN_MESSAGE_MAP(CImportVideoShowVideoFormView, CPaneView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_COMMAND(kDeleteId, &CImportVideoShowVideoFormView::OnDelete)
    ON_COMMAND(kStartRecordId, &CImportVideoShowVideoFormView::OnStartRecord)
    ON_COMMAND(kStopRecordId, &CImportVideoShowVideoFormView::OnStopRecord)
END_MESSAGE_MAP()

namespace {
const COLORREF kBackground = RGB(0xE7, 0xE7, 0xE7);
const COLORREF kTransparent = RGB(0xFF, 0x00, 0xFF);
const int kFallbackWidth = 80;
const int kFallbackHeight = 26;

// Left to right under the player: command, the picture's file name key,
// the tooltip key (also the caption when the picture is missing).
struct ButtonSpec {
    UINT id;
    const char* picture;
    const char* tip;
};
const ButtonSpec kButtons[3] = {
    {CImportVideoShowVideoFormView::kDeleteId, "IMPORT_VIDEO_DELETEVIDEO", "IMPORT_VIDEO_DELETEVIDEO_TIPS"},
    {CImportVideoShowVideoFormView::kStartRecordId, "IMPORT_VIDEO_STARTCAPTURE", "IMPORT_VIDEO_STARTCAPTURE_TIPS"},
    {CImportVideoShowVideoFormView::kStopRecordId, "IMPORT_VIDEO_STOPCAPTURE", "IMPORT_VIDEO_STOPCAPTURE_TIPS"},
};

// The picture's size, or the fallback size when it cannot be read.
CSize BitmapFileSize(const CString& path)
{
    HBITMAP bitmap = static_cast<HBITMAP>(
        ::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    BITMAP info = {};
    if (!bitmap || !::GetObjectA(bitmap, sizeof(info), &info)) {
        if (bitmap)
            ::DeleteObject(bitmap);
        return CSize(kFallbackWidth, kFallbackHeight);
    }
    ::DeleteObject(bitmap);
    return CSize(info.bmWidth, info.bmHeight);
}
}  // namespace

CString CImportVideoShowVideoFormView::MakeClipName(const tm& when)
{
    CString stamp;
    stamp.Format("%02d%02d%02d%02d%02d", when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    CString name;
    name.Format("%s.avi", static_cast<const char*>(stamp));
    return name;
}

CString CImportVideoShowVideoFormView::MakeFreeClipName(const CString& folder, const tm& when)
{
    const CString first = MakeClipName(when);
    CString name = first;
    const CString stamp = first.Left(first.GetLength() - 4);
    for (int n = 1; ::GetFileAttributesA(JoinPath(folder, name)) != INVALID_FILE_ATTRIBUTES; ++n)
        name.Format("%s_%d.avi", static_cast<const char*>(stamp), n);
    return name;
}

int CImportVideoShowVideoFormView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CPaneView::OnCreate(lpcs) == -1)
        return -1;
    m_hBrush = ::CreateSolidBrush(kBackground);
    m_hFrame = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_ETCHEDFRAME, 0, 0, 0, 0, m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFrameId)), AfxGetInstanceHandle(),
                                 nullptr);
    // A player that cannot be made leaves an empty pane and a message; the
    // clips are still listed, deleted and imported.
    if (!m_player.Create(CRect(0, 0, 10, 10), this, kPlayerId))
        return -1;
    // The frame lies under the player it surrounds: above it, it hid the
    // camera's picture and the clips played in the player.
    if (m_hFrame)
        ::SetWindowPos(m_hFrame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (int i = 0; i < 3; ++i) {
        CImageButton& button = m_buttons[i];
        const CString tip = LangString(kButtons[i].tip);
        const CString picture = CImageButton::ImageFilePath("importphoto\\" + LangString(kButtons[i].picture));
        const CSize size = BitmapFileSize(picture);
        if (!button.Create(tip, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(CPoint(0, 0), size), this,
                           kButtons[i].id))
            return -1;
        button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        button.SetColor(CImageButton::BTNST_COLOR_BK_OUT, kBackground);
        button.SetColor(CImageButton::BTNST_COLOR_BK_IN, kBackground);
        HBITMAP bitmap = static_cast<HBITMAP>(
            ::LoadImageA(nullptr, picture, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        // Without its picture the button shows its caption; with it the
        // picture alone, which fills the button (a caption beside it fell
        // outside).
        if (bitmap) {
            button.SetBitmaps(bitmap, kTransparent);
            button.SetWindowText("");
        }
        button.SetDrawBorder(FALSE);
        button.OffsetColor(CImageButton::BTNST_COLOR_BK_IN, 30);
        button.SetBtnCursor(kHandCursorId);
        button.SetTooltipText(tip);
    }
    // Idle: nothing is being recorded.
    m_buttons[2].EnableWindow(FALSE);
    return 0;
}

void CImportVideoShowVideoFormView::OnSize(UINT nType, int cx, int cy)
{
    CPaneView::OnSize(nType, cx, cy);
    LayoutControls(cx, cy);
}

void CImportVideoShowVideoFormView::LayoutControls(int cx, int cy)
{
    const int width = (std::max)(cx - 20, 0);
    // The player fills the frame; the buttons sit below it, not over the
    // player's lower part.
    const int frameHeight = (std::max)(cy - 114, 0);
    if (m_player.GetSafeHwnd())
        m_player.MoveWindow(10, 10, width, frameHeight);
    if (m_hFrame)
        ::MoveWindow(m_hFrame, 10, 10, width, frameHeight, TRUE);
    int total = 0;
    int height = 0;
    for (CImageButton& button : m_buttons) {
        if (!button.GetSafeHwnd())
            continue;
        CRect rect;
        button.GetWindowRect(&rect);
        total += rect.Width();
        height = (std::max)(height, rect.Height());
    }
    total += 2 * 2;
    int left = (std::max)((cx - total) / 2, 0);
    const int top = 10 + frameHeight + (std::max)((114 - 10 - height) / 2, 0);
    for (CImageButton& button : m_buttons) {
        if (!button.GetSafeHwnd())
            continue;
        CRect rect;
        button.GetWindowRect(&rect);
        button.MoveWindow(left, top, rect.Width(), rect.Height());
        left += rect.Width() + 2;
    }
    if (CImportPhotoTopFormView* top = TopView())
        top->ResizeCameraPicture();
}

BOOL CImportVideoShowVideoFormView::OnEraseBkgnd(CDC* pDC)
{
    CRect clip;
    HDC dc = pDC->GetSafeHdc();
    ::GetClipBox(dc, &clip);
    HGDIOBJ old = ::SelectObject(dc, m_hBrush);
    ::PatBlt(dc, clip.left, clip.top, clip.Width(), clip.Height(), PATCOPY);
    ::SelectObject(dc, old);
    return TRUE;
}

void CImportVideoShowVideoFormView::SetClipList(CListCtrl* list, std::function<void()> refill)
{
    m_pList = list;
    m_refill = std::move(refill);
}

CImportPhotoTopFormView* CImportVideoShowVideoFormView::TopView() const
{
    if (m_pStrip)
        return m_pStrip;
    for (CWnd* parent = GetParent(); parent; parent = parent->GetParent())
        if (CTabView1* pane = DYNAMIC_DOWNCAST(CTabView1, parent))
            return DYNAMIC_DOWNCAST(CImportPhotoTopFormView, pane->GetImportStrip());
    return nullptr;
}

void CImportVideoShowVideoFormView::PlayFile(const CString& clipName)
{
    const CImportPhotoTopFormView* top = TopView();
    if ((top && top->IsCapturing()) || !m_pManager || clipName.IsEmpty())
        return;
    m_player.SetURL(JoinPath(m_pManager->GetTempFolder(), clipName));
}

int CImportVideoShowVideoFormView::SelectedClip(CString* name) const
{
    if (!m_pList || !m_pList->GetSafeHwnd())
        return -1;
    const int item = m_pList->GetNextItem(-1, LVNI_SELECTED);
    if (item < 0)
        return -1;
    // The item's data points to its key, the staged clip name.
    const char* key = reinterpret_cast<const char*>(m_pList->GetItemData(item));
    if (name)
        *name = key ? key : "";
    return key ? item : -1;
}

void CImportVideoShowVideoFormView::SelectClip(int index)
{
    if (!m_pList || !m_pList->GetSafeHwnd())
        return;
    const int count = m_pList->GetItemCount();
    if (count <= 0)
        return;
    int item = index;
    if (index == -1) {
        const int selected = m_pList->GetNextItem(-1, LVNI_SELECTED);
        if (count < 2 || selected < 0)
            return;
        item = selected + 1 < count ? selected + 1 : 0;
    } else if (index < 0 || index >= count) {
        item = 0;
    }
    for (int other = m_pList->GetNextItem(-1, LVNI_SELECTED); other >= 0;
         other = m_pList->GetNextItem(other, LVNI_SELECTED))
        m_pList->SetItemState(other, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_pList->SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_pList->EnsureVisible(item, FALSE);
}

void CImportVideoShowVideoFormView::DeleteSelectedClip()
{
    CString name;
    const int item = SelectedClip(&name);
    if (item < 0 || !m_pManager)
        return;
    // The player lets go of the file before it goes.
    m_player.Close();
    const CString clip = JoinPath(m_pManager->GetTempFolder(), name);
    const CString thumb = JoinPath(JoinPath(m_pManager->GetTempFolder(), "th"), name);
    // A file already gone is no failure: the clip is gone either way.
    if ((!::DeleteFileA(clip) && ::GetLastError() != ERROR_FILE_NOT_FOUND) ||
        (!::DeleteFileA(thumb) && ::GetLastError() != ERROR_FILE_NOT_FOUND)) {
        CString text;
        text.Format(LangString("IDS_IMPORTVIDEO_DELETEFAILED"), static_cast<const char*>(name));
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
        return;
    }
    // The name is free again: a clip staged later may take it.
    m_pManager->ForgetStaged(name);
    m_pList->DeleteItem(item);
    m_pList->Invalidate();
    SelectClip(item);
}

void CImportVideoShowVideoFormView::StartRecording()
{
    CImportPhotoTopFormView* top = TopView();
    if (!top || !top->IsCapturing() || !m_pManager) {
        // A camera that is there but not shown (not chosen yet, or stopped)
        // is chosen from the device menu first.
        std::vector<CString> cameras;
        const bool present = ListCaptureDevices(cameras) && !cameras.empty();
        AfxMessageBox(LangString(present ? "IDS_NOSELECTED_CAMERA" : "IDS_NO_CAMERA"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (m_bRecording)
        return;
    const time_t now = time(nullptr);
    tm local = {};
    localtime_s(&local, &now);
    // Two clips of one second must not be one file.
    m_strClip = MakeFreeClipName(m_pManager->GetTempFolder(), local);
    m_player.Close();
    // One try: a recording graph that cannot be made has said why, and the
    // screen stays as it was.
    if (!top->GetCamera().StartRecording(JoinPath(m_pManager->GetTempFolder(), m_strClip), m_player.m_hWnd)) {
        ::DeleteFileA(JoinPath(m_pManager->GetTempFolder(), m_strClip));
        top->GetCamera().StartPreview(top->GetCamera().GetDeviceIndex(), m_player.m_hWnd);
        return;
    }
    top->SetCameraLostHandler([this]() {
        if (m_bRecording)
            KeepClip();
    });
    m_bRecording = true;
    m_buttons[1].EnableWindow(FALSE);
    m_buttons[2].EnableWindow(TRUE);
}

void CImportVideoShowVideoFormView::StopRecording()
{
    if (!m_bRecording)
        return;
    CImportPhotoTopFormView* top = TopView();
    if (top)
        top->GetCamera().FinishRecording();
    KeepClip();
    // The camera picture again, for the next clip.
    if (top && top->IsCapturing() &&
        top->GetCamera().StartPreview(top->GetCamera().GetDeviceIndex(), m_player.m_hWnd) != 0)
        top->StopCamera();
}

void CImportVideoShowVideoFormView::KeepClip()
{
    m_bRecording = false;
    m_buttons[1].EnableWindow(TRUE);
    m_buttons[2].EnableWindow(FALSE);
    if (!m_pManager || m_strClip.IsEmpty())
        return;
    const CString folder = m_pManager->GetTempFolder();
    const CString clip = JoinPath(folder, m_strClip);
    // The clip's first frame is its thumbnail, under the clip's own name.
    CFrameGrabber grabber;
    const CString frame = clip.Left(clip.GetLength() - 3) + "bmp";
    const CString frameJpg = clip.Left(clip.GetLength() - 3) + "jpg";
    int32_t width = 0, height = 0;
    if (SUCCEEDED(grabber.GrabFrame(clip, frame, 0))) {
        MakeThumbnailFromJpegFile(frameJpg, JoinPath(JoinPath(folder, "th"), m_strClip), &width, &height);
        ::DeleteFileA(frameJpg);
        width = grabber.GetWidth();
        height = grabber.GetHeight();
    } else {
        // The list shows what the thumbnails name: a clip without a picture
        // gets an empty one (a blank cell), to be played or deleted still.
        const HANDLE blank = ::CreateFileA(JoinPath(JoinPath(folder, "th"), m_strClip), GENERIC_WRITE, 0, nullptr,
                                           CREATE_ALWAYS, 0, nullptr);
        if (blank != INVALID_HANDLE_VALUE)
            ::CloseHandle(blank);
    }
    WIN32_FILE_ATTRIBUTE_DATA info = {};
    CString date = CImportManager::GetTakeDate(nullptr);
    FILETIME local;
    SYSTEMTIME st;
    if (::GetFileAttributesExA(clip, GetFileExInfoStandard, &info) &&
        ::FileTimeToLocalFileTime(&info.ftLastWriteTime, &local) && ::FileTimeToSystemTime(&local, &st))
        date.Format("%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
    if (::GetFileAttributesA(clip) == INVALID_FILE_ATTRIBUTES)
        return;
    if (m_pManager->AddStagedClip(m_strClip, date, width, height) && m_refill)
        m_refill();
}
