// A camera recording as the video import screen makes it, timed and
// measured: the tests' own camera (its DLL given) plays a generated 640x480
// clip with a grain like a camera's and hears its microphone's tone; the
// capture window records SECONDS of it; the clip is read back and its size
// set against the same frames and sound uncompressed.
//   bench_camera_record TESTCAMERA.DLL OUTPUT.avi [SECONDS]
// Prints one line; the exit code is 1 when the clip is not at most a fifth
// of uncompressed or its frames or sound are not of the right length.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/MessageBox.h"
#include "import/CaptureVideo.h"
#include "tests/devices/TestDevices.h"
#include "tests/import/AviFixture.h"
#include "tests/support/AviContents.h"
#include "tests/support/MessagePump.h"

namespace {

const int kWidth = 640;
const int kHeight = 480;
const int kFootageFrames = 28;  // two seconds of the camera's 14 a second

// A loop of frames: soft gradients with grain and a bar that moves across.
bool WriteFootage(const std::string& path)
{
    unsigned seed = 12345;
    return WriteAviFrames(path.c_str(), kWidth, kHeight, 14, kFootageFrames, [&seed](int n, std::vector<BYTE>& bits) {
        const int stride = (kWidth * 3 + 3) & ~3;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int grain = static_cast<int>((seed >> 16) % 13) - 6;
                const bool bar = std::abs(x - n * kWidth / kFootageFrames) < 24;
                BYTE* p = &bits[static_cast<size_t>(y) * stride + x * 3];
                p[0] = static_cast<BYTE>(std::min(255, std::max(0, (bar ? 40 : 60 + y * 150 / kHeight) + grain)));
                p[1] = static_cast<BYTE>(std::min(255, std::max(0, (bar ? 200 : 90 + x * 100 / kWidth) + grain)));
                p[2] = static_cast<BYTE>(std::min(255, std::max(0, (bar ? 230 : 160 - y * 80 / kHeight) + grain)));
            }
    });
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TESTCAMERA.DLL OUTPUT.avi [SECONDS]\n", argv[0]);
        return 2;
    }
    const std::string dll = argv[1];
    const std::string clip = argv[2];
    const int seconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
    CoInitialize(nullptr);
    AfxSetMessageBoxHandler([](HWND, const char* text, const char*, UINT) {
        std::fprintf(stderr, "message: %s\n", text);
        return IDOK;
    });
    const std::string footage = clip + ".footage.avi";
    DeleteFileA(footage.c_str());
    testdevices::SetSetting("CameraFile", footage);
    testdevices::ClearSetting("CameraVanishAfter");
    testdevices::ClearSetting("CameraSound");
    if (!WriteFootage(footage) || !testdevices::CallCameraEntry("DllRegisterServer", dll)) {
        std::fprintf(stderr, "the test camera could not be installed\n");
        return 2;
    }
    HWND owner = CreateWindowExA(0, "STATIC", "camera", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 340, nullptr,
                                 nullptr, nullptr, nullptr);
    int result = 2;
    {
        CCaptureVideo camera;
        DeleteFileA(clip.c_str());
        if (camera.StartPreview(0, owner) == 0 && camera.StartRecording(clip.c_str(), owner)) {
            const DWORD began = GetTickCount();
            PumpMessagesFor(static_cast<DWORD>(seconds) * 1000);
            camera.FinishRecording();
            const double wall = (GetTickCount() - began) / 1000.0;
            camera.Stop();
            AviContents read;
            WIN32_FILE_ATTRIBUTE_DATA attributes = {};
            if (ReadAviContents(clip, &read) && GetFileAttributesExA(clip.c_str(), GetFileExInfoStandard, &attributes)) {
                const double size = static_cast<double>(attributes.nFileSizeLow);
                const double raw = static_cast<double>(read.frames.size()) * ((read.width * 3 + 3) & ~3) * read.height +
                                   static_cast<double>(read.sound.size());
                const bool small = size * 5 <= raw;
                const bool frames = std::fabs(read.VideoSeconds() - wall) <= 0.5;
                const bool sound = read.hasSound && std::fabs(read.SoundSeconds() - read.VideoSeconds()) <= 0.1;
                std::printf("camera recording %d s %dx%d with sound: %zu frames (%.2f s of %.2f s), sound %.2f s, "
                            "file %.2f MB, uncompressed %.2f MB, %.1f times smaller: %s\n",
                            seconds, read.width, read.height, read.frames.size(), read.VideoSeconds(), wall,
                            read.SoundSeconds(), size / 1e6, raw / 1e6, raw / size,
                            small && frames && sound ? "meets the goal" : "misses the goal");
                // The closing table's rows (scripts/bench-table.py says the form).
                std::printf("BENCH-ROW|camera recording: %d s 640x480 with sound, the file against the same frames "
                            "and sound uncompressed (Wine)|%.2f|MB|uncompressed|%.2f|<= 0.2\n",
                            seconds, size / 1e6, raw / 1e6);
                std::printf("BENCH-ROW|camera recording: the frames' length against the time recorded|%.2f|s|"
                            "time recorded|%.2f|>= 0.95\n",
                            read.VideoSeconds(), wall);
                std::printf("BENCH-ROW|camera recording: the sound's length against the frames'|%.2f|s|frames|%.2f|"
                            ">= 0.98\n",
                            read.SoundSeconds(), read.VideoSeconds());
                result = small && frames && sound ? 0 : 1;
            } else {
                std::fprintf(stderr, "the clip cannot be read back\n");
            }
        } else {
            std::fprintf(stderr, "the camera did not record\n");
        }
    }
    DestroyWindow(owner);
    testdevices::CallCameraEntry("DllUnregisterServer", dll);
    DeleteFileA(footage.c_str());
    CoUninitialize();
    return result;
}
