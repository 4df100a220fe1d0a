// The video compression dialog as a person meets it: it lists the
// system's compressors (ours among them), writes the compressed clip as an
// AVI file into the temporary folder and ends with OK; Cancel during the
// run ends it with no file and the source untouched; a source that is
// missing or whose name is too long is refused with its message; an MPEG
// clip opens it at once, its sound's format known, its sound decoded only
// by the run.
#include <gtest/gtest.h>

#include <windows.h>
#include <vfw.h>

#include <functional>
#include <string>
#include <vector>

#include "edit/CompressVideoDlg.h"
#include "edit/mjpeg/MjpegCodecSetup.h"
#include "media/GraphReader.h"
#include "resources/resource.h"
#include "tests/edit/BuiltMjpegDriver.h"
#include "tests/support/ClipFixture.h"
#include "tests/support/HostTools.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWindows.h"

namespace {

const int kWidth = 96, kHeight = 64, kFrames = 15;
const char kOurs[] = "Vellumar Motion-JPEG";

bool Exists(const std::string& path)
{
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Steps run one by one on the shown compression dialog from a thread timer
// while its modal loop (or the run's own pump) runs; a step returns false
// to be tried again at the next tick.
struct Script {
    std::vector<std::function<bool(HWND)>> steps;
    size_t next = 0;
    bool busy = false;
};
Script* g_script = nullptr;

HWND ShownDialog()
{
    HWND dialog = nullptr;
    while ((dialog = FindWindowExA(nullptr, dialog, "#32770", nullptr)) != nullptr)
        if (GetWindowThreadProcessId(dialog, nullptr) == GetCurrentThreadId() &&
            GetDlgItem(dialog, IDC_COMPRESSVIDEO_START) && IsWindowVisible(dialog))
            return dialog;
    return nullptr;
}

void CALLBACK RunNextStep(HWND, UINT, UINT_PTR, DWORD)
{
    // The run pumps messages, so a tick can come inside a step.
    if (!g_script || g_script->busy || g_script->next >= g_script->steps.size())
        return;
    HWND dialog = ShownDialog();
    if (!dialog)
        return;
    g_script->busy = true;
    if (g_script->steps[g_script->next](dialog))
        ++g_script->next;
    g_script->busy = false;
}

INT_PTR RunDialog(CCompressVideoDlg& dialog, std::vector<std::function<bool(HWND)>> steps)
{
    Script script;
    script.steps = std::move(steps);
    // A dialog still open a while after its steps is cancelled so the test
    // goes on.
    const DWORD start = GetTickCount();
    script.steps.push_back([start](HWND d) {
        if (GetTickCount() - start < 60000)
            return false;
        ADD_FAILURE() << "the dialog was still open after its steps";
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    g_script = &script;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, RunNextStep);
    const INT_PTR result = dialog.DoModal();
    KillTimer(nullptr, timer);
    g_script = nullptr;
    return result;
}

std::vector<std::string> ComboItems(HWND dialog)
{
    std::vector<std::string> items;
    const int count = static_cast<int>(SendDlgItemMessageA(dialog, IDC_COMPRESSVIDEO_COMPRESSOR, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[256] = {0};
        SendDlgItemMessageA(dialog, IDC_COMPRESSVIDEO_COMPRESSOR, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

// Picks the compressor as a choice from the list does.
bool Choose(HWND dialog, const char* name)
{
    HWND combo = GetDlgItem(dialog, IDC_COMPRESSVIDEO_COMPRESSOR);
    if (SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name)) == CB_ERR)
        return false;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_COMPRESSVIDEO_COMPRESSOR, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    return true;
}

// Presses a button: posted, so the step returns before the run starts.
void Press(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class CompressVideoDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        ASSERT_TRUE(InstallMjpegCodec(BuiltMjpegDriver().c_str()));
        CreateDirectoryA((m_folder.Path() + "\\V").c_str(), nullptr);
        m_source = m_folder.Path() + "\\V\\7.avi";
        ASSERT_TRUE(WriteNumberedClip(m_source.c_str(), kWidth, kHeight, kFrames, true));
        m_temp = m_folder.Path() + "\\Temp";
        m_previousBox = AfxSetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
            m_messages.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        AfxSetMessageBoxHandler(m_previousBox);
        CoUninitialize();
    }
    CTempFolder m_folder;
    std::string m_source;
    std::string m_temp;
    std::vector<std::string> m_messages;
    AfxMessageBoxHandler m_previousBox;
};

TEST_F(CompressVideoDlgTest, StartWritesTheCompressedClipIntoTheTemporaryFolder)
{
    const std::vector<unsigned char> before = ReadFileBytes(m_source);
    // An old file of the same name waits there from an earlier run.
    CreateDirectoryA(m_temp.c_str(), nullptr);
    WriteTextFile(m_temp + "\\7.avi", "left over");
    CCompressVideoDlg dialog;
    dialog.m_strSource = m_source.c_str();
    ASSERT_TRUE(dialog.ProbeMediaFile(m_temp.c_str()));
    EXPECT_EQ(m_temp + "\\7.avi", std::string(dialog.m_strOutput));
    EXPECT_FALSE(Exists(m_temp + "\\7.avi")) << "the old output was not removed";
    const INT_PTR result = RunDialog(dialog, {[&](HWND d) {
                                                  const std::vector<std::string> items = ComboItems(d);
                                                  EXPECT_FALSE(items.empty());
                                                  // Without a choice the first compressor that takes the
                                                  // clip's 24-bit frames: none of Wine's own does, ours does.
                                                  const LRESULT chosen = SendDlgItemMessageA(
                                                      d, IDC_COMPRESSVIDEO_COMPRESSOR, CB_GETCURSEL, 0, 0);
                                                  EXPECT_TRUE(chosen >= 0 && static_cast<size_t>(chosen) < items.size() &&
                                                              items[static_cast<size_t>(chosen)] == kOurs);
                                                  EXPECT_TRUE(Choose(d, kOurs)) << "our compressor is not listed";
                                                  EXPECT_EQ("IDD_BUTTON_START", [&] {
                                                      char text[64] = {0};
                                                      GetDlgItemTextA(d, IDC_COMPRESSVIDEO_START, text, sizeof(text));
                                                      return std::string(text);
                                                  }());
                                                  SaveWindowShot(d, "compress-video-dialog.bmp");
                                                  Press(d, IDC_COMPRESSVIDEO_START);
                                                  return true;
                                              }});
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? "" : m_messages[0]);
    ASSERT_TRUE(Exists(m_temp + "\\7.avi"));
    EXPECT_EQ(kWidth, dialog.m_nOutputWidth);
    EXPECT_EQ(kHeight, dialog.m_nOutputHeight);
    EXPECT_EQ(before, ReadFileBytes(m_source)) << "the dialog changed its source";
    AVIFileInit();
    PAVIFILE file = nullptr;
    ASSERT_EQ(0, AVIFileOpenA(&file, (m_temp + "\\7.avi").c_str(), OF_READ, nullptr));
    PAVISTREAM video = nullptr, audio = nullptr;
    ASSERT_EQ(0, AVIFileGetStream(file, &video, streamtypeVIDEO, 0));
    EXPECT_EQ(kFrames, AVIStreamLength(video));
    AVISTREAMINFOA info = {};
    AVIStreamInfoA(video, &info, sizeof(info));
    EXPECT_EQ(mmioFOURCC('M', 'J', 'P', 'G'), info.fccHandler);
    EXPECT_EQ(0, AVIFileGetStream(file, &audio, streamtypeAUDIO, 0)) << "the sound was dropped";
    if (audio)
        AVIStreamRelease(audio);
    AVIStreamRelease(video);
    AVIFileRelease(file);
    AVIFileExit();
}

// Opening the dialog on an MPEG clip once decoded the clip's whole sound
// before it showed (seconds on a loaded machine): the sound's format now
// comes from the decoder's output and the sound is decoded by the run.
TEST_F(CompressVideoDlgTest, AnMpegClipOpensAtOnceWithItsSoundsFormatAndTheRunKeepsItsSound)
{
    // 3 seconds with a tone, as MPEG-1 pictures and MPEG sound at 32 kHz.
    const std::string numbered = m_folder.Path() + "\\V\\numbered.avi";
    ASSERT_TRUE(WriteNumberedClip(numbered.c_str(), 160, 120, 30, true));
    const std::string mpeg = m_folder.Path() + "\\V\\9.mpg";
    ASSERT_TRUE(WriteMpegClip(numbered, mpeg));
    const long soundBefore = CGraphReader::SoundSamplesRead();
    CCompressVideoDlg dialog;
    dialog.m_strSource = mpeg.c_str();
    const DWORD opened = GetTickCount();
    ASSERT_TRUE(dialog.ProbeMediaFile(m_temp.c_str()));
    DWORD upAfter = 0;
    long soundWhenUp = -1;
    std::string chosen;
    const INT_PTR result = RunDialog(dialog, {[&](HWND d) {
                                                  upAfter = GetTickCount() - opened;
                                                  soundWhenUp = CGraphReader::SoundSamplesRead() - soundBefore;
                                                  char text[256] = {0};
                                                  GetDlgItemTextA(d, IDC_COMPRESSVIDEO_COMPRESSOR, text, sizeof(text));
                                                  chosen = text;
                                                  Press(d, IDC_COMPRESSVIDEO_START);
                                                  return true;
                                              }});
    EXPECT_EQ(0, soundWhenUp) << "the clip's sound was decoded before the dialog showed";
    // What shows that the sound waits for the run is the count above; the
    // time leaves a loaded machine room (it took a few hundred ms here).
    EXPECT_LT(upAfter, 3000u) << "the dialog took " << upAfter << " ms to show";
    EXPECT_EQ(160, dialog.m_nSourceWidth);
    EXPECT_EQ(120, dialog.m_nSourceHeight);
    EXPECT_EQ(WAVE_FORMAT_PCM, dialog.m_sourceSound.wFormatTag);
    EXPECT_EQ(1, dialog.m_sourceSound.nChannels);
    EXPECT_EQ(32000u, dialog.m_sourceSound.nSamplesPerSec);
    EXPECT_EQ(16, dialog.m_sourceSound.wBitsPerSample);
    EXPECT_EQ(kOurs, chosen);

    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? "" : m_messages[0]);
    EXPECT_GT(CGraphReader::SoundSamplesRead() - soundBefore, 0) << "the run decoded no sound";
    AVIFileInit();
    PAVIFILE file = nullptr;
    ASSERT_EQ(0, AVIFileOpenA(&file, dialog.m_strOutput, OF_READ, nullptr));
    PAVISTREAM audio = nullptr;
    EXPECT_EQ(0, AVIFileGetStream(file, &audio, streamtypeAUDIO, 0)) << "the sound was dropped";
    if (audio) {
        WAVEFORMATEX wave[2] = {};
        LONG size = sizeof(wave);
        EXPECT_EQ(0, AVIStreamReadFormat(audio, 0, wave, &size));
        EXPECT_EQ(1, wave[0].nChannels);
        EXPECT_EQ(32000u, wave[0].nSamplesPerSec);
        EXPECT_EQ(16, wave[0].wBitsPerSample);
        // About the clip's 3 seconds of sound.
        EXPECT_NEAR(3.0, static_cast<double>(AVIStreamLength(audio)) / 32000.0, 0.6);
        AVIStreamRelease(audio);
    }
    AVIFileRelease(file);
    AVIFileExit();
}

TEST_F(CompressVideoDlgTest, CancelDuringTheRunLeavesNoFileAndTheSourceAsItWas)
{
    // Long enough that the run is still going when Cancel comes.
    const std::string longer = m_folder.Path() + "\\V\\8.avi";
    ASSERT_TRUE(WriteNumberedClip(longer.c_str(), 320, 240, 400, true));
    const std::vector<unsigned char> before = ReadFileBytes(longer);
    CCompressVideoDlg dialog;
    dialog.m_strSource = longer.c_str();
    ASSERT_TRUE(dialog.ProbeMediaFile(m_temp.c_str()));
    bool sawRun = false;
    const INT_PTR result =
        RunDialog(dialog, {[&](HWND d) {
                               EXPECT_TRUE(Choose(d, kOurs));
                               Press(d, IDC_COMPRESSVIDEO_START);
                               return true;
                           },
                           [&](HWND d) {
                               // The run is under way: the start button
                               // waits and the bar moves.
                               if (IsWindowEnabled(GetDlgItem(d, IDC_COMPRESSVIDEO_START)))
                                   return false;
                               sawRun = true;
                               Press(d, IDCANCEL);
                               return true;
                           }});
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(sawRun) << "the dialog did not answer during the run";
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? "" : m_messages[0]);
    EXPECT_FALSE(Exists(std::string(dialog.m_strOutput))) << "a cancelled run left its file";
    EXPECT_EQ(before, ReadFileBytes(longer));
}

TEST_F(CompressVideoDlgTest, ASourceThatCannotBeCompressedIsRefusedWithItsMessage)
{
    struct Case {
        const char* name;
        std::string source;
        const char* message;
    };
    // 259 characters are a name the system takes; 260 are not.
    std::string tooLong = m_folder.Path() + "\\";
    tooLong += std::string(260 - tooLong.size() - 4, 'x') + ".avi";
    ASSERT_EQ(260u, tooLong.size());
    const Case cases[] = {
        {"name too long", tooLong, "IDS_COMPRESSVIDEO_NAME_TOO_LONG"},
        {"missing file", m_folder.Path() + "\\V\\gone.avi", "IDS_COMPRESSVIDEO_NO_INPUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        CCompressVideoDlg dialog;
        dialog.m_strSource = c.source.c_str();
        dialog.m_strOutput = (m_temp + "\\x.avi").c_str();
        const INT_PTR result = RunDialog(dialog, {[&](HWND d) {
                                                      Press(d, IDC_COMPRESSVIDEO_START);
                                                      return true;
                                                  },
                                                  [&](HWND d) {
                                                      if (m_messages.empty())
                                                          return false;
                                                      Press(d, IDCANCEL);
                                                      return true;
                                                  }});
        EXPECT_EQ(IDCANCEL, result);
        EXPECT_EQ(std::vector<std::string>{c.message}, m_messages);
        EXPECT_FALSE(Exists(m_temp + "\\x.avi"));
    }
    // A file that is no video fails the probe with the detector's message.
    const std::string noise = m_folder.Path() + "\\V\\noise.avi";
    WriteTextFile(noise, "not a video at all");
    m_messages.clear();
    CCompressVideoDlg dialog;
    dialog.m_strSource = noise.c_str();
    EXPECT_FALSE(dialog.ProbeMediaFile(m_temp.c_str()));
    EXPECT_EQ(std::vector<std::string>{"IDS_COMPRESSVIDEO_PUT_FILENAME"}, m_messages);
}

}  // namespace
