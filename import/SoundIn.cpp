#include "import/SoundIn.h"

IMPLEMENT_DYNCREATE(CSoundIn, CWinThread)

BEGIN_MESSAGE_MAP(CSoundIn, CWinThread)
    ON_THREAD_MESSAGE(MM_WIM_DATA, &CSoundIn::OnWimData)
END_MESSAGE_MAP()

namespace {
constexpr int kQueuedBuffers = 3;
// How long a stop waits for the device to give its blocks back.
constexpr DWORD kDrainTimeoutMs = 3000;
}

CSoundIn::CSoundIn()
{
    m_hReady = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_bAutoDelete = FALSE;
    if (CreateThread(0, 0, nullptr)) {
        m_dwThreadId = m_nThreadID;
        // The device posts to the thread's queue, which exists once the
        // thread has started.
        ::WaitForSingleObject(m_hReady, 5000);
    }
}

CSoundIn::~CSoundIn()
{
    Stop();
    if (m_hThread) {
        // The thread runs this object's handlers: it ends before the object.
        ::PostThreadMessageA(m_nThreadID, WM_QUIT, 0, 0);
        ::WaitForSingleObject(m_hThread, 5000);
    }
    if (m_hReady)
        ::CloseHandle(m_hReady);
}

BOOL CSoundIn::InitInstance()
{
    m_dwThreadId = ::GetCurrentThreadId();
    ::SetEvent(m_hReady);
    return TRUE;
}

bool CSoundIn::Start(const WAVEFORMATEX* format)
{
    if (m_bRecording || m_hWaveIn || !m_pDataCallback || !m_pCallbackContext || !m_dwThreadId)
        return false;
    if (format)
        SetFormat(*format);
    HWAVEIN h = nullptr;
    if (waveInOpen(&h, WAVE_MAPPER, &m_Format, m_dwThreadId, 0, CALLBACK_THREAD) != MMSYSERR_NOERROR)
        return false;
    m_hWaveIn = h;
    m_bClosePending = false;
    // Set before the device starts, so the first block is kept.
    m_bRecording = 1;
    for (int i = 0; i < kQueuedBuffers; ++i)
        AddInputBufferToQueue();
    if (m_nBuffers == 0 || waveInStart(h) != MMSYSERR_NOERROR) {
        m_bRecording = 0;
        waveInReset(h);
        WaitForBuffers(kDrainTimeoutMs);
        CloseDevice();
        return false;
    }
    return true;
}

int CSoundIn::AddInputBufferToQueue()
{
    WAVEHDR* hdr = new WAVEHDR();
    hdr->dwBufferLength = GetBufferSize();
    hdr->lpData = new char[hdr->dwBufferLength];
    HWAVEIN h = m_hWaveIn;
    if (waveInPrepareHeader(h, hdr, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        FreeHeader(hdr);
        return -1;
    }
    // Counted before the device can hand it back.
    int before = m_nBuffers++;
    if (waveInAddBuffer(h, hdr, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        --m_nBuffers;
        waveInUnprepareHeader(h, hdr, sizeof(WAVEHDR));
        FreeHeader(hdr);
        return -1;
    }
    return before;
}

void CSoundIn::FreeHeader(WAVEHDR* hdr)
{
    delete[] hdr->lpData;
    delete hdr;
}

void CSoundIn::OnWimData(WPARAM wParam, LPARAM lParam)
{
    HWAVEIN h = reinterpret_cast<HWAVEIN>(wParam);
    WAVEHDR* hdr = reinterpret_cast<WAVEHDR*>(lParam);
    if (!hdr || waveInUnprepareHeader(h, hdr, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
        return;
    // Only the bytes the device recorded are sound; the rest of a block
    // returned by a stop is left over from before.
    if (m_pDataCallback && hdr->dwBytesRecorded > 0) {
        CSoundBuffer block(hdr->lpData, hdr->dwBytesRecorded);
        m_pDataCallback(&block, m_pCallbackContext);
    }
    if (m_bRecording) {
        hdr->dwFlags = 0;
        hdr->dwBytesRecorded = 0;
        if (waveInPrepareHeader(h, hdr, sizeof(WAVEHDR)) == MMSYSERR_NOERROR) {
            if (waveInAddBuffer(h, hdr, sizeof(WAVEHDR)) == MMSYSERR_NOERROR)
                return;
            waveInUnprepareHeader(h, hdr, sizeof(WAVEHDR));
        }
    }
    FreeHeader(hdr);
    if (--m_nBuffers == 0 && m_bClosePending)
        CloseDevice();
}

bool CSoundIn::WaitForBuffers(DWORD timeoutMs)
{
    DWORD start = ::GetTickCount();
    while (m_nBuffers > 0) {
        if (::GetTickCount() - start > timeoutMs)
            return false;
        ::Sleep(10);
    }
    return true;
}

void CSoundIn::CloseDevice()
{
    HWAVEIN h = m_hWaveIn.exchange(nullptr);
    m_bClosePending = false;
    if (h)
        waveInClose(h);
}

MMRESULT CSoundIn::Stop()
{
    HWAVEIN h = m_hWaveIn;
    if (!m_bRecording || !h) {
        // A stop asked for on the recording thread may still be closing.
        if (::GetCurrentThreadId() != m_dwThreadId) {
            DWORD start = ::GetTickCount();
            while (m_bClosePending && ::GetTickCount() - start < kDrainTimeoutMs)
                ::Sleep(10);
        }
        return MMSYSERR_NOERROR;
    }
    // Cleared first, so the blocks the reset returns are freed, not queued
    // again.
    m_bRecording = 0;
    if (::GetCurrentThreadId() == m_dwThreadId) {
        // The blocks come back through this thread's queue after this
        // handler returns; the last one closes the device.
        m_bClosePending = true;
        MMRESULT r = waveInReset(h);
        if (m_nBuffers == 0)
            CloseDevice();
        return r;
    }
    MMRESULT r = waveInReset(h);
    if (r != MMSYSERR_NOERROR) {
        m_bRecording = 1;
        return r;
    }
    // The handler frees the returned blocks; the device closes only once
    // none is left with it.
    WaitForBuffers(kDrainTimeoutMs);
    m_hWaveIn = nullptr;
    return waveInClose(h);
}
