// The full download of the "O" tab from the loopback web service into an
// empty library, as the program runs it: the session logs in, the
// synchronisation thread fetches the tree, rows, files and thumbnails, and
// this thread stands for the user interface (progress window, message
// loop). A probe thread sends the progress window a message every few
// milliseconds and keeps the slowest answer.
//
// Prints: photos <n> bytes <b> seconds <s> MBps <r> worst_answer_ms <w> answers <k>
//
// web_download_bench <service base URL> <user> <password>
#include <windows.h>
#include <objbase.h>
#include <process.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/FileHelpers.h"
#include "base/LangText.h"
#include "library/AlbumDB.h"
#include "base/RegistryHelpers.h"
#include "library/WebAddresses.h"
#include "framework/Afx.h"
#include "web/WebMessages.h"
#include "web/WebSession.h"

namespace {

class CBenchApp : public CWinApp {
public:
    CBenchApp() : CWinApp("VellumarDownloadBench") { SetRegistryKey("VellumarDownloadBench"); }
};
CBenchApp theBenchApp;

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

struct Probe {
    HWND window = nullptr;
    std::atomic<bool> stop{false};
    double worstMs = 0;
    int answers = 0;
};

unsigned __stdcall ProbeThread(void* param)
{
    Probe* probe = static_cast<Probe*>(param);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    while (!probe->stop.load()) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        DWORD_PTR result = 0;
        SendMessageTimeoutA(probe->window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
        QueryPerformanceCounter(&end);
        const double ms = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
        probe->worstMs = std::max(probe->worstMs, ms);
        ++probe->answers;
        Sleep(5);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: web_download_bench <base URL> <user> <password>\n");
        return 2;
    }
    const std::string base = argv[1];
    AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_HIDE);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SetLangTextSource(nullptr);
    // A box the synchronisation would show is printed: the run has failed.
    int boxes = 0;
    AfxSetMessageBoxHandler([&boxes](HWND, const char* text, const char*, UINT) {
        std::fprintf(stderr, "message: %s\n", text);
        ++boxes;
        return IDOK;
    });

    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    const std::string folder = std::string(temp) + "vl-download-bench-" + std::to_string(GetCurrentProcessId());
    SetDataBasePath(folder.c_str());
    g_pAlbumDB = new CAlbumDB;
    for (int i = 0; i < kWebUrlCount; ++i)
        g_pAlbumDB->SetConfigString(kWebAddresses[i].key, (base + kWebAddresses[i].defaultPath).c_str());
    g_pAlbumDB->SetConfigInt("SS_UseVL", 0);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = ProgressProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VlDownloadBenchProgress";
    RegisterClassA(&wc);
    HWND window = CreateWindowA(wc.lpszClassName, "progress", WS_OVERLAPPEDWINDOW, 0, 0, 400, 120, nullptr, nullptr,
                                wc.hInstance, nullptr);
    HWND labels[3];
    for (int i = 0; i < 3; ++i)
        labels[i] = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 4, 4 + 24 * i, 380, 20, window, nullptr,
                                  wc.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);

    int status = 1;
    {
        CWebSession session;
        session.WaitForLinksThread();
        if (!session.Login(argv[2], argv[3], false)) {
            std::fprintf(stderr, "login refused\n");
            return 1;
        }
        session.SetSynchProgress(window, labels[0], labels[1], labels[2], "");

        Probe probe;
        probe.window = window;
        HANDLE probeThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ProbeThread, &probe, 0, nullptr));

        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        XmlElementPtr answer = session.StartSynch("O");
        if (std::string(GetXMLAttribute(answer.Get(), "Status")) == "S") {
            // The user interface's loop: messages are handled as they come.
            while (!session.WaitForSynch(20)) {
            }
        }
        QueryPerformanceCounter(&end);
        probe.stop = true;
        while (MsgWaitForMultipleObjects(1, &probeThread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
        }
        CloseHandle(probeThread);

        const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
        const int photos = g_pAlbumDB->QueryInt("Select count(*) From Photo Where Type='O' and Synching='N'");
        const double bytes =
            std::atof(g_pAlbumDB->QueryString("Select coalesce(sum(FileSize),0) From Photo Where Type='O'"));
        std::printf("photos %d bytes %.0f seconds %.3f MBps %.1f worst_answer_ms %.1f answers %d\n", photos, bytes,
                    seconds, bytes / 1048576.0 / seconds, probe.worstMs, probe.answers);
        status = boxes == 0 && photos > 0 ? 0 : 1;
    }
    DestroyWindow(window);
    delete g_pAlbumDB;
    g_pAlbumDB = nullptr;
    DeleteFolderRecursive(folder.c_str(), false);
    CoUninitialize();
    return status;
}
