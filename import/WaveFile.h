// PCM sound formats, sample blocks and WAV files.
//
// CWaveFormat is the format every sound object carries (16-bit mono PCM at
// 22050 samples a second unless told otherwise); CSoundBuffer is a block of
// sample bytes passed between the recorder, the devices and the files;
// CWaveFile reads or writes one WAV file through the multimedia file
// functions.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "framework/CString.h"

class CWaveFormat {
public:
    CWaveFormat();
    virtual ~CWaveFormat() = default;

    // The bytes one device buffer holds: a whole number of sample frames.
    uint32_t GetBufferSize() const { return static_cast<uint32_t>(m_Format.nBlockAlign) * m_nSamplesPerBuffer; }
    // Takes another format's fixed part; the format block never carries
    // extra bytes here.
    void SetFormat(const WAVEFORMATEX& format);

    WAVEFORMATEX m_Format;
    uint32_t m_nSamplesPerBuffer;
};

class CSoundBuffer {
public:
    // A new block of nSize bytes (new[]); freed with the buffer only when
    // bOwns is set (the device classes hand the bytes to a WAVEHDR instead).
    CSoundBuffer(uint32_t nSize, uint8_t bOwns);
    // Wraps bytes someone else owns; a null pointer gives size 0.
    CSoundBuffer(void* pData, uint32_t nSize);
    ~CSoundBuffer();
    CSoundBuffer(const CSoundBuffer&) = delete;
    CSoundBuffer& operator=(const CSoundBuffer&) = delete;

    void* m_pData;
    uint32_t m_nSize;
    uint8_t m_bOwns;
};

class CWaveFile : public CWaveFormat {
public:
    enum { modeClosed = 0, modeRead = 1, modeWrite = 2 };

    // With a format the file is created for writing in that format; without
    // one it is opened for reading and its format taken from the file.
    CWaveFile(const char* fileName, const WAVEFORMATEX* format);
    ~CWaveFile() override;
    CWaveFile(const CWaveFile&) = delete;
    CWaveFile& operator=(const CWaveFile&) = delete;

    bool IsOpen() const { return m_nMode != modeClosed; }
    WAVEFORMATEX* GetFormat() { return &m_Format; }
    // Appends the block's bytes; true when all were written.
    bool Write(const CSoundBuffer& buffer);
    // Fills the block with up to its size and sets the size to the count
    // read; true when that is above 0.
    bool Read(CSoundBuffer& buffer);

private:
    bool OpenForWriting(const WAVEFORMATEX& format);
    bool OpenForReading();
    void Fail();

    HMMIO m_hFile = nullptr;
    CString m_strFileName;
    int m_nMode = modeClosed;
    MMCKINFO m_ckRiff = {};
    MMCKINFO m_ckData = {};
    // Sample bytes left in the data chunk when reading.
    uint32_t m_nDataLeft = 0;
};

// A printf-style text in a message box with the exclamation icon.
void ShowFormattedMessage(const char* format, ...);
