// CSoundRecorder: records a voice note into a WAV file (16-bit mono PCM,
// 22050 samples a second) through a CSoundIn thread.
#pragma once

#include <windows.h>

#include "import/SoundIn.h"
#include "import/SoundOut.h"
#include "import/WaveFile.h"

class CSoundRecorder {
public:
    CSoundRecorder();
    virtual ~CSoundRecorder();
    CSoundRecorder(const CSoundRecorder&) = delete;
    CSoundRecorder& operator=(const CSoundRecorder&) = delete;

    // Called when playback has read the whole file.
    virtual void OnPlaybackEnd() {}

    // Creates the file and starts recording into it; a recording already
    // running is finished first. False when the file cannot be created
    // (*fileFailed set true, when given) or the device does not start (the
    // file made for it closed and deleted): nothing is recorded then.
    bool Start(const char* fileName, bool* fileFailed = nullptr);
    // Stops recording and closes the file (its chunk sizes written). Does
    // nothing harmful without a recording.
    void Stop();
    bool IsRecording() const { return m_SoundIn.IsRecording(); }

    static void OnRecordedBlock(CSoundBuffer* block, void* recorder);
    static void OnPlaybackBlock(CSoundBuffer* block, void* recorder);

private:
    void CloseFile();

    // The file is used on the sound threads and closed on the caller's:
    // the lock keeps a late block from reaching a closed file.
    CRITICAL_SECTION m_lock;
    CWaveFile* m_pFile = nullptr;
    CSoundOut m_SoundOut;
    CSoundIn m_SoundIn;
};
