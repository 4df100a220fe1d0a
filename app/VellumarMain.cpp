// Vellumar's entry: opens (on first start, creates) the library in the data
// folder and runs the main window's message loop.
#include <windows.h>
#include <comdef.h>

#include "app/AlbumDB.h"

namespace {

const char kCaption[] = "Vellumar";
const char kFrameClass[] = "VellumarFrame";

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        CString text;
        text.Format("Library: %s\\%s", g_pAlbumDB ? (const char*)g_pAlbumDB->GetDataFolder() : "",
                    CAlbumDB::kDatabaseFileName);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        TextOutA(dc, 16, 16, text, text.GetLength());
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    try {
        g_pAlbumDB = new CAlbumDB;
    } catch (const CSQLiteException& e) {
        CString text;
        text.Format("The photo library cannot be opened.\n\n%s", e.GetErrorMessage() ? e.GetErrorMessage() : "");
        MessageBoxA(nullptr, text, kCaption, MB_OK | MB_ICONSTOP);
        CoUninitialize();
        return 1;
    } catch (const _com_error&) {
        MessageBoxA(nullptr, "The XML component (MSXML) is missing.", kCaption, MB_OK | MB_ICONSTOP);
        CoUninitialize();
        return 1;
    }

    WNDCLASSA wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.lpszClassName = kFrameClass;
    RegisterClassA(&wc);
    HWND frame = CreateWindowA(kFrameClass, kCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    ShowWindow(frame, SW_SHOWMAXIMIZED);
    UpdateWindow(frame);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    delete g_pAlbumDB;
    g_pAlbumDB = nullptr;
    CoUninitialize();
    return static_cast<int>(msg.wParam);
}
