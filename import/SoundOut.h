// CSoundOut: plays PCM sound through the system's wave-out device on a
// thread of its own. The data callback fills each block the device has
// finished with; a block filled with nothing ends the sound, and the device
// closes once its last queued block has played.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdint>

#include "framework/WinApp.h"
#include "import/WaveFile.h"

class CSoundOut : public CWinThread, public CWaveFormat {
    DECLARE_DYNCREATE(CSoundOut)
public:
    // Called with a block to fill (its size is the room there is); the
    // callback sets the size to the bytes it wrote, 0 at the end.
    typedef void (*DataCallback)(CSoundBuffer* block, void* context);

    CSoundOut();
    ~CSoundOut() override;

    BOOL InitInstance() override;
    // Stops at once: the queued blocks are dropped and the device closes
    // when they are back.
    virtual void Stop();
    // Opens the default device in the given format (else the object's) and
    // starts playing; false while playing, without a callback and context,
    // or when the device refuses (then reported).
    virtual bool Start(const WAVEFORMATEX* format);
    // Queues the block's bytes; the device owns them from here on (they are
    // freed when they come back, or at once on failure). Returns the count
    // of queued blocks before this one, or -1 on failure.
    int AddOutputBufferToQueue(CSoundBuffer& buffer);

    bool IsPlaying() const { return m_bPlaying != 0; }
    // Whether the device is still open (the end of the sound has not
    // played out yet).
    bool IsDeviceOpen() const { return m_hWaveOut != nullptr; }
    // Waits until the device has closed; false on time-out.
    bool WaitUntilClosed(DWORD timeoutMs);

    DataCallback m_pDataCallback = nullptr;
    void* m_pCallbackContext = nullptr;

protected:
    afx_msg void OnWomDone(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void ReportError(MMRESULT code, const char* where);
    void CloseDevice();

    std::atomic<uint8_t> m_bPlaying{0};
    std::atomic<HWAVEOUT> m_hWaveOut{nullptr};
    std::atomic<int32_t> m_nBuffers{0};
    DWORD m_dwThreadId = 0;
    HANDLE m_hReady = nullptr;
};
