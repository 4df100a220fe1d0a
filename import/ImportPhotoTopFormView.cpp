/*
 * Turns the user's choice of source into staged pictures and, at the end, files them in an album
 * or discards them. Files from a drive or the file dialog become an XML list that StartRun hands
 * to the import manager, while scans and camera stills reach the manager as single bitmaps.
 * Progress comes back through the observer set in SetImportManager, which feeds the label and the
 * host's callbacks. Import and finish both stop the camera before they count what is staged, and
 * LeaveImportView then empties the staging area.
 */
#include "import/ImportPhotoTopFormView.h"

#include <comdef.h>
#include <commdlg.h>
#include <msxml.h>

#include <vector>

#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "framework/DC.h"
#include "framework/MessageBox.h"
#include "import/CaptureDevices.h"
#include "import/ImportButtons.h"
#include "import/ImportFileDlg.h"
#include "import/ImportManager.h"
#include "import/PictureSearch.h"
#include "import/SelectCameraDlg.h"

IMPLEMENT_DYNCREATE(CImportPhotoTopFormView, CPaneView)

BEGIN_MESSAGE_MAP(CImportPhotoTopFormView, CPaneView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
    ON_COMMAND(kSelectDeviceId, &CImportPhotoTopFormView::OnSelectDevice)
    ON_COMMAND(kImportId, &CImportPhotoTopFormView::OnImport)
    ON_COMMAND(kFinishId, &CImportPhotoTopFormView::OnFinish)
    ON_COMMAND(kHelpId, &CImportPhotoTopFormView::OnHelp)
END_MESSAGE_MAP()

namespace {
const int kMargin = 8;
const COLORREF kBackground = RGB(236, 240, 246);

// The buttons in their order on the strip: command, picture in
// "images\importphoto", tooltip key.
struct ButtonSpec {
    UINT id;
    const char* picture;
    const char* tip;
};
// The positions matter: OnSize puts 0 and 1 on the left and 2 to 4 on the right, and the device
// menu opens under button 0. Finish and cancel share one command, so both run OnFinish.
const ButtonSpec kButtons[5] = {
    {CImportPhotoTopFormView::kSelectDeviceId, "selectdevice.bmp", "IMPORT_PHOTO_SELECTDEVICE"},
    {CImportPhotoTopFormView::kImportId, "import.bmp", "IMPORT_PHOTO_IMPORT"},
    {CImportPhotoTopFormView::kFinishId, "finish.bmp", "IDC_CUSTOMER_ORDER_FINISH_TIPS"},
    {CImportPhotoTopFormView::kFinishId, "cancel.bmp", "IDC_CUSTOMER_ORDER_CANCLE_TIPS"},
    {CImportPhotoTopFormView::kHelpId, "help.bmp", "IMPORT_PHOTO_HELP"},
};

}  // namespace

// The framework creates the view without arguments, so the database, manager and host arrive later
// and are tested for null wherever they are used. The camera object exists from here on and needs
// no such test.
CImportPhotoTopFormView::CImportPhotoTopFormView() : m_camera(new CCaptureVideo) {}

CImportPhotoTopFormView::~CImportPhotoTopFormView()
{
    if (m_hBrush)
        ::DeleteObject(m_hBrush);
}

int CImportPhotoTopFormView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CPaneView::OnCreate(lpcs) == -1)
        return -1;
    m_hBrush = ::CreateSolidBrush(kBackground);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (int i = 0; i < 5; ++i)
        if (!CreateImportButton(m_buttons[i], this, kButtons[i].id, kButtons[i].picture, CString(),
                                LangString(kButtons[i].tip), kBackground))
            return -1;
    // Made with no size, since OnSize places it. For a child window the menu argument carries the
    // control's id.
    m_hProgress = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_ENDELLIPSIS, 0, 0, 0, 0,
                                  m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kProgressLabelId)),
                                  GetModuleHandleA(nullptr), nullptr);
    if (!m_hProgress)
        return -1;
    ::SendMessageA(m_hProgress, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return 0;
}

void CImportPhotoTopFormView::OnSize(UINT nType, int cx, int cy)
{
    CPaneView::OnSize(nType, cx, cy);
    // Source and Import on the left, finish, cancel and help on the right,
    // the run's progress between them; each button as large as its picture.
    int height = 0;
    // A button that has no window yet is skipped, so a size message during creation does no harm.
    for (CImageButton& button : m_buttons)
        if (button.GetSafeHwnd()) {
            CRect r;
            button.GetWindowRect(&r);
            height = (std::max)(height, static_cast<int>(r.Height()));
        }
    // With cy 60 and a tallest button of 40, top is 10, and a button 30 high is then placed at 15.
    // A strip lower than its buttons starts them at 0 instead of above the edge.
    const int top = (std::max)((cy - height) / 2, 0);
    // Moves a button without changing its size and answers its width. The rectangle is in screen
    // coordinates, but only its width and height are used, so it needs no conversion.
    auto place = [&](CImageButton& button, int x) {
        CRect r;
        button.GetWindowRect(&r);
        button.MoveWindow(x, top + (height - r.Height()) / 2, r.Width(), r.Height());
        return static_cast<int>(r.Width());
    };
    int left = kMargin;
    for (int i = 0; i < 2; ++i)
        if (m_buttons[i].GetSafeHwnd()) {
            const int width = place(m_buttons[i], left);
            left += width + kMargin;
        }
    // Placed from the right edge inwards, help first. With cx 600 and buttons 50 wide, help is at
    // 542, cancel at 484 and finish at 426, which leaves right at 418 as the end of the progress
    // label.
    int right = cx - kMargin;
    for (int i = 4; i >= 2; --i)
        if (m_buttons[i].GetSafeHwnd()) {
            CRect r;
            m_buttons[i].GetWindowRect(&r);
            right -= r.Width();
            place(m_buttons[i], right);
            right -= kMargin;
        }
    if (m_hProgress)
        ::MoveWindow(m_hProgress, left, top + (height - 14) / 2, (std::max)(right - left, 0), 16, TRUE);
}

BOOL CImportPhotoTopFormView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    HDC dc = pDC->GetSafeHdc();
    // The old brush is selected again because a brush must not be deleted while a device context
    // still holds it.
    HGDIOBJ old = ::SelectObject(dc, m_hBrush);
    ::PatBlt(dc, 0, 0, client.Width(), client.Height(), PATCOPY);
    ::SelectObject(dc, old);
    // Tells Windows that the background is done, so that it does not erase it again.
    return TRUE;
}

void CImportPhotoTopFormView::OnDestroy()
{
    // The scanner and the camera are let go while the window still exists. The manager is detached
    // before the view goes, because its observer holds a pointer to this view.
    Unload();
    CloseCamera();
    SetImportManager(nullptr, nullptr);
    CPaneView::OnDestroy();
}

void CImportPhotoTopFormView::SetImportManager(CAlbumDB* db, CImportManager* manager)
{
    // The old manager is detached only when it really changes. Its pending device is cleared only
    // if it is this view, since another screen may have registered itself there meanwhile.
    if (m_pManager && m_pManager != manager) {
        m_pManager->SetObserver(nullptr);
        m_pManager->SetMessageOwner(nullptr);
        if (m_pManager->GetPendingDevice() == this)
            m_pManager->SetPendingDevice(nullptr);
    }
    m_pDB = db;
    m_pManager = manager;
    if (!manager)
        return;
    // A camera started before the manager was known is registered now, as ChooseCamera could not
    // do it then.
    if (m_bCapturing)
        manager->SetPendingDevice(this);
    manager->SetMessageOwner(GetParentFrame() ? GetParentFrame()->m_hWnd : m_hWnd);
    // Each event updates the label; the host hears only of progress and of the end. At the end the
    // progress window is closed off first and the thumbnails are refreshed after it.
    manager->SetObserver([this](CImportManager::ImportEvent event, const CString& progress) {
        if (m_hProgress)
            ::SetWindowTextA(m_hProgress, progress);
        if (event == CImportManager::kImportProgress && m_host.runProgress)
            m_host.runProgress(progress);
        if (event == CImportManager::kImportFinished && m_host.runEnded)
            m_host.runEnded();
        if (event == CImportManager::kImportFinished && m_host.refreshStaged)
            m_host.refreshStaged();
    });
}

// Two paths give an ImportRoot with two Import children, each with Action "Image" and the path as
// Name. Clips get the same Action, because StartRun tells the manager separately whether the run
// is for video. The root is not attached to the document here.
XmlElementPtr CImportPhotoTopFormView::MakeImportList(const std::vector<CString>& paths) const
{
    XmlElementPtr root;
    IXMLDOMDocument* document = m_pDB ? m_pDB->GetXmlDocument() : nullptr;
    // Held until the list is complete, since the document is shared with other users of the lock.
    CXmlDocumentLock lock;
    if (!document || FAILED(document->createElement(_bstr_t("ImportRoot"), root.GetAddressOf())))
        return nullptr;
    for (const CString& path : paths) {
        IXMLDOMNode* node = AppendXMLChild(document, root.Get(), "Import");
        if (!node)
            continue;
        XmlElementPtr child;
        node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(child.GetAddressOf()));
        // The child pointer has its own reference from QueryInterface, so the one AppendXMLChild
        // gave is released here.
        node->Release();
        SetXMLAttribute(child.Get(), "Action", "Image");
        SetXMLAttribute(child.Get(), "Name", path);
    }
    return root;
}

bool CImportPhotoTopFormView::StartRun(IXMLDOMElement* list)
{
    if (!list || !m_pManager)
        return false;
    {
        // The lock covers only the look at the list and is released before the manager is called.
        CXmlDocumentLock lock;
        if (GetXMLChildElements(list).empty())
            return false;
    }
    // Set before the start, so that the run begins with the right kind. The host is told only of a
    // run that did start.
    m_pManager->SetVideoMode(m_bVideo);
    if (!m_pManager->StartImport(list))
        return false;
    if (m_host.runStarted)
        m_host.runStarted();
    return true;
}

void CImportPhotoTopFormView::OnSelectDevice()
{
    HMENU menu = ::CreatePopupMenu();
    if (!menu)
        return;
    std::vector<CString> drives;
    GetRemovableDrives(drives);
    UINT id = kFirstDriveId;
    for (const CString& drive : drives)
        ::AppendMenuA(menu, MF_STRING, id++, drive);
    if (drives.size() > 1)
        ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    // Scanner sources give pictures, no clips.
    m_scanners = m_bVideo ? std::vector<CString>() : ListScanners();
    // Scanner ids go on where the drives' ids end: with two drives at 8001 and 8002, the first
    // scanner is 8003. The names and this id are kept in members so that ChooseSource can turn an
    // id back into a name.
    m_firstScannerId = id;
    for (const CString& scanner : m_scanners)
        ::AppendMenuA(menu, MF_STRING, id++, scanner);
    if (m_scanners.size() > 1)
        ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(menu, MF_STRING, kFilesId, LangString("IDS_IMPORTFILE_FILETITLE"));
    if (m_bCapturing) {
        // A still is a picture: the video screen files only clips.
        if (!m_bVideo)
            ::AppendMenuA(menu, MF_STRING, kTakePictureId, LangString("IDS_TAKE_PICTURE"));
        // The camera cannot be stopped while a clip is being recorded.
        ::AppendMenuA(menu, MF_STRING | (m_camera->IsRecording() ? MF_GRAYED : 0), kStopCameraId,
                      LangString("IDS_STOP_CAMERA"));
    } else {
        ::AppendMenuA(menu, MF_STRING, kCameraId, LangString("IDS_IMPORTFILE_CAMERA"));
    }
    CRect button;
    m_buttons[0].GetWindowRect(&button);
    // With TPM_RETURNCMD the chosen id is returned instead of being sent as a command. A dismissed
    // menu returns 0, which ChooseSource ignores.
    const UINT chosen = static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, button.left, button.bottom, 0, m_hWnd,
                         nullptr));
    char text[MAX_PATH] = {0};
    // The item's text must be read before the menu is destroyed. It is the drive's root; for a
    // scanner it is read too but not used.
    if (chosen >= kFirstDriveId && chosen < kTakePictureId)
        ::GetMenuStringA(menu, chosen, text, sizeof(text), MF_BYCOMMAND);
    ::DestroyMenu(menu);
    ChooseSource(chosen, text);
}

void CImportPhotoTopFormView::ChooseSource(UINT id, const CString& driveRoot)
{
    if (id <= 8000)
        return;
    switch (id) {
    case kCameraId:
        ChooseCamera();
        return;
    case kStopCameraId:
        StopCamera();
        return;
    case kTakePictureId:
        TakePicture();
        return;
    case kFilesId:
        ChooseFiles();
        return;
    default:
        break;
    }
    // Drives and scanners share one range of ids, so scanners are tested first. With the first
    // scanner at 8003 and two of them, 8004 gives index 1, while 8002 falls through to the drive
    // search.
    if (!m_scanners.empty() && id >= m_firstScannerId && id < m_firstScannerId + m_scanners.size()) {
        AcquireFrom(m_scanners[id - m_firstScannerId]);
        return;
    }
    std::vector<CString> found;
    SearchFiles(driveRoot, found, m_bVideo ? "*.avi;*.mpg" : "*.jpg;");
    if (found.empty())
        return;
    XmlElementPtr list = MakeImportList(found);
    StartRun(list.Get());
}

void CImportPhotoTopFormView::ChooseCamera()
{
    std::vector<CString> devices;
    if (!ListCaptureDevices(devices) || devices.empty()) {
        AfxMessageBox(LangString("IDS_NO_CAMERA"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // A single camera is taken without asking.
    int device = 0;
    if (devices.size() > 1) {
        CSelectCameraDlg picker(GetParentFrame());
        if (picker.DoModal() != IDOK || picker.GetDeviceIndex() < 0) {
            AfxMessageBox(LangString("IDS_NOSELECTED_CAMERA"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        device = picker.GetDeviceIndex();
    }
    HWND owner = m_host.cameraWindow ? m_host.cameraWindow() : nullptr;
    if (!owner)
        owner = m_hWnd;
    // Set before the preview starts, so that a camera lost right after the start is already
    // handled.
    m_camera->SetLostHandler([this]() { OnCameraLost(); });
    // A graph that cannot be made has said why; a device that cannot be
    // bound is one that went away since it was listed.
    const HRESULT hr = m_camera->StartPreview(device, owner);
    // Compared with 0 and not tested with SUCCEEDED, because the answer 1 is a failure here but
    // would pass as success.
    if (hr != 0) {
        CloseCamera();
        if (hr == 1)
            AfxMessageBox(LangString("IDS_NO_CAMERA"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Set only once the preview runs. As the pending device, the view can be told through
    // ReleaseDevice to give the camera up.
    m_bCapturing = true;
    if (m_pManager)
        m_pManager->SetPendingDevice(this);
}

std::vector<CString> CImportPhotoTopFormView::ListScanners()
{
    // After a failure the names are dropped, so the menu never offers part of a list.
    std::vector<CString> names;
    if (!InitTwain(m_hWnd, &names))
        names.clear();
    return names;
}

bool CImportPhotoTopFormView::AcquireFrom(const CString& source)
{
    std::vector<CString> names;
    // A source still open from an earlier acquisition is closed first, so
    // the one asked for is the one opened.
    CloseSource();
    // Each step needs the one before it, and the chain stops at the first that fails; whichever it
    // is, the user gets the same message.
    if (!InitTwain(m_hWnd, &names) || !SelectSource(source) || !Acquire(-1)) {
        AfxMessageBox(LangString("IDS_SCANNER_FAILED"), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

BOOL CImportPhotoTopFormView::PreTranslateMessage(MSG* pMsg)
{
    // A TWAIN source reports through the application's message loop, so each message is shown to
    // it before the normal handling goes on.
    if (pMsg)
        ProcessMessage(*pMsg);
    return CPaneView::PreTranslateMessage(pMsg);
}

// A packed DIB is a header, a colour table and the rows in one block. The header's fields are
// checked against the block's size before anything behind it is read. The caller owns the returned
// bitmap and must delete it.
HBITMAP CImportPhotoTopFormView::BitmapFromPackedDib(const void* dib, size_t size)
{
    if (!dib || size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(dib);
    const int bits = header->biBitCount;
    // A negative height is allowed and means that the rows run from top to bottom. Requiring
    // BI_RGB excludes colour masks, so that behind the header comes the colour table and then the
    // rows.
    if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > size || header->biWidth <= 0 ||
        header->biHeight == 0 || header->biPlanes != 1 || header->biCompression != BI_RGB ||
        !(bits == 1 || bits == 4 || bits == 8 || bits == 24))
        return nullptr;
    // A count of 0 means a full table: 256 entries at 8 bits. A count of 16 at 8 bits gives 16
    // entries, and one too large for the depth is taken as a full table.
    const uint64_t colours = bits <= 8 ? (header->biClrUsed && header->biClrUsed < (1u << bits) ? header->biClrUsed
                                                                                               : (1u << bits))
                                       : 0;
    // Rows are padded to four bytes: 10 pixels at 8 bits are 80 bits, (80 + 31) / 32 is 3, so 12
    // bytes. The 64-bit arithmetic keeps a very large width from overflowing.
    const uint64_t stride = ((static_cast<uint64_t>(header->biWidth) * bits + 31) / 32) * 4;
    // Widened before the sign is changed, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    const uint64_t rows = header->biHeight < 0 ? -static_cast<int64_t>(header->biHeight) : header->biHeight;
    // For 10 by 20 pixels at 8 bits with a full table and a 40-byte header this is 40 + 1024 =
    // 1064, and with 20 rows of 12 bytes the block must hold 1304.
    const uint64_t offset = header->biSize + colours * sizeof(RGBQUAD);
    // Every row must be there: a picture cut short is no picture.
    if (offset + stride * rows > size)
        return nullptr;
    // The screen's device context gives the bitmap the display's colour format.
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateDIBitmap(screen, header, CBM_INIT, static_cast<const BYTE*>(dib) + offset,
                                      reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

void CImportPhotoTopFormView::CopyImage(HANDLE dib, const TW_IMAGEINFO&)
{
    // This is the size of the memory block, which may be larger than the picture, so
    // BitmapFromPackedDib asks only that it be large enough.
    const size_t size = ::GlobalSize(dib);
    const void* data = ::GlobalLock(dib);
    HBITMAP bitmap = data ? BitmapFromPackedDib(data, size) : nullptr;
    if (data)
        ::GlobalUnlock(dib);
    if (!bitmap) {
        AfxMessageBox(LangString("IDS_SCAN_BROKEN"), MB_OK | MB_ICONWARNING);
        return;
    }
    // The bitmap is deleted right after the call whether it was staged or not, so ImportBitmap
    // must not keep the handle.
    const bool staged = m_pManager && m_pManager->ImportBitmap(bitmap);
    ::DeleteObject(bitmap);
    if (staged && m_host.refreshStaged)
        m_host.refreshStaged();
}

void CImportPhotoTopFormView::ResizeCameraPicture()
{
    if (m_bCapturing)
        m_camera->ResizeVideoWindow();
}

bool CImportPhotoTopFormView::TakePicture()
{
    // Video mode is refused here as well as left out of the menu, since TakePicture can also be
    // called directly.
    if (!m_bCapturing || !m_pManager || m_bVideo)
        return false;
    HBITMAP still = m_camera->TakeStill(2000);
    if (!still) {
        AfxMessageBox(LangString("IDS_CAMERA_NO_PICTURE"), MB_OK | MB_ICONWARNING);
        return false;
    }
    const bool staged = m_pManager->ImportBitmap(still);
    ::DeleteObject(still);
    if (staged && m_host.refreshStaged)
        m_host.refreshStaged();
    return staged;
}

void CImportPhotoTopFormView::StopCamera()
{
    // The menu greys this command during a recording, but other callers come here directly. The
    // video pane finishes its recording before it calls.
    if (m_camera->IsRecording())
        return;
    CloseCamera();
    if (m_host.refreshStaged)
        m_host.refreshStaged();
}

void CImportPhotoTopFormView::ReleaseDevice()
{
    // Asked before the camera is closed, because closing ends the recording. The handler runs
    // afterwards, when the clip's file is complete.
    const bool recording = m_camera->IsRecording();
    CloseCamera();
    if (recording && m_onCameraLost)
        m_onCameraLost();
    if (m_host.refreshStaged)
        m_host.refreshStaged();
}

void CImportPhotoTopFormView::CloseCamera()
{
    m_camera->ReleaseDevice();
    m_bCapturing = false;
    // Called on every way out, also when no camera runs, so another screen's registration must be
    // left alone.
    if (m_pManager && m_pManager->GetPendingDevice() == this)
        m_pManager->SetPendingDevice(nullptr);
}

void CImportPhotoTopFormView::OnCameraLost()
{
    // The clip being recorded was closed as it stood; the picture is gone.
    CloseCamera();
    // The camera is already closed at this point, because the message box handles messages while
    // it is open and the strip must not still count as capturing.
    AfxMessageBox(LangString("IDS_CAMERA_LOST"), MB_OK | MB_ICONWARNING);
    // Called whether or not a clip was being recorded, unlike in ReleaseDevice; the video pane's
    // handler checks that itself.
    if (m_onCameraLost)
        m_onCameraLost();
    if (m_host.refreshStaged)
        m_host.refreshStaged();
}

void CImportPhotoTopFormView::ChooseFiles()
{
    // Pairs of label and pattern, each ended by a zero character. The literal's own final zero
    // makes the double zero that ends the list.
    const char* filter = m_bVideo ? "Video Files(*.avi;*.mpg)\0*.avi;*.mpg\0" : "Image Files (*.jpg)\0*.jpg\0";
    CImportFileDlg dialog(filter, m_bVideo, m_pDB ? m_pDB->GetXmlDocument() : nullptr, GetParentFrame());
    if (dialog.DoModal() != IDOK)
        return;
    // Insert built the list itself; Open answered the chosen names.
    XmlElementPtr list = dialog.GetImportList();
    if (!list)
        list = MakeImportList(dialog.GetPathNames());
    StartRun(list.Get());
}

void CImportPhotoTopFormView::OnImport()
{
    ImportStaged();
}

void CImportPhotoTopFormView::ImportStaged()
{
    // Refused while a run is going, as its remaining files would not be staged yet.
    if (!m_pManager || !m_pDB || m_pManager->IsImportRunning())
        return;
    // What the camera made is filed with the rest: it stops first, and a
    // clip it was recording is ended and kept as Stop recording keeps it.
    if (m_bCapturing)
        ReleaseDevice();
    if (m_pManager->CountStagedFiles() <= 0) {
        AfxMessageBox(LangString("IDS_IMPORT_NOTHING"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Stays 0 when the host names no album.
    const int32_t preselect = m_host.lastShownAlbum ? m_host.lastShownAlbum() : 0;
    CSelectAlbumDlg picker(*m_pDB, *m_pManager, m_bVideo ? "V" : "L", preselect, GetParentFrame());
    picker.SetNewAlbumEditor(m_host.newAlbum);
    // Cancelling returns before anything is cleared, so the staged pictures stay for another try.
    if (picker.DoModal() != IDOK)
        return;
    m_pManager->ClearStagedList();
    LeaveImportView(picker.GetCategoryUID(), picker.GetAlbumUID());
}

void CImportPhotoTopFormView::OnFinish()
{
    // The camera goes with the screen: it stops first, and a clip it was
    // recording is ended and kept, so that the question counts it.
    if (m_bCapturing)
        ReleaseDevice();
    if (!MayDiscardStaged())
        return;
    LeaveImportView();
}

bool CImportPhotoTopFormView::MayDiscardStaged()
{
    // Without a manager nothing can be lost, so leaving is allowed.
    const int32_t only = m_pManager ? m_pManager->CountOnlyCopies() : 0;
    if (only <= 0)
        return true;
    CString text;
    text.Format(LangString("IDS_IMPORT_ONLY_COPIES"), only);
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDNO:
        return true;
    case IDYES:
        // Filed and left, or still here when the picker was cancelled.
        ImportStaged();
        // False even when the pictures were filed: ImportStaged has then left the screen itself,
        // and a true answer would make OnFinish leave it a second time.
        return false;
    default:
        return false;
    }
}

void CImportPhotoTopFormView::LeaveImportView(int32_t category, int32_t album)
{
    CloseCamera();
    if (m_pManager) {
        // The run is stopped before its folder is deleted, since it would otherwise go on staging
        // files there.
        if (m_pManager->IsImportRunning())
            m_pManager->StopImport();
        m_pManager->DeleteTempFolder();
        m_pManager->SetStagedTotal(0);
        // Entries of a run that was left must not match a picture of the
        // same name staged later.
        m_pManager->ClearStagedList();
    }
    if (m_hProgress)
        ::SetWindowTextA(m_hProgress, "");
    // Comes last, when the staging area is already empty. After finish or cancel both numbers are
    // 0, and no particular album is opened.
    if (m_host.leave)
        m_host.leave(category, album);
}

void CImportPhotoTopFormView::OnHelp()
{
    if (m_host.help)
        m_host.help();
}
