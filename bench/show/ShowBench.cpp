// bench_show PHOTOS DATA [COUNT]: the full-screen slide show's step to the
// next picture, as the screen saver's own show makes it on a 1280 x 1024
// screen. The first COUNT JPEGs of the folder PHOTOS (24 by default) are
// filed as the photos of a wallpaper album of a new library in DATA, each
// kept as an enciphered container as the service's photos are; then the
// saver's pieces run as VLSaver.scr puts them together (its library access,
// its answers to the show, its callback object, the show window), and
// every step is timed from the show's Next to the end of the window's
// paint: the Photo request (the library's row, the container deciphered,
// the plain copy written for the show), the decode of that copy, the fit
// of the picture to the screen and the paint of the first frame of the
// fade.
// Prints the steps' median and worst, the request's share, one fade frame's
// paint, and the image library's decode of the same photos alone, as
//   step MEDIAN_MS WORST_MS
// and the rest as plain lines. show_bench.sh runs it under Wine beside
// vipsthumbnail.
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/FileHelpers.h"
#include "base/RegistryHelpers.h"
#include "base/XmlHelpers.h"
#include "crypt/ContainerWriter.h"
#include "framework/Afx.h"
#include "framework/MessageBox.h"
#include "image/PixImage.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "library/SqlText.h"
#include "picture/PhotoThumbnail.h"
#include "saver/SaverLibrary.h"
#include "saver/SaverPageCallback.h"
#include "saver/SaverRequests.h"
#include "web/page/PageShowWnd.h"
#include "web/page/ShowPictureFiles.h"

CWinApp theBenchApp("VellumarShowBench");

namespace {
using Clock = std::chrono::steady_clock;

const int kScreenWidth = 1280;
const int kScreenHeight = 1024;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double Worst(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void PumpOnce()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

bool PumpUntil(bool (*done)(const CPageShowWnd*), const CPageShowWnd* show, DWORD timeoutMs)
{
    const DWORD start = ::GetTickCount();
    while (!done(show)) {
        if (::GetTickCount() - start > timeoutMs)
            return false;
        PumpOnce();
        ::Sleep(1);
    }
    return true;
}

std::vector<std::string> JpegFiles(const std::string& folder, int count)
{
    std::vector<std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(JoinPath(folder.c_str(), "*.jpg"), &found);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        files.push_back(static_cast<const char*>(JoinPath(folder.c_str(), found.cFileName)));
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    std::sort(files.begin(), files.end());
    if (static_cast<int>(files.size()) > count)
        files.resize(static_cast<size_t>(count));
    return files;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The photos as a wallpaper album of a new library in the data folder, kept
// as enciphered containers with their thumbnails; the album, or -1.
int32_t FileAlbum(const std::vector<std::string>& files)
{
    CAlbumDB db;
    g_pAlbumDB = &db;
    bool created = false;
    const int32_t category = db.GetOrAddCategory(&created, "W", "Bench", 0, true, true);
    const int32_t album = db.GetOrAddAlbum(&created, "W", "Show bench", category, 0, true);
    db.CreateAlbumThumbFolder(album, "W");
    ContainerSettings settings;
    for (int i = 0; i < 32; ++i)
        settings.keyMaterial[i] = static_cast<uint8_t>(i * 29 + 7);
    int32_t result = album;
    for (const std::string& file : files) {
        const std::string bytes = ReadAll(file);
        const char* name = std::strrchr(file.c_str(), '\\');
        name = name ? name + 1 : file.c_str();
        PhotoFacts facts;
        const int32_t uid = db.AddLocalPhoto("W", album, name, 0, 0, static_cast<int32_t>(bytes.size()), nullptr);
        const CString folder = db.GetDataFolder();
        if (bytes.empty() || !MakePhotoThumbnail(file.c_str(), StorePhotoThumb(folder, "W", album, uid), &facts) ||
            !WriteContainerFile(StorePhotoFile(folder, "W", album, uid, false), settings,
                                reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "<P/>", 4)) {
            std::fprintf(stderr, "bench_show: %s could not be filed\n", file.c_str());
            result = -1;
            break;
        }
        db.SetPhotoSize(uid, facts.width, facts.height, static_cast<int32_t>(bytes.size()));
        db.ExecSQL(SqlText("Update Photo Set IsJPG='N' Where UID=%d", static_cast<int>(uid)));
    }
    g_pAlbumDB = nullptr;
    return result;
}

// Whether the window's centre shows something other than black: the last
// picture reached the screen.
bool ShowsPicture(HWND window)
{
    HDC dc = ::GetDC(window);
    const COLORREF centre = ::GetPixel(dc, kScreenWidth / 2, kScreenHeight / 2);
    ::ReleaseDC(window, dc);
    return centre != CLR_INVALID && centre != RGB(0, 0, 0);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_show PHOTO_FOLDER DATA_FOLDER [COUNT]\n");
        return 2;
    }
    const int count = argc > 3 ? std::max(2, std::atoi(argv[3])) : 24;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    AfxSetMessageBoxHandler([](HWND, const char* text, const char*, UINT) {
        std::fprintf(stderr, "message: %s\n", text);
        return IDOK;
    });
    const std::vector<std::string> files = JpegFiles(argv[1], count);
    if (static_cast<int>(files.size()) < 2) {
        std::fprintf(stderr, "bench_show: fewer than two JPEGs in %s\n", argv[1]);
        return 1;
    }
    SetDataBasePath(argv[2]);
    if (FileAlbum(files) < 0)
        return 1;

    // The screen saver's pieces, as its application joins them.
    CSaverLibrary library(argv[2]);
    if (!library.IsOpen()) {
        std::fprintf(stderr, "bench_show: the saver cannot open the library: %s\n",
                     static_cast<const char*>(library.GetError()));
        return 1;
    }
    CShowPictureFiles pictures("VellumarShowBench");
    CSaverRequests requests(&library, &pictures);
    CSaverPageCallback callback;
    std::vector<double> requestMs;
    callback.SetHandler([&](IXMLDOMElement* request) {
        const auto start = Clock::now();
        IXMLDOMElement* answer = requests.Answer(request);
        if (GetXMLAttribute(request, "Name") == "Photo")
            requestMs.push_back(Ms(start, Clock::now()));
        return answer;
    });

    CWnd screen;
    const CRect whole(0, 0, kScreenWidth, kScreenHeight);
    screen.CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))),
                    "show bench", WS_POPUP | WS_VISIBLE, whole, nullptr, 0);
    auto* show = new CPageShowWnd(&callback, "SR");
    if (!screen.GetSafeHwnd() || !show->Create(&screen, whole, 1)) {
        std::fprintf(stderr, "bench_show: the show's window cannot be made\n");
        return 1;
    }
    // The show starts from its own posted message, with the first picture.
    if (!PumpUntil([](const CPageShowWnd* s) { return s->GetShownCount() >= 1; }, show, 60000)) {
        std::fprintf(stderr, "bench_show: the show did not start\n");
        return 1;
    }
    show->UpdateWindow();
    PumpOnce();
    if (static_cast<int>(show->GetPhotos().size()) != static_cast<int>(files.size())) {
        std::fprintf(stderr, "bench_show: the show lists %d photos, not %d\n",
                     static_cast<int>(show->GetPhotos().size()), static_cast<int>(files.size()));
        return 1;
    }
    requestMs.clear();

    // Every photo once more after the first: the next picture, then one
    // frame of its fade painted again.
    std::vector<double> stepMs, fadeMs;
    int missing = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const auto start = Clock::now();
        show->Next();
        show->UpdateWindow();
        ::GdiFlush();
        const auto shown = Clock::now();
        show->Invalidate(FALSE);
        show->UpdateWindow();
        ::GdiFlush();
        stepMs.push_back(Ms(start, shown));
        fadeMs.push_back(Ms(shown, Clock::now()));
        if (show->GetCurrentPath().IsEmpty())
            ++missing;
        PumpOnce();
    }
    // The last picture faded in completely reaches the screen.
    const DWORD fadeEnd = ::GetTickCount() + 6000;
    while (::GetTickCount() < fadeEnd) {
        PumpOnce();
        ::Sleep(10);
    }
    const bool onScreen = ShowsPicture(show->GetSafeHwnd());
    show->DestroyWindow();
    delete show;
    screen.DestroyWindow();

    // The image library's decode of the same photos, alone.
    std::vector<double> decodeMs;
    for (const std::string& file : files) {
        CPixImage image;
        const auto start = Clock::now();
        if (image.Load(file.c_str(), 0))
            decodeMs.push_back(Ms(start, Clock::now()));
    }
    CoUninitialize();

    std::printf("photos %d\n", static_cast<int>(files.size()));
    std::printf("step %.1f %.1f\n", Median(stepMs), Worst(stepMs));
    std::printf("request %.1f %.1f\n", Median(requestMs), Worst(requestMs));
    std::printf("decode %.1f %.1f\n", Median(decodeMs), Worst(decodeMs));
    std::printf("fade_frame %.1f %.1f\n", Median(fadeMs), Worst(fadeMs));
    if (missing || !onScreen || decodeMs.size() != files.size() || requestMs.size() != files.size()) {
        std::fprintf(stderr,
                     "bench_show: %d steps without a picture file, %d of %d requests timed, %d of %d photos decoded, "
                     "last picture %s\n",
                     missing, static_cast<int>(requestMs.size()), static_cast<int>(files.size()),
                     static_cast<int>(decodeMs.size()), static_cast<int>(files.size()),
                     onScreen ? "on the screen" : "not on the screen");
        return 1;
    }
    return 0;
}
