#include "import/SoundOut.h"

IMPLEMENT_DYNCREATE(CSoundOut, CWinThread)

BEGIN_MESSAGE_MAP(CSoundOut, CWinThread)
    ON_THREAD_MESSAGE(MM_WOM_DONE, &CSoundOut::OnWomDone)
END_MESSAGE_MAP()

namespace {
constexpr int kQueuedBlocks = 3;
}

CSoundOut::CSoundOut()
{
    m_hReady = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_bAutoDelete = FALSE;
    if (CreateThread(0, 0, nullptr)) {
        m_dwThreadId = m_nThreadID;
        ::WaitForSingleObject(m_hReady, 5000);
    }
}

CSoundOut::~CSoundOut()
{
    Stop();
    WaitUntilClosed(3000);
    if (m_hThread) {
        ::PostThreadMessageA(m_nThreadID, WM_QUIT, 0, 0);
        ::WaitForSingleObject(m_hThread, 5000);
    }
    if (m_hReady)
        ::CloseHandle(m_hReady);
}

BOOL CSoundOut::InitInstance()
{
    m_dwThreadId = ::GetCurrentThreadId();
    ::SetEvent(m_hReady);
    return TRUE;
}

void CSoundOut::ReportError(MMRESULT code, const char* where)
{
    char text[101] = {};
    waveOutGetErrorTextA(code, text, sizeof(text) - 1);
    ShowFormattedMessage("WAVEOUT:%x:%s %s", code, text, where);
}

bool CSoundOut::Start(const WAVEFORMATEX* format)
{
    if (m_bPlaying || m_hWaveOut || !m_pDataCallback || !m_pCallbackContext || !m_dwThreadId)
        return false;
    if (format)
        SetFormat(*format);
    HWAVEOUT h = nullptr;
    MMRESULT r = waveOutOpen(&h, WAVE_MAPPER, &m_Format, m_dwThreadId, 0, CALLBACK_THREAD);
    if (r != MMSYSERR_NOERROR) {
        ReportError(r, "in start()");
        return false;
    }
    m_hWaveOut = h;
    m_bPlaying = 1;
    // All first blocks are filled before any is queued: once one is with
    // the device, the callback runs on the playing thread, never on two.
    CSoundBuffer* blocks[kQueuedBlocks] = {};
    int filled = 0;
    bool ended = false;
    while (filled < kQueuedBlocks) {
        CSoundBuffer* block = new CSoundBuffer(GetBufferSize(), 0);
        m_pDataCallback(block, m_pCallbackContext);
        if (block->m_nSize == 0) {
            // A sound shorter than the queue ends here.
            delete[] static_cast<char*>(block->m_pData);
            delete block;
            ended = true;
            break;
        }
        blocks[filled++] = block;
    }
    for (int i = 0; i < filled; ++i) {
        AddOutputBufferToQueue(*blocks[i]);
        delete blocks[i];
    }
    // The flag stays set while blocks are queued, so the playing thread
    // cannot close the device under this loop.
    if (ended)
        m_bPlaying = 0;
    // Nothing to play at all: the device has no block to give back.
    if (m_nBuffers == 0) {
        m_bPlaying = 0;
        CloseDevice();
    }
    return true;
}

int CSoundOut::AddOutputBufferToQueue(CSoundBuffer& buffer)
{
    HWAVEOUT h = m_hWaveOut;
    WAVEHDR* hdr = new WAVEHDR();
    hdr->lpData = static_cast<char*>(buffer.m_pData);
    hdr->dwBufferLength = buffer.m_nSize;
    // The block's full room, for the refills.
    hdr->dwUser = buffer.m_nSize;
    MMRESULT r = waveOutPrepareHeader(h, hdr, sizeof(WAVEHDR));
    if (r != MMSYSERR_NOERROR) {
        ReportError(r, "in AddOutputBufferToQueue()");
        delete[] hdr->lpData;
        delete hdr;
        return -1;
    }
    int before = m_nBuffers++;
    r = waveOutWrite(h, hdr, sizeof(WAVEHDR));
    if (r != MMSYSERR_NOERROR) {
        --m_nBuffers;
        ReportError(r, "in AddOutputBufferToQueue()");
        waveOutUnprepareHeader(h, hdr, sizeof(WAVEHDR));
        delete[] hdr->lpData;
        delete hdr;
        return -1;
    }
    return before;
}

void CSoundOut::OnWomDone(WPARAM wParam, LPARAM lParam)
{
    HWAVEOUT h = reinterpret_cast<HWAVEOUT>(wParam);
    WAVEHDR* hdr = reinterpret_cast<WAVEHDR*>(lParam);
    if (!hdr)
        return;
    MMRESULT r = waveOutUnprepareHeader(h, hdr, sizeof(WAVEHDR));
    if (r != MMSYSERR_NOERROR) {
        ReportError(r, "in OnWOM_DONE()");
        return;
    }
    --m_nBuffers;
    if (m_bPlaying) {
        CSoundBuffer block(hdr->lpData, static_cast<uint32_t>(hdr->dwUser));
        m_pDataCallback(&block, m_pCallbackContext);
        if (block.m_nSize > 0) {
            // The block goes back to the device as it is: nothing freed.
            hdr->dwBufferLength = block.m_nSize;
            hdr->dwFlags = 0;
            if ((r = waveOutPrepareHeader(h, hdr, sizeof(WAVEHDR))) == MMSYSERR_NOERROR) {
                ++m_nBuffers;
                if ((r = waveOutWrite(h, hdr, sizeof(WAVEHDR))) == MMSYSERR_NOERROR)
                    return;
                --m_nBuffers;
                waveOutUnprepareHeader(h, hdr, sizeof(WAVEHDR));
            }
            ReportError(r, "in AddOutputBufferToQueue()");
        }
        // The end of the sound: the blocks still queued play out, and the
        // last one back closes the device.
        m_bPlaying = 0;
    }
    delete[] hdr->lpData;
    delete hdr;
    if (m_nBuffers == 0 && !m_bPlaying)
        CloseDevice();
}

void CSoundOut::CloseDevice()
{
    HWAVEOUT h = m_hWaveOut.exchange(nullptr);
    if (!h)
        return;
    MMRESULT r = waveOutClose(h);
    if (r != MMSYSERR_NOERROR)
        ReportError(r, "in stop()");
}

void CSoundOut::Stop()
{
    if (!m_bPlaying)
        return;
    m_bPlaying = 0;
    HWAVEOUT h = m_hWaveOut;
    MMRESULT r = h ? waveOutReset(h) : MMSYSERR_NOERROR;
    if (r != MMSYSERR_NOERROR)
        ReportError(r, "in stop()");
}

bool CSoundOut::WaitUntilClosed(DWORD timeoutMs)
{
    DWORD start = ::GetTickCount();
    while (m_hWaveOut) {
        if (::GetTickCount() - start > timeoutMs)
            return false;
        ::Sleep(10);
    }
    return true;
}
