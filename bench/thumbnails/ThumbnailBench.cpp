// bench_thumbnails [PHOTOS]: an album of PHOTOS generated photos (10,000 by
// default) with real 100 x 100 thumbnail files, filled into a thumbnail
// grid on a real window. Reports, in one run:
//   - the time from the fill to the loader's finished state, beside the
//     time the image library alone takes to decode the same files in one
//     loop (and their ratio);
//   - when the first screen of thumbnails was on the grid;
//   - the worst and the 99th-percentile time the user-interface thread took
//     to answer a sent message while the loader ran (a probe thread sends
//     every 2 ms), while another thread invalidates the whole grid twice a
//     second as a window moved over it would, so full paints are among
//     what the answers wait for;
//   - the time of one full paint of the filled grid, and of the grid's
//     drawing alone into a memory bitmap.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <algorithm>
#include <mutex>
#include <vector>

#include "base/RegistryHelpers.h"
#include "library/AlbumDB.h"
#include "library/PhotoStore.h"
#include "bench/fill/LibraryFill.h"
#include "browser/ListViewEx.h"
#include "framework/Afx.h"
#include "image/PixImage.h"

CWinApp theBenchApp("VellumarThumbnailBench");

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void PumpOnce()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// True when image `index` of the list holds a rendered thumbnail: its
// frame's corner is RGB(192, 0, 0). The list draws the image into a bitmap
// of ours: its own bitmap stays selected in its own device context, where
// no other context can read it.
bool HasThumbnail(HIMAGELIST images, int index)
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 1, 1);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const bool drawn = ::ImageList_Draw(images, index, dc, 0, 0, ILD_NORMAL) != FALSE;
    const COLORREF corner = ::GetPixel(dc, 0, 0);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return drawn && corner == RGB(192, 0, 0);
}

double DecodeLoop(const std::vector<CString>& files)
{
    const auto start = Clock::now();
    int decoded = 0;
    for (const CString& file : files) {
        CPixImage image;
        decoded += image.Load(file, PIXIMAGE_FORMAT_JPG) ? 1 : 0;
    }
    const double ms = Ms(start, Clock::now());
    if (decoded != static_cast<int>(files.size()))
        std::printf("warning: %d of %d files decoded\n", decoded, static_cast<int>(files.size()));
    return ms;
}
}  // namespace

int main(int argc, char** argv)
{
    const int photos = argc > 1 ? std::atoi(argv[1]) : 10000;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    char temp[MAX_PATH];
    ::GetTempPathA(sizeof(temp), temp);
    const std::string folder = std::string(temp) + "vl-thumbnail-bench-" + std::to_string(GetCurrentProcessId());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    SetDataBasePath(folder.c_str());
    int status = 0;
    {
        CAlbumDB db;
        g_pAlbumDB = &db;
        std::string error;
        bool created = false;
        const int32_t category = db.GetOrAddCategory(&created, "L", "Bench", 0, true, true);
        const int32_t album = FillAlbum(db, "L", category, "Ten thousand", photos, "Photo", &error);
        if (album < 0) {
            std::fprintf(stderr, "bench_thumbnails: %s\n", error.c_str());
            return 1;
        }
        std::vector<CString> files;
        for (int32_t uid : db.GetAlbumPhotoUIDs(album, "L"))
            files.push_back(StorePhotoThumb(db.GetDataFolder(), "L", album, uid));

        CFrameWnd* frame = new CFrameWnd;
        frame->Create(nullptr, "bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1280, 900));
        CCreateContext context = {};
        context.m_pNewViewClass = RUNTIME_CLASS(CListViewEx);
        CListViewEx* grid = DYNAMIC_DOWNCAST(CListViewEx, frame->CreateView(&context));
        frame->RecalcLayout();
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        grid->OnInitialUpdate();
        grid->SetThumbnailMode(true);
        PumpOnce();

        const double decodeFirst = DecodeLoop(files);

        // The probe: another thread sends a message and times the answer.
        std::atomic<bool> probing(true);
        std::atomic<bool> probeEnded(false);
        std::vector<long long> answersUs;
        std::mutex answersLock;
        HWND target = grid->GetSafeHwnd();
        std::thread probe([&] {
            while (probing.load()) {
                const auto start = Clock::now();
                DWORD_PTR answer = 0;
                ::SendMessageTimeoutA(target, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
                const long long us =
                    std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
                {
                    std::lock_guard<std::mutex> guard(answersLock);
                    answersUs.push_back(us);
                }
                ::Sleep(2);
            }
            probeEnded.store(true);
        });
        std::thread uncover([&] {
            while (probing.load()) {
                ::InvalidateRect(target, nullptr, TRUE);
                ::Sleep(500);
            }
        });

        const auto start = Clock::now();
        CSQLiteCursor rows = CAlbumDB::QueryAlbumPhotos("L", album);
        grid->FillFromQuery(rows, StoreThumbFolder(db.GetDataFolder(), "L", album), 0);
        const auto filled = Clock::now();
        // The grid makes its image list anew when the loader's run begins.
        auto images = [target] {
            return reinterpret_cast<HIMAGELIST>(::SendMessageA(target, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
        };
        const int perPage = 40;  // a 1280 x 900 grid shows 11 x 4 thumbnails and more
        double firstScreen = -1;
        while (grid->IsLoaderRunning()) {
            MSG msg;
            if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            } else {
                ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
            }
            if (firstScreen < 0 && ::SendMessageA(target, LVM_GETITEMCOUNT, 0, 0) >= perPage &&
                HasThumbnail(images(), perPage - 1))
                firstScreen = Ms(start, Clock::now());
        }
        const double loaded = Ms(start, Clock::now());
        // The loader's finished message and the probe's last message both
        // wait for this thread: keep answering until both are done, or the
        // wait itself would show up as a blocked user interface.
        grid->StopLoader();
        probing.store(false);
        while (!probeEnded.load())
            PumpOnce();
        probe.join();
        uncover.join();
        PumpOnce();
        // One full paint of the filled grid, as an uncovered window asks.
        double fullPaint = 1e30;
        for (int round = 0; round < 3; ++round) {
            const auto paintStart = Clock::now();
            ::RedrawWindow(target, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            fullPaint = std::min(fullPaint, Ms(paintStart, Clock::now()));
        }
        // The grid's own drawing into memory, without the window's trip to
        // the screen: what the paint itself costs beside the full redraw.
        double printPaint = 1e30;
        {
            CRect client;
            ::GetClientRect(target, &client);
            HDC screen = ::GetDC(target);
            HDC memory = ::CreateCompatibleDC(screen);
            HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
            ::ReleaseDC(target, screen);
            HGDIOBJ old = ::SelectObject(memory, bitmap);
            for (int round = 0; round < 3; ++round) {
                const auto paintStart = Clock::now();
                ::SendMessageA(target, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
                printPaint = std::min(printPaint, Ms(paintStart, Clock::now()));
            }
            ::SelectObject(memory, old);
            ::DeleteObject(bitmap);
            ::DeleteDC(memory);
        }
        std::sort(answersUs.begin(), answersUs.end());
        const double worst = answersUs.empty() ? 0 : answersUs.back() / 1000.0;
        const double p99 = answersUs.empty() ? 0 : answersUs[(answersUs.size() - 1) * 99 / 100] / 1000.0;
        const double decodeSecond = DecodeLoop(files);
        const double decode = std::min(decodeFirst, decodeSecond);
        const int items = static_cast<int>(::SendMessageA(target, LVM_GETITEMCOUNT, 0, 0));
        const bool allThere = items == photos && HasThumbnail(images(), photos - 1) && HasThumbnail(images(), 0);

        std::printf("photos                          %d (items %d, all thumbnails drawn: %s)\n", photos, items,
                    allThere ? "yes" : "NO");
        std::printf("fill call returned after        %.1f ms\n", Ms(start, filled));
        std::printf("fill to loader finished         %.1f ms\n", loaded);
        std::printf("decode-only loop (best of two)  %.1f ms (%.1f, %.1f)\n", decode, decodeFirst, decodeSecond);
        std::printf("ratio fill / decode             %.2f (goal <= 1.5)\n", loaded / decode);
        std::printf("first screen (%d) drawn after   %.1f ms (goal <= 100)\n", perPage, firstScreen);
        std::printf("answers to a sent message       %d, 99th percentile %.1f ms, worst %.1f ms (goal: all <= 50, "
                    "none > 100)\n",
                    static_cast<int>(answersUs.size()), p99, worst);
        std::printf("one full paint of the grid      %.1f ms (drawing into memory alone %.1f ms)\n", fullPaint,
                    printPaint);
        // The closing table's rows of make bench (scripts/bench-table.py
        // says the form).
        std::printf("BENCH-ROW|grid fill: %d thumbnails of 100x100 into the grid (Wine)|%.1f|ms|"
                    "the image library's decode-only loop|%.1f|<= 1.5\n",
                    photos, loaded, decode);
        std::printf("BENCH-ROW|grid first screen: %d thumbnails drawn after the fill's start (Wine)|%.1f|ms|-|-|"
                    "ours <= 100\n",
                    perPage, firstScreen);
        std::printf("BENCH-ROW|grid worst answer to a sent message while it fills (Wine)|%.1f|ms|-|-|ours <= 50\n",
                    worst);
        status = allThere ? 0 : 1;
        frame->DestroyWindow();
        g_pAlbumDB = nullptr;
    }
    std::filesystem::remove_all(folder, ignored);
    return status;
}
