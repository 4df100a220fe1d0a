/*
 * Lets the user recompress one clip into an AVI file with a chosen video compressor.
 * ProbeMediaFile has to run before OnInitDialog, because it builds the output path and reads the
 * picture size by which FillCompressors preselects a compressor. A start rebinds the selection and
 * hands the filter to CVideoCompressor::Compress, which reports back through a callback on each
 * progress step. That callback pumps window messages, so the dialog's own handlers can run in the
 * middle of a compression; m_bRunning and m_bCancel are how they and the run tell each other what
 * is going on.
 */
#include "edit/CompressVideoDlg.h"

#include <dshow.h>
#include <vfw.h>

#include <cstring>
#include <vector>

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "edit/VideoCompressor.h"
#include "resources/resource.h"

const char CCompressVideoDlg::kHelpURL[] = "http://www.vellumar.com/help/videoformats.htm";

namespace {
// The run's own texts and the language keys that carry them in both
// languages.
const struct {
    // Matched whole and case-sensitively, so a message reworded where it is raised loses its
    // translation until its entry here is changed too.
    const char* text;
    const char* key;
} kMessageKeys[] = {
    {"Could not create CLSID_MediaDet", "IDS_COMPRESSVIDEO_NO_DETECTOR"},
    {"Failed to put filename", "IDS_COMPRESSVIDEO_PUT_FILENAME"},
    {"Failed to get output streams", "IDS_COMPRESSVIDEO_OUTPUT_STREAMS"},
    {"Failed to put current stream", "IDS_COMPRESSVIDEO_CURRENT_STREAM"},
    {"Failed to get stream type", "IDS_COMPRESSVIDEO_STREAM_TYPE"},
    {"Failed to create system enumerator", "IDS_COMPRESSVIDEO_SYSTEM_ENUMERATOR"},
    {"Failed to create class enumerator", "IDS_COMPRESSVIDEO_CLASS_ENUMERATOR"},
    {"GetCompressor received invalid pointer", "IDS_COMPRESSVIDEO_INVALID_POINTER"},
    {"Failed to bind to object", "IDS_COMPRESSVIDEO_BIND"},
    {"The filename is too long.", "IDS_COMPRESSVIDEO_NAME_TOO_LONG"},
    {"The specified input file does not exist.\r\n\r\nPlease provide a valid media filename.",
     "IDS_COMPRESSVIDEO_NO_INPUT"},
    {"Could not create a graph", "IDS_COMPRESSVIDEO_NO_GRAPH"},
    {"Could not setup capture graph", "IDS_COMPRESSVIDEO_CAPTURE_GRAPH"},
    {"Could not load source filter for file", "IDS_COMPRESSVIDEO_SOURCE_FILTER"},
    {"Could not create SampleGrabber from Qedit.dll", "IDS_COMPRESSVIDEO_NO_GRABBER"},
    {"Could not set sample grabber's media type", "IDS_COMPRESSVIDEO_GRABBER_TYPE"},
    {"Cannot set up MUX and File Writer", "IDS_COMPRESSVIDEO_MUX"},
    {"Could not add VideoGrabber to the graph", "IDS_COMPRESSVIDEO_ADD_GRABBER"},
    {"Cannot connect up video chain", "IDS_COMPRESSVIDEO_VIDEO_CHAIN"},
    {"Could not add audio filter to graph", "IDS_COMPRESSVIDEO_ADD_AUDIO"},
    {"Could not connect audio source to grabber", "IDS_COMPRESSVIDEO_AUDIO_SOURCE"},
    {"Could not connect audio to mux", "IDS_COMPRESSVIDEO_AUDIO_MUX"},
    {"Could not SetSyncSource NULL on the graph", "IDS_COMPRESSVIDEO_SYNC_SOURCE"},
    {"Could not read input file seeking capabilities", "IDS_COMPRESSVIDEO_SEEKING"},
    {"Could not set interleaving mode", "IDS_COMPRESSVIDEO_INTERLEAVE_MODE"},
    {"Could not put interleave time", "IDS_COMPRESSVIDEO_INTERLEAVE_TIME"},
    {"Could not run compression graph", "IDS_COMPRESSVIDEO_RUN"},
};

// The size of the video stream of an AVI file; false when it has none.
bool ReadAviSize(const char* path, int32_t* width, int32_t* height)
{
    // Must be balanced by AVIFileExit, which is why the function has no early return.
    AVIFileInit();
    bool found = false;
    PAVIFILE file = nullptr;
    PAVISTREAM video = nullptr;
    // The second call runs only when the file opened. Whatever was not obtained stays null, and
    // the cleanup below goes by that.
    if (AVIFileOpenA(&file, path, OF_READ | OF_SHARE_DENY_NONE, nullptr) == 0 &&
        AVIFileGetStream(file, &video, streamtypeVIDEO, 0) == 0) {
        BITMAPINFOHEADER header = {};
        LONG size = sizeof(header);
        // A negative biHeight marks a top-down bitmap, so -480 is reported as 480.
        if (AVIStreamReadFormat(video, AVIStreamStart(video), &header, &size) == 0) {
            *width = header.biWidth;
            *height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
            found = true;
        }
    }
    if (video)
        AVIStreamRelease(video);
    if (file)
        AVIFileRelease(file);
    AVIFileExit();
    return found;
}
}  // namespace

// The result points to a string literal in the table: it stays valid for the whole run and is not
// to be freed.
const char* CompressMessageKey(const char* text)
{
    for (const auto& message : kMessageKeys)
        if (std::strcmp(message.text, text) == 0)
            return message.key;
    return nullptr;
}

IMPLEMENT_DYNAMIC(CCompressVideoDlg, CDialog)

BEGIN_MESSAGE_MAP(CCompressVideoDlg, CDialog)
    ON_BN_CLICKED(IDC_COMPRESSVIDEO_START, &CCompressVideoDlg::OnStart)
    ON_CBN_SELCHANGE(IDC_COMPRESSVIDEO_COMPRESSOR, &CCompressVideoDlg::OnSelectCompressor)
END_MESSAGE_MAP()

CCompressVideoDlg::CCompressVideoDlg(CWnd* pParent) : CDialog(IDD_COMPRESSVIDEO, pParent) {}

CCompressVideoDlg::~CCompressVideoDlg()
{
    // Gives up the reference taken by the last successful BindSelected.
    if (m_pCompressor)
        m_pCompressor->Release();
}

void CCompressVideoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The members are attached to their windows on the first exchange, so none of these controls
    // can be used before CDialog::OnInitDialog has run.
    DDX_Control(pDX, IDC_COMPRESSVIDEO_DESCRIPTION, m_description);
    DDX_Control(pDX, IDC_COMPRESSVIDEO_START, m_btnStart);
    DDX_Control(pDX, IDC_COMPRESSVIDEO_COMPRESSOR, m_cbCompressors);
    DDX_Control(pDX, IDC_COMPRESSVIDEO_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_COMPRESSVIDEO_HELP, m_helpLink);
}

void CCompressVideoDlg::ShowMessage(const CString& message)
{
    // A message without an entry in the table goes to LangString as it is, which lets callers pass
    // a language key directly. The cast gives both branches of the conditional the same type.
    const char* key = CompressMessageKey(message);
    AfxMessageBox(LangString(key ? key : static_cast<const char*>(message)), MB_OK | MB_ICONWARNING);
}

bool CCompressVideoDlg::ProbeMediaFile(const char* tempFolder)
{
    CString folder = tempFolder;
    if (!folder.IsEmpty() && folder.Right(1) != "\\")
        folder += "\\";
    if (!folder.IsEmpty())
        CreateDirectoryRecursive(folder);
    // The source's own name, with the extension of what is written.
    CString name = m_strSource.Mid(m_strSource.ReverseFind('\\') + 1);
    // Only the last extension goes: "D:\clips\trip.day1.mov" with folder "C:\tmp" gives
    // "C:\tmp\trip.day1.avi". A dot in first place is not taken for an extension, so ".clip"
    // becomes ".clip.avi".
    const int dot = name.ReverseFind('.');
    if (dot > 0)
        name = name.Left(dot);
    m_strOutput = folder + name + ".avi";
    if (::GetFileAttributesA(m_strOutput) != INVALID_FILE_ATTRIBUTES)
        ::DeleteFileA(m_strOutput);
    CString error;
    if (!CVideoCompressor::ProbeMediaFile(m_strSource, &error, &m_nSourceWidth, &m_nSourceHeight, &m_sourceSound)) {
        ShowMessage(error);
        return false;
    }
    return true;
}

BOOL CCompressVideoDlg::OnInitDialog()
{
    // Comes first because it triggers DoDataExchange, which attaches the controls used below.
    CDialog::OnInitDialog();
    m_font.Apply(AfxGetResourceHandle(), this, IDD_COMPRESSVIDEO, 96.0);
    TranslateDialogTexts(this, IDD_COMPRESSVIDEO, false);
    m_description.SetText(LangString("IDD_COMPRESSVIDEO_DESCRIPTION"));
    m_description.SetTextFont("Arial", 14);
    m_btnStart.SetWindowText(LangString("IDD_BUTTON_START"));
    m_helpLink.SetWindowText(LangString("IDD_WEB_HELP"));
    m_helpLink.SetURL(kHelpURL);
    m_helpLink.SetUnderlineMode(CHyperLinkCtrl::ulAlways);
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    FillCompressors();
    return TRUE;
}

void CCompressVideoDlg::FillCompressors()
{
    m_cbCompressors.ResetContent();
    std::vector<CString> names;
    CString error;
    if (!CVideoCompressor::ListCompressors(&names, &error)) {
        ShowMessage(error);
        return;
    }
    // The position in the combo box is later passed to BindCompressor as the compressor's index,
    // so the box has to keep the order of names. A sorted box would bind a different compressor
    // from the one shown.
    for (const CString& name : names)
        m_cbCompressors.AddString(name);
    if (!names.empty()) {
        // The first compressor that takes the clip's frames: the list's
        // first may not (Wine's Cinepak takes no 24-bit frames), and Start
        // without a choice would fail.
        int chosen = 0;
        // With an unknown picture size nothing can be tried out and entry 0 is taken, as it is
        // when no compressor accepts the size.
        if (m_nSourceWidth > 0 && m_nSourceHeight > 0)
            for (int i = 0; i < static_cast<int>(names.size()); ++i)
                if (CVideoCompressor::CompressorAccepts(i, m_nSourceWidth, m_nSourceHeight)) {
                    chosen = i;
                    break;
                }
        // SetCurSel sends no CBN_SELCHANGE, so the binding has to be made by hand here.
        m_cbCompressors.SetCurSel(chosen);
        BindSelected();
    }
}

bool CCompressVideoDlg::BindSelected()
{
    // The old filter and its code are cleared before the new binding is tried. After a failure the
    // pointer is null, and neither the destructor nor the next call releases the same filter
    // twice.
    if (m_pCompressor) {
        m_pCompressor->Release();
        m_pCompressor = nullptr;
    }
    m_compressorFourCC = 0;
    const int index = m_cbCompressors.GetCurSel();
    CString error;
    // GetCurSel answers -1 when nothing is selected; that case gets a text from the table, so it
    // is shown translated like the others.
    if (index >= 0)
        m_pCompressor = CVideoCompressor::BindCompressor(index, &error, &m_compressorFourCC);
    else
        error = "Failed to bind to object";
    if (!m_pCompressor) {
        ShowMessage(error);
        return false;
    }
    return true;
}

void CCompressVideoDlg::OnSelectCompressor()
{
    // A selection message can be pumped during a run, and rebinding then would release the filter
    // Compress is working with.
    if (!m_bRunning)
        BindSelected();
}

bool CCompressVideoDlg::PumpMessages()
{
    MSG msg;
    // Empties the queue without waiting, so an idle dialog does not hold up the compression.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessage has already removed the quit message. Unless it is posted again, the outer
        // message loops would never see it and the program would stay open.
        if (msg.message == WM_QUIT) {
            // The program is closing: the run ends and the quit goes on.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        // IsDialogMessage handles keys such as Tab, Enter and Escape. A message it has taken must
        // not be dispatched a second time.
        if (!m_hWnd || !::IsDialogMessageA(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return true;
}

bool CCompressVideoDlg::RunCompression()
{
    // Windows' classic path limit is 260 characters with the closing null, which leaves 259 for
    // the name.
    if (m_strSource.GetLength() > 259) {
        ShowMessage("The filename is too long.");
        return false;
    }
    if (::GetFileAttributesA(m_strSource) == INVALID_FILE_ATTRIBUTES) {
        ShowMessage("The specified input file does not exist.\r\n\r\nPlease provide a valid media filename.");
        return false;
    }
    // Each run binds the filter anew instead of reusing the one bound at selection or used by an
    // earlier attempt.
    if (!BindSelected())
        return false;
    // Both flags are set before Compress, as its callback may already dispatch a click or a
    // cancel.
    m_bCancel = false;
    m_bRunning = true;
    m_btnStart.EnableWindow(FALSE);
    m_cbCompressors.EnableWindow(FALSE);
    CString error;
    const CVideoCompressor::Result result = CVideoCompressor::Compress(
        m_strSource, m_strOutput, m_pCompressor, m_compressorFourCC,
        [this](int percent) {
            if (m_progress.GetSafeHwnd())
                m_progress.SetPos(percent);
            // Pumping comes before the flag is read, so a cancel clicked just now stops the run on
            // this very step. Returning false is the request to stop.
            if (!PumpMessages())
                m_bCancel = true;
            return !m_bCancel;
        },
        &error);
    m_bRunning = false;
    if (m_progress.GetSafeHwnd())
        m_progress.SetPos(0);
    if (m_btnStart.GetSafeHwnd()) {
        m_btnStart.EnableWindow(TRUE);
        m_cbCompressors.EnableWindow(TRUE);
    }
    // A run the user cancelled ends without a message, even if it comes back as failed.
    if (result == CVideoCompressor::kFailed && !m_bCancel)
        ShowMessage(error);
    if (result != CVideoCompressor::kDone)
        return false;
    // The answer is not checked: if the size cannot be read, the output fields keep their values
    // and the run still counts as done.
    ReadAviSize(m_strOutput, &m_nOutputWidth, &m_nOutputHeight);
    return true;
}

void CCompressVideoDlg::OnStart()
{
    // Enter reaches this through OnOK even while the button is disabled, so the flag is what keeps
    // a second run from starting inside the first.
    if (m_bRunning)
        return;
    // After a failure the dialog stays open, and another compressor can be chosen.
    if (RunCompression())
        EndDialog(IDOK);
}

void CCompressVideoDlg::OnOK()
{
    // Enter starts the run, as the default button does.
    OnStart();
}

void CCompressVideoDlg::OnCancel()
{
    // During a run this is called from within PumpMessages. The flag makes the callback return
    // false, and DoModal can return only once Compress and OnStart have unwound.
    m_bCancel = true;
    CDialog::OnCancel();
}
