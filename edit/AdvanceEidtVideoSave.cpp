// The video editor's marks, voice note, file dialogs, saving and leaving.
// Saving renders the edited timeline into the import's temporary folder
// (and writes an MPEG clip's render as MPEG there) and puts the new file
// and its thumbnail in the stored video's place only once they are whole.
#include "edit/AdvanceEidtVideoFormView.h"

#include <commdlg.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/DebugLog.h"
#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "edit/MpegClipWriter.h"
#include "import/FrameGrabber.h"
#include "import/ImportManager.h"
#include "library/AlbumDB.h"
#include "library/StoredVideoReplace.h"
#include "picture/PictureHelpers.h"
#include "platform/process/HiddenProcessWin.h"
#include "resources/resource.h"

namespace {
bool g_bHasAnswer = false;
CString g_strAnswer;
// Where ffmpeg.exe is looked for; empty: beside the program.
CString g_strConverterFolder;

CString FileNameOf(const CString& path)
{
    const int slash = path.ReverseFind('\\');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}
}  // namespace

void CAdvanceEidtVideoFormView::SetFileDialogAnswer(const char* path)
{
    g_bHasAnswer = true;
    g_strAnswer = path ? path : "";
}

void CAdvanceEidtVideoFormView::ClearFileDialogAnswer()
{
    g_bHasAnswer = false;
    g_strAnswer.Empty();
}

CString CAdvanceEidtVideoFormView::AskFile(bool save, const char* filter, const char* defaultExt)
{
    if (g_bHasAnswer)
        return g_strAnswer;
    // The framework's filter form ("text|pattern|...") in the dialog's form.
    std::vector<char> filters(filter, filter + std::strlen(filter) + 2);
    for (char& c : filters)
        if (c == '|')
            c = '\0';
    char file[MAX_PATH] = {};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = GetSafeHwnd();
    ofn.lpstrFilter = filters.data();
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof(file);
    ofn.lpstrDefExt = defaultExt;
    ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER |
                (save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    const BOOL chosen = save ? ::GetSaveFileNameA(&ofn) : ::GetOpenFileNameA(&ofn);
    return chosen ? CString(file) : CString();
}

void CAdvanceEidtVideoFormView::ShowLangMessage(const char* key) { AfxMessageBox(LangString(key), MB_OK); }

void CAdvanceEidtVideoFormView::ShowUnreadable(const CString& path)
{
    CString text;
    text.Format(LangString("IDS_EDITVIDEO_UNREADABLE"), static_cast<const char*>(path));
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// --- browsing and the voice note ---------------------------------------------

void CAdvanceEidtVideoFormView::OnBrowseSound()
{
    const CString path = AskFile(false, "Mp3 File (*.mp3)|*.mp3|Wave File (*.wav)|*.wav||", nullptr);
    if (path.IsEmpty())
        return;
    m_strSoundPath = path;
    SetDlgItemText(IDC_EDITVIDEO_SOUNDFILE, path);
}

void CAdvanceEidtVideoFormView::OnBrowsePicture()
{
    const CString path = AskFile(false,
                                 "Avi File (*.avi)|*.avi|Mpeg File (*.mpg;*.mpeg)|*.mpg;*.mpeg|"
                                 "Image File (*.bmp;*.jpg;*.jpeg;*.gif;*.tga)|*.bmp;*.jpg;*.jpeg;*.gif;*.tga||",
                                 nullptr);
    if (path.IsEmpty())
        return;
    m_strPicturePath = path;
    SetDlgItemText(IDC_EDITVIDEO_PIPFILE, path);
}

void CAdvanceEidtVideoFormView::OnRecord()
{
    const CString path = AskFile(true, "WAV File(*.wav)|*.wav||", "wav");
    if (path.IsEmpty())
        return;
    if (AfxMessageBox(LangString("IDS_START_RECORD_AUDIO"), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    bool fileFailed = false;
    if (!m_recorder.Start(path, &fileFailed)) {
        CString text;
        text.Format(LangString(fileFailed ? "IDS_RECORD_NO_FILE" : "IDS_RECORD_NO_INPUT"),
                    static_cast<const char*>(path));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The note becomes the sound to insert once it is recorded.
    m_strSoundPath = path;
    SetDlgItemText(IDC_EDITVIDEO_SOUNDFILE, path);
    EnableControl(IDC_EDITVIDEO_STOPRECORD, true);
    EnableControl(IDC_EDITVIDEO_RECORD, false);
}

void CAdvanceEidtVideoFormView::OnStopRecord()
{
    m_recorder.Stop();
    EnableControl(IDC_EDITVIDEO_STOPRECORD, false);
    EnableControl(IDC_EDITVIDEO_RECORD, true);
}

// --- marks and inserting -------------------------------------------------------

void CAdvanceEidtVideoFormView::OnMarkSound() { MarkPosition(IDC_EDITVIDEO_MARKSOUND); }
void CAdvanceEidtVideoFormView::OnMarkPicture() { MarkPosition(IDC_EDITVIDEO_MARKPIP); }
void CAdvanceEidtVideoFormView::OnMarkCutStart() { MarkPosition(IDC_EDITVIDEO_MARKCUTSTART); }
void CAdvanceEidtVideoFormView::OnMarkCutEnd() { MarkPosition(IDC_EDITVIDEO_MARKCUTEND); }

void CAdvanceEidtVideoFormView::MarkPosition(UINT command)
{
    const bool running = m_renderEngine.IsRunning();
    if (running)
        m_renderEngine.Pause();
    if (AfxMessageBox(LangString("IDS_FRAME_CONFIRM"), MB_YESNO | MB_ICONQUESTION) == IDYES)
        SetMark(command, GetPosition());
    if (running)
        m_renderEngine.Run();
}

void CAdvanceEidtVideoFormView::SetMark(UINT command, double seconds)
{
    switch (command) {
    case IDC_EDITVIDEO_MARKSOUND:
        m_dSoundMark = seconds;
        break;
    case IDC_EDITVIDEO_MARKPIP:
        m_dPictureMark = seconds;
        break;
    case IDC_EDITVIDEO_MARKCUTSTART:
        m_dCutStart = seconds;
        m_dCutStartShown = seconds;
        break;
    case IDC_EDITVIDEO_MARKCUTEND:
        m_dCutEnd = seconds;
        m_dCutEndShown = seconds;
        break;
    default:
        return;
    }
    if (command == IDC_EDITVIDEO_MARKCUTSTART || command == IDC_EDITVIDEO_MARKCUTEND) {
        // A cut is an edit: a saved cut renders, even with nothing else.
        m_bEdited = 1;
        if (GetSafeHwnd())
            UpdateData(FALSE);
    }
}

void CAdvanceEidtVideoFormView::OnInsertSound()
{
    UpdateData(TRUE);
    if (m_dSoundMark == -1.0) {
        ShowLangMessage("IDS_ERROR_NOAUDIOFRAME");
        return;
    }
    if (m_dSoundMark < 0.0) {
        ShowLangMessage("IDS_ERROR_AUDIOFRAME");
        return;
    }
    // A sound nothing here decodes would be silence of length 0.
    if (!m_strSoundPath.IsEmpty() && MediaLength(m_strSoundPath) <= 0.0) {
        ShowUnreadable(m_strSoundPath);
        return;
    }
    PlaceOverlaySound(m_nCurrentSlot);
    ReadClipTimes();
    PreparePreview(false);
    m_bEdited = 1;
}

void CAdvanceEidtVideoFormView::OnInsertPicture()
{
    UpdateData(TRUE);
    if (m_dPictureMark == -1.0) {
        ShowLangMessage("IDS_ERROR_NOPIPFRAME");
        return;
    }
    if (m_dPictureMark < 0.0) {
        ShowLangMessage("IDS_ERROR_PIPFRAME");
        return;
    }
    PlaceOverlayPicture(m_nCurrentSlot);
    ReadClipTimes();
    PreparePreview(false);
    m_bEdited = 1;
}

// --- saving ----------------------------------------------------------------------

double CAdvanceEidtVideoFormView::VideoDuration()
{
    double start = 0.0, stop = 0.0;
    if (m_pVideoGroup && m_pVideoGroup->GetStartStop(start, stop) && stop > start)
        return stop - start;
    // Without a working group the stored clip's own length.
    if (m_pVideoSources[1] && m_pVideoSources[1]->GetStartStop(start, stop))
        return stop - start;
    return 0.0;
}

void CAdvanceEidtVideoFormView::OnSave()
{
    if (!m_bEdited) {
        LeaveEditor(false);
        return;
    }
    UpdateData(TRUE);
    // A mark not set means the video's own start or end, so a save with
    // only an effect, a sound or a second clip keeps the whole length.
    const double duration = VideoDuration();
    const double start = m_dCutStart < 0.0 ? 0.0 : m_dCutStart;
    const double end = m_dCutEnd < 0.0 ? duration : m_dCutEnd;
    if (!(start >= 0.0 && start < end && end <= duration + 1e-6)) {
        ShowLangMessage("IDS_ERROR_CUTFRAME");
        return;
    }
    // Rendering the edit into a file takes the preview's graph; a save that
    // fails leaves the editor as it was before, its edit ready to play.
    const bool previewed = m_bPreviewOpen != 0;
    if (SaveVideo())
        LeaveEditor(true);
    else if (previewed)
        PreparePreview(m_bPreviewWhole);
}

bool CAdvanceEidtVideoFormView::RenderToFile(const CString& path)
{
    const double duration = VideoDuration();
    const double start = m_dCutStart < 0.0 ? 0.0 : m_dCutStart;
    const double end = m_dCutEnd < 0.0 ? duration : m_dCutEnd;
    StopPositionTimer();
    m_renderEngine.Stop();
    m_renderEngine.ScrapIt();
    m_renderEngine.SetRenderRange(start, end);
    // Our engine writes the file itself: no system file writer runs here.
    if (m_timeline.IsOurs())
        return m_renderEngine.RenderToFileDirectly(path, true) && IsExistingFile(path);
    if (!m_renderEngine.ConnectFrontEnd())
        return false;
    CString ext = path.Right(3);
    ext.MakeLower();
    const GUID subtype = ext == "mpg" ? MEDIASUBTYPE_MPEG1System : MEDIASUBTYPE_Avi;
    ICaptureGraphBuilder2* builder = nullptr;
    IGraphBuilder* graph = nullptr;
    bool ok = false;
    do {
        if (FAILED(::CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_ICaptureGraphBuilder2, reinterpret_cast<void**>(&builder))) ||
            !builder)
            break;
        if (!m_renderEngine.GetFilterGraph(&graph) || FAILED(builder->SetFiltergraph(graph)))
            break;
        std::vector<wchar_t> wide(MAX_PATH * 2);
        ::MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), static_cast<int>(wide.size()));
        IBaseFilter* mux = nullptr;
        IFileSinkFilter* sink = nullptr;
        if (FAILED(builder->SetOutputFileName(&subtype, wide.data(), &mux, &sink)) || !mux)
            break;
        IConfigInterleaving* interleaving = nullptr;
        if (SUCCEEDED(mux->QueryInterface(IID_IConfigInterleaving, reinterpret_cast<void**>(&interleaving))) &&
            interleaving) {
            interleaving->put_Mode(INTERLEAVE_FULL);
            interleaving->Release();
        }
        if (sink) {
            IFileSinkFilter2* sink2 = nullptr;
            if (SUCCEEDED(sink->QueryInterface(IID_IFileSinkFilter2, reinterpret_cast<void**>(&sink2))) && sink2) {
                sink2->SetMode(AM_FILE_OVERWRITE);
                sink2->Release();
            }
        }
        long groups = 0;
        m_timeline.GetGroupCount(groups);
        for (long g = 0; g < groups; ++g) {
            IPin* pin = nullptr;
            if (m_renderEngine.GetGroupOutputPin(g, &pin)) {
                builder->RenderStream(nullptr, nullptr, pin, nullptr, mux);
                pin->Release();
            }
        }
        if (sink)
            sink->Release();
        mux->Release();
        ok = true;
    } while (false);
    if (graph)
        graph->Release();
    if (builder)
        builder->Release();
    if (!ok)
        return false;
    // The file counts only once the graph has run to its end.
    if (!m_renderEngine.Run())
        return false;
    const bool completed = m_renderEngine.WaitForCompletion(INFINITE);
    m_renderEngine.Stop();
    return completed && IsExistingFile(path);
}

bool CAdvanceEidtVideoFormView::HasSound() const
{
    for (int slot = 1; slot < kSlots; ++slot)
        if (m_pAudioSources[slot] || m_pOverlaySounds[slot])
            return true;
    return false;
}

void CAdvanceEidtVideoFormView::SetConverterFolder(const char* folder)
{
    g_strConverterFolder = folder ? folder : "";
}

bool CAdvanceEidtVideoFormView::EncodeMpeg(const CString& render, const CString& output)
{
    CMpegClipFormat format;
    format.sound = HasSound();
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (::GetFileAttributesExA(m_strVideoPath, GetFileExInfoStandard, &info))
        format.sourceBytes = (static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    double mediaStart = 0.0, mediaStop = 0.0;
    if (m_pVideoSources[1] && m_pVideoSources[1]->GetMediaTimes(mediaStart, mediaStop))
        format.sourceSeconds = mediaStop - mediaStart;
    const std::string converter = g_strConverterFolder.IsEmpty()
                                      ? BesideThisProgram("ffmpeg.exe")
                                      : std::string(g_strConverterFolder) + "\\ffmpeg.exe";
    std::string error;
    if (!EncodeMpegClip(converter.c_str(), render, output, format, &error)) {
        DebugLog(("The edited clip cannot be written as MPEG: " + error).c_str());
        return false;
    }
    // Whole is not enough: the clip must read back as the library reads
    // its clips, with its pictures and, when it has them, its sound.
    long streams = 0;
    if (MeasureMedia(output, streams) > 0.0 && streams >= (format.sound ? 2 : 1))
        return true;
    DebugLog("The edited clip written as MPEG does not read back: " + output);
    ::DeleteFileA(output);
    return false;
}

bool CAdvanceEidtVideoFormView::SaveVideo()
{
    CWaitCursor wait;
    // The import's temporary folder, else the library's own (a program
    // without the import subsystem).
    CImportManager* manager = g_pAlbumDB ? g_pAlbumDB->GetImportManager() : nullptr;
    const CString folder = manager ? manager->GetTempFolder()
                                   : (g_pAlbumDB ? g_pAlbumDB->GetDataFolder() + "\\temp" : CString());
    const CString fileName = FileNameOf(m_strVideoPath);
    if (!g_pAlbumDB || folder.IsEmpty() || fileName.IsEmpty()) {
        ShowLangMessage("IDS_ERROR_SAVEMUX_VIDEO");
        return false;
    }
    CreateDirectoryRecursive(folder);
    const int dot = fileName.ReverseFind('.');
    const CString uidText = dot >= 0 ? fileName.Left(dot) : fileName;
    CString kind = fileName.Right(3);
    kind.MakeLower();
    // An MPEG clip stays MPEG: the timeline is rendered into an AVI, which
    // ffmpeg then writes as the new clip. Our engine writes Motion-JPEG AVI
    // whatever the stored clip was, so its render is named for what it
    // holds; the system's writes the stored clip's kind.
    const bool mpeg = kind == "mpg";
    const CString render = folder + "\\" + (mpeg || m_timeline.IsOurs() ? uidText + ".avi" : fileName);
    ::DeleteFileA(render);
    if (!RenderToFile(render)) {
        ::DeleteFileA(render);
        ShowLangMessage("IDS_ERROR_SAVEMUX_VIDEO");
        return false;
    }
    StopAndReleaseGraph();
    CString output = render;
    if (mpeg) {
        output = folder + "\\" + fileName;
        const bool encoded = EncodeMpeg(render, output);
        ::DeleteFileA(render);
        if (!encoded) {
            ShowLangMessage("IDS_ERROR_SAVEMUX_VIDEO");
            return false;
        }
    }

    // The thumbnail from a frame of the new file, made beside it and moved
    // into the album with it: the stored one stays until the clip is in.
    // An MPEG clip whose frame cannot be taken is not saved; an AVI clip is,
    // keeping the thumbnail it had.
    CString thumb = output + "-thumb.jpg";
    {
        // The grabber writes a JPEG beside the name it is given.
        const CString frameBmp = output + "-frame.bmp";
        const CString frameJpg = output + "-frame.jpg";
        CFrameGrabber grabber;
        const bool grabbed = SUCCEEDED(grabber.GrabFrame(output, frameBmp, 0)) &&
                             MakeThumbnailFromJpegFile(frameJpg, thumb, nullptr, nullptr);
        ::DeleteFileA(frameJpg);
        if (!grabbed) {
            ::DeleteFileA(thumb);
            thumb.Empty();
            if (mpeg) {
                ::DeleteFileA(output);
                ShowLangMessage("IDS_ERROR_SAVEMUX_VIDEO");
                return false;
            }
            CString text;
            text.Format(LangString("IDS_FRAMEGRABBER_ERROR"), static_cast<const char*>(output));
            AfxMessageBox(text, MB_OK);
        }
    }
    WIN32_FILE_ATTRIBUTE_DATA info;
    const int32_t size = ::GetFileAttributesExA(output, GetFileExInfoStandard, &info)
                             ? static_cast<int32_t>(info.nFileSizeLow > 0x7FFFFFFFu ? 0x7FFFFFFFu : info.nFileSizeLow)
                             : 0;
    // The new file and thumbnail take the stored ones' places in one step,
    // recorded with the file's name: the stored video stays as it is until
    // the new one is there.
    const CString stored = ReplaceStoredVideo(*g_pAlbumDB, atoi(uidText), m_strVideoPath, output,
                                              thumb.IsEmpty() ? nullptr : static_cast<const char*>(thumb), size);
    if (stored.IsEmpty()) {
        ShowLangMessage("IDS_ERROR_SAVEMUX_VIDEO");
        return false;
    }
    m_strVideoPath = stored;
    m_bEdited = 0;
    return true;
}

// --- leaving ---------------------------------------------------------------------

void CAdvanceEidtVideoFormView::StopAndReleaseGraph()
{
    StopPositionTimer();
    if (m_pSeeking)
        m_pSeeking->Release();
    m_pSeeking = nullptr;
    m_renderEngine.Stop();
    m_renderEngine.ScrapIt();
    m_bPreviewOpen = 0;
}

void CAdvanceEidtVideoFormView::OnExit() { Exit(); }

void CAdvanceEidtVideoFormView::Exit() { LeaveEditor(false); }

void CAdvanceEidtVideoFormView::LeaveEditor(bool refresh)
{
    if (m_recorder.IsRecording())
        OnStopRecord();
    StopAndReleaseGraph();
    if (CVideoEditorSite* site = GetSite())
        site->LeaveVideoEditor(refresh);
}

void CAdvanceEidtVideoFormView::OnDestroy()
{
    m_recorder.Stop();
    CFormView::OnDestroy();
    ReleaseTimeline();
    m_strSoundPath.Empty();
    m_strPicturePath.Empty();
    m_strClipPath.Empty();
}
