// The wallpaper bitmap, the system's wallpaper setting and the thread that
// makes wallpapers in the background.
#include "app/Wallpaper.h"

#include <memory>

#include "base/FileHelpers.h"
#include "base/RegistryHelpers.h"
#include "picture/PictureHelpers.h"
#include "crypt/ContainerFile.h"
#include "framework/Afx.h"
#include "image/PixImage.h"

namespace {

bool IsContainerPath(const char* path)
{
    const CString text(path);
    return text.GetLength() >= 4 && text.Right(4).CompareNoCase(".vlw") == 0;
}

// A logo that cannot be loaded leaves the image untouched, so the wallpaper is still made, only
// without it.
void StampLogo(CPixImage* image, int logoId)
{
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(logoId),
                                                       IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap)
        return;
    CPixImage logo(PIXIMAGE_FORMAT_BMP);
    const bool loaded = logo.CreateFromHBITMAP(bitmap);
    ::DeleteObject(bitmap);
    if (!loaded)
        return;
    // The logo's white background must leave the picture as it is.
    logo.SetTransColor(RGBQUAD{255, 255, 255, 0});
    const int32_t logoWidth = static_cast<int32_t>(logo.GetWidth());
    const int32_t logoHeight = static_cast<int32_t>(logo.GetHeight());
    // The x offset is the logo's distance from the left edge, negated: a logo 100 wide on an image
    // 800 wide gives 108 - 800 = -692, which leaves 8 pixels at the right.
    image->Mix(logo, static_cast<CPixImage::ImageOpType>(0), logoWidth + 8 - static_cast<int32_t>(image->GetWidth()),
               -8 - logoHeight, true);
    image->AlphaStrip();
}

}  // namespace

CString ComposeWallpaperBitmap(CPixImage* image, int logoId)
{
    if (!image || !image->IsValid())
        return CString();
    CString folder = GetDataBasePath();
    // An empty data path falls back to a folder under the user's personal one; otherwise target
    // would be a file in the root of the current drive.
    if (folder.IsEmpty())
        folder = GetSpecialFolderPath(kFolderPersonal, "\\Vellumar");
    CreateDirectoryRecursive(folder);
    const CString target = folder + "\\VLWP.bmp";

    HDC screen = ::GetDC(nullptr);
    const int screenWidth = ::GetDeviceCaps(screen, HORZRES);
    const int screenHeight = ::GetDeviceCaps(screen, VERTRES);
    ::ReleaseDC(nullptr, screen);

    const PixSize size = FitImageSize(image, screenWidth, screenHeight);
    if (size.cx != static_cast<int32_t>(image->GetWidth()) || size.cy != static_cast<int32_t>(image->GetHeight())) {
        if (!image->Resample(size.cx, size.cy, 2))
            return CString();
    }
    // Stamping follows the resampling so that the logo keeps its own pixel size on the screen.
    if (logoId)
        StampLogo(image, logoId);
    if (!image->Save(target, PIXIMAGE_FORMAT_BMP))
        return CString();
    return target;
}

CString WallpaperFromPicture(const char* path, int logoId)
{
    std::unique_ptr<CPixImage> image;
    if (IsContainerPath(path)) {
        int32_t length = 0;
        uint8_t* plain = DecryptContainerFile(path, &length, nullptr, false);
        if (!plain)
            return CString();
        image.reset(new CPixImage(plain, static_cast<uint32_t>(length), PIXIMAGE_FORMAT_JPG));
        // DecryptContainerFile hands over an array that is freed here, once the image has been
        // built from it.
        delete[] plain;
    } else {
        image.reset(new CPixImage(path, PIXIMAGE_FORMAT_JPG));
        logoId = 0;
    }
    if (!image->IsValid())
        return CString();
    return ComposeWallpaperBitmap(image.get(), logoId);
}

void ApplyWallpaper(const char* bitmapPath, int style)
{
    const char* tile = "0";
    const char* wallpaperStyle = "2";
    if (style == 0) {
        wallpaperStyle = "0";
    } else if (style == 1) {
        tile = "1";
        wallpaperStyle = "0";
    }
    // Both values go to the registry first because the system reads them when it sets the
    // wallpaper; the other order would show the new bitmap in the old style.
    WriteRegString("Control Panel\\Desktop", "TileWallpaper", tile);
    WriteRegString("Control Panel\\Desktop", "WallpaperStyle", wallpaperStyle);
    ::SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(bitmapPath),
                            SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE);
}

CWallpaperWorker::CWallpaperWorker(std::function<bool(const CString&)> apply) : m_apply(std::move(apply)) {}

CWallpaperWorker::~CWallpaperWorker()
{
    // The thread uses this object's members, so it must end before they are destroyed.
    WaitIdle(INFINITE);
    if (m_thread)
        ::CloseHandle(m_thread);
}

int CWallpaperWorker::Request(const char* path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Only a running thread has the picture in hand; once it has ended, the
    // same picture asked for again is applied again (its last attempt may
    // have failed, or the desktop changed since).
    if (m_running) {
        // m_wanted may name the picture in work or one still waiting. A new path replaces a
        // waiting one: B and then C asked for during A leave only C to follow.
        const bool same = CString(m_wanted.c_str()).CompareNoCase(path) == 0;
        if (!same)
            m_wanted = path;
        return same ? 1 : 0;
    }
    m_wanted = path;
    if (m_thread) {
        // The last thread has ended (it cleared m_running last).
        ::WaitForSingleObject(m_thread, INFINITE);
        ::CloseHandle(m_thread);
        m_thread = nullptr;
    }
    DWORD id = 0;
    // m_lock is still held here, so the new thread cannot read m_wanted or clear m_running before
    // m_running is set below.
    m_thread = ::CreateThread(nullptr, 0, ThreadMain, this, 0, &id);
    m_running = m_thread != nullptr;
    return m_running ? 1 : 0;
}

bool CWallpaperWorker::IsRunning() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_running;
}

bool CWallpaperWorker::WaitIdle(DWORD timeoutMs)
{
    HANDLE thread = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Only the handle is read under the lock; waiting with the lock held would block the
        // thread, which needs it to finish.
        thread = m_thread;
    }
    return !thread || ::WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0;
}

DWORD WINAPI CWallpaperWorker::ThreadMain(LPVOID param)
{
    static_cast<CWallpaperWorker*>(param)->Run();
    return 1;
}

void CWallpaperWorker::Run()
{
    std::string path;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        path = m_wanted;
    }
    for (;;) {
        try {
            // The slow work runs without the lock, so Request can record another path meanwhile.
            m_apply(CString(path.c_str()));
        } catch (...) {
            // A picture that cannot be made into a wallpaper changes nothing.
        }
        std::lock_guard<std::mutex> guard(m_lock);
        // The comparison and the clearing of m_running share one lock: a Request comes either
        // before them, and its path is picked up here, or after them, and starts a new thread.
        if (m_wanted == path) {
            m_running = false;
            return;
        }
        path = m_wanted;
    }
}
