#include "import/SoundRecorder.h"

#include "framework/MessageBox.h"

CSoundRecorder::CSoundRecorder()
{
    ::InitializeCriticalSection(&m_lock);
    m_SoundIn.m_pDataCallback = &CSoundRecorder::OnRecordedBlock;
    m_SoundIn.m_pCallbackContext = this;
    m_SoundOut.m_pDataCallback = &CSoundRecorder::OnPlaybackBlock;
    m_SoundOut.m_pCallbackContext = this;
}

CSoundRecorder::~CSoundRecorder()
{
    // A recording still running keeps what it recorded: the file is closed
    // with its sizes written.
    Stop();
    m_SoundOut.Stop();
    m_SoundOut.WaitUntilClosed(3000);
    CloseFile();
    ::DeleteCriticalSection(&m_lock);
}

void CSoundRecorder::CloseFile()
{
    ::EnterCriticalSection(&m_lock);
    delete m_pFile;
    m_pFile = nullptr;
    ::LeaveCriticalSection(&m_lock);
}

bool CSoundRecorder::Start(const char* fileName, bool* fileFailed)
{
    Stop();
    if (fileFailed)
        *fileFailed = false;
    CWaveFile* file = new CWaveFile(fileName, &m_SoundIn.m_Format);
    if (!file->IsOpen()) {
        delete file;
        if (fileFailed)
            *fileFailed = true;
        return false;
    }
    ::EnterCriticalSection(&m_lock);
    m_pFile = file;
    ::LeaveCriticalSection(&m_lock);
    if (m_SoundIn.Start(nullptr))
        return true;
    // No sound input: the file would stay open and empty until the next
    // start, and no one could use or remove it meanwhile.
    CloseFile();
    ::DeleteFileA(fileName);
    return false;
}

void CSoundRecorder::Stop()
{
    // The device first: its stop waits for the blocks still with it, which
    // are written before the file closes.
    m_SoundIn.Stop();
    CloseFile();
}

void CSoundRecorder::OnRecordedBlock(CSoundBuffer* block, void* context)
{
    CSoundRecorder* self = static_cast<CSoundRecorder*>(context);
    bool failed = false;
    ::EnterCriticalSection(&self->m_lock);
    if (self->m_pFile && !self->m_pFile->Write(*block))
        failed = true;
    ::LeaveCriticalSection(&self->m_lock);
    // Only the first failure is told: the blocks the stop returns fail too.
    if (failed && self->m_SoundIn.IsRecording()) {
        self->m_SoundIn.Stop();
        AfxMessageBox("Unable to write to file", MB_OK);
    }
}

void CSoundRecorder::OnPlaybackBlock(CSoundBuffer* block, void* context)
{
    CSoundRecorder* self = static_cast<CSoundRecorder*>(context);
    ::EnterCriticalSection(&self->m_lock);
    bool more = self->m_pFile && self->m_pFile->Read(*block);
    if (!more) {
        block->m_nSize = 0;
        if (self->m_pFile) {
            delete self->m_pFile;
            self->m_pFile = nullptr;
            ::LeaveCriticalSection(&self->m_lock);
            self->OnPlaybackEnd();
            return;
        }
    }
    ::LeaveCriticalSection(&self->m_lock);
}
