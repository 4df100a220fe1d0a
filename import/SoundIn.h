// CSoundIn: records PCM sound from the system's wave-in device on a thread
// of its own. The device hands its filled blocks to that thread as
// messages; each block goes to the data callback and back to the device,
// so three blocks circulate while recording.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdint>

#include "framework/WinApp.h"
#include "import/WaveFile.h"

class CSoundIn : public CWinThread, public CWaveFormat {
    DECLARE_DYNCREATE(CSoundIn)
public:
    // Called on the recording thread with each recorded block (only its
    // recorded bytes) and the context.
    typedef void (*DataCallback)(CSoundBuffer* block, void* context);

    CSoundIn();
    ~CSoundIn() override;

    BOOL InitInstance() override;
    // Stops recording. Returns the device's result (MMSYSERR_NOERROR when
    // it was idle). Called on the recording thread itself (from the data
    // callback) it does not wait: the device closes once its blocks are back.
    virtual MMRESULT Stop();
    // Opens the default device in the given format (else the object's) and
    // starts recording; false while recording, without a callback and
    // context, or when the device refuses.
    virtual bool Start(const WAVEFORMATEX* format);

    bool IsRecording() const { return m_bRecording != 0; }
    // Whether a device is open (a stop on the recording thread closes it a
    // little later).
    bool IsDeviceOpen() const { return m_hWaveIn != nullptr; }

    DataCallback m_pDataCallback = nullptr;
    void* m_pCallbackContext = nullptr;

protected:
    afx_msg void OnWimData(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Queues one new block; returns the count before it, or -1 when the
    // device refused it.
    int AddInputBufferToQueue();
    void FreeHeader(WAVEHDR* hdr);
    void CloseDevice();
    bool WaitForBuffers(DWORD timeoutMs);

    std::atomic<uint8_t> m_bRecording{0};
    std::atomic<HWAVEIN> m_hWaveIn{nullptr};
    std::atomic<int32_t> m_nBuffers{0};
    std::atomic<bool> m_bClosePending{false};
    DWORD m_dwThreadId = 0;
    HANDLE m_hReady = nullptr;
};
