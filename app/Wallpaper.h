// The desktop wallpaper: a picture (JPEG, or a received ".vlw" container)
// fitted to the screen, written as "VLWP.bmp" in the data folder and handed
// to the system; and the worker thread that does this away from the
// user-interface thread.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>

#include "framework/CString.h"

class CPixImage;

// Resource id of the logo stamped on wallpapers made from received pictures.
constexpr int kWallpaperLogoId = 184;  // IDB_WALLPAPER_LOGO

// Fits the image to the screen (never enlarging it), stamps the logo
// bitmap resource logoId on it when logoId is not 0, and saves it as
// "VLWP.bmp" in the data folder. The image is changed in place. Returns the
// bitmap's path, or an empty text when it cannot be written.
CString ComposeWallpaperBitmap(CPixImage* image, int logoId);
// Loads the picture at path (a ".vlw" container is deciphered first and
// gets the logo; a plain JPEG does not) and composes the wallpaper bitmap;
// an empty text when the picture cannot be read.
CString WallpaperFromPicture(const char* path, int logoId);
// Writes the style (0 centred, 1 tiled, else stretched) and makes the
// bitmap the system wallpaper for this and later sessions.
void ApplyWallpaper(const char* bitmapPath, int style);

// Runs wallpaper requests on one worker thread. The user-interface thread
// only records the wanted path; the thread applies it, and when another
// request arrived meanwhile it goes round again, so the last request is
// always the one that ends on the desktop and none is lost.
class CWallpaperWorker {
public:
    // apply does the slow work for one path on the worker thread; what it
    // throws is caught there.
    explicit CWallpaperWorker(std::function<bool(const CString&)> apply);
    ~CWallpaperWorker();

    // 1 when a running thread has the path in hand already or a thread was
    // started for it; 0 when a running thread will pick it up, or no thread
    // could be started.
    int Request(const char* path);
    bool IsRunning() const;
    // Waits until the thread has ended; false on time-out.
    bool WaitIdle(DWORD timeoutMs);

private:
    static DWORD WINAPI ThreadMain(LPVOID param);
    void Run();

    std::function<bool(const CString&)> m_apply;
    mutable std::mutex m_lock;
    std::string m_wanted;
    HANDLE m_thread = nullptr;
    bool m_running = false;
};
