/*
 * Writes and reads WAV files by walking their RIFF chunks with the Windows multimedia functions.
 * The CWaveFile constructor picks the direction, and m_nMode then decides whether Write or Read
 * will act. When writing, the RIFF and data chunks stay open from OpenForWriting until the
 * destructor completes their sizes, so the file is finished only once the object is gone. When
 * reading, OpenForReading stops at the first sample byte and m_nDataLeft counts down to the end of
 * the data chunk. In a CSoundBuffer passed to Read, m_nSize is both the request and the result.
 */
#include "import/WaveFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/MessageBox.h"

// The fixed part of WAVEFORMATEX: everything before its extra-size field.
static constexpr size_t kFormatFixedBytes = offsetof(WAVEFORMATEX, cbSize);

// The numbers depend on each other: 1 channel * 16 bits / 8 gives a block align of 2, and 22050 *
// 2 gives 44100 bytes a second. With 1000 frames a buffer, GetBufferSize returns 2000.
CWaveFormat::CWaveFormat()
{
    std::memset(&m_Format, 0, sizeof(m_Format));
    m_Format.wFormatTag = WAVE_FORMAT_PCM;
    m_Format.nChannels = 1;
    m_Format.nSamplesPerSec = 22050;
    m_Format.nAvgBytesPerSec = 44100;
    m_Format.nBlockAlign = 2;
    m_Format.wBitsPerSample = 16;
    m_Format.cbSize = 0;
    m_nSamplesPerBuffer = 1000;
}

void CWaveFormat::SetFormat(const WAVEFORMATEX& format)
{
    std::memcpy(&m_Format, &format, kFormatFixedBytes);
    m_Format.cbSize = 0;
}

CSoundBuffer::CSoundBuffer(uint32_t nSize, uint8_t bOwns)
    : m_pData(new char[nSize]), m_nSize(nSize), m_bOwns(bOwns)
{
}

CSoundBuffer::CSoundBuffer(void* pData, uint32_t nSize)
    : m_pData(pData), m_nSize(pData ? nSize : 0), m_bOwns(0)
{
}

CSoundBuffer::~CSoundBuffer()
{
    if (m_bOwns)
        delete[] static_cast<char*>(m_pData);
}

CWaveFile::CWaveFile(const char* fileName, const WAVEFORMATEX* format) : m_strFileName(fileName ? fileName : "")
{
    if (format) {
        SetFormat(*format);
        // Passes the member, not the caller's format: SetFormat has cleared its cbSize, on which
        // the size of the fmt chunk depends.
        if (OpenForWriting(m_Format))
            m_nMode = modeWrite;
        else
            Fail();
    } else {
        if (OpenForReading())
            m_nMode = modeRead;
        else
            Fail();
    }
}

CWaveFile::~CWaveFile()
{
    // The inner chunk is ended before the outer one, and both before the close, because ascending
    // still writes to the file. After a failed open the mode is modeClosed and the handle null, so
    // nothing is done here.
    if (m_nMode == modeWrite) {
        // Ascending out of a chunk that was created writes its size.
        mmioAscend(m_hFile, &m_ckData, 0);
        mmioAscend(m_hFile, &m_ckRiff, 0);
    }
    if (m_hFile)
        mmioClose(m_hFile, 0);
}

void CWaveFile::Fail()
{
    if (m_hFile)
        mmioClose(m_hFile, 0);
    // Cleared so that the destructor does not close the handle a second time.
    m_hFile = nullptr;
    m_nMode = modeClosed;
}

bool CWaveFile::OpenForWriting(const WAVEFORMATEX& format)
{
    char* name = const_cast<char*>(m_strFileName.GetString());
    m_hFile = mmioOpenA(name, nullptr, MMIO_ALLOCBUF | MMIO_CREATE | MMIO_EXCLUSIVE | MMIO_WRITE);
    if (!m_hFile)
        return false;
    m_ckRiff = {};
    m_ckRiff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioCreateChunk(m_hFile, &m_ckRiff, MMIO_CREATERIFF) != MMSYSERR_NOERROR)
        return false;
    MMCKINFO fmt = {};
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    // cbSize is 0 here, so this is 18 bytes, the same count that is written below.
    fmt.cksize = static_cast<DWORD>(sizeof(WAVEFORMATEX) + format.cbSize);
    if (mmioCreateChunk(m_hFile, &fmt, 0) != MMSYSERR_NOERROR)
        return false;
    LONG size = static_cast<LONG>(sizeof(WAVEFORMATEX));
    if (mmioWrite(m_hFile, reinterpret_cast<const char*>(&format), size) != size)
        return false;
    // Leaves the fmt chunk first, so that the data chunk becomes its neighbour inside RIFF and not
    // its child.
    if (mmioAscend(m_hFile, &fmt, 0) != MMSYSERR_NOERROR)
        return false;
    m_ckData = {};
    m_ckData.ckid = mmioFOURCC('d', 'a', 't', 'a');
    return mmioCreateChunk(m_hFile, &m_ckData, 0) == MMSYSERR_NOERROR;
}

bool CWaveFile::OpenForReading()
{
    m_hFile = mmioOpenA(const_cast<char*>(m_strFileName.GetString()), nullptr, MMIO_READ);
    if (!m_hFile)
        return false;
    m_ckRiff = {};
    m_ckRiff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(m_hFile, &m_ckRiff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) {
        AfxMessageBox("Error descending into file", MB_OK);
        return false;
    }
    MMCKINFO fmt = {};
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(m_hFile, &fmt, &m_ckRiff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        AfxMessageBox("Error descending in wave file", MB_OK);
        return false;
    }
    // A format chunk may be longer than the format block (a format with
    // extra bytes) or shorter (the old 16-byte form): read only what fits.
    WAVEFORMATEX read = {};
    // A 16-byte chunk gives 16 and leaves cbSize at 0, a 40-byte one gives 18, and a 14-byte one
    // is refused below.
    LONG want = static_cast<LONG>(std::min<DWORD>(fmt.cksize, sizeof(WAVEFORMATEX)));
    if (want < static_cast<LONG>(kFormatFixedBytes) || mmioRead(m_hFile, reinterpret_cast<char*>(&read), want) != want) {
        AfxMessageBox("Error descending in wave file", MB_OK);
        return false;
    }
    SetFormat(read);
    // Moves to the end of the chunk however much of it was read: of 40 bytes, the 22 unread ones
    // are skipped.
    if (mmioAscend(m_hFile, &fmt, 0) != MMSYSERR_NOERROR) {
        AfxMessageBox("Error ascending in File", MB_OK);
        return false;
    }
    m_ckData = {};
    m_ckData.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(m_hFile, &m_ckData, &m_ckRiff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        AfxMessageBox("error reading data chunk", MB_OK);
        return false;
    }
    m_nDataLeft = m_ckData.cksize;
    return true;
}

bool CWaveFile::Write(const CSoundBuffer& buffer)
{
    if (m_nMode != modeWrite)
        return false;
    if (buffer.m_nSize == 0)
        return true;
    // In pieces: the file functions write a large block through their
    // buffer only in part.
    const char* data = static_cast<const char*>(buffer.m_pData);
    uint32_t left = buffer.m_nSize;
    while (left > 0) {
        // 40000 bytes go out as 16384, 16384 and 7232.
        const LONG piece = static_cast<LONG>(std::min<uint32_t>(left, 16384));
        if (mmioWrite(m_hFile, data, piece) != piece)
            return false;
        data += piece;
        left -= static_cast<uint32_t>(piece);
    }
    return true;
}

bool CWaveFile::Read(CSoundBuffer& buffer)
{
    if (m_nMode != modeRead || !buffer.m_pData) {
        buffer.m_nSize = 0;
        return false;
    }
    // Only the data chunk's bytes are sound: chunks after it are not read.
    LONG want = static_cast<LONG>(std::min(buffer.m_nSize, m_nDataLeft));
    LONG got = want > 0 ? mmioRead(m_hFile, static_cast<char*>(buffer.m_pData), want) : 0;
    // mmioRead gives -1 on an error. Taken as 0, it reads like the end of the data and keeps the
    // unsigned counts below from wrapping.
    if (got < 0)
        got = 0;
    m_nDataLeft -= static_cast<uint32_t>(got);
    // The size shrinks to what was read, so a caller that reuses the block must set it back first.
    // A 5000-byte data chunk read in blocks of 2000 gives 2000, 2000, 1000, then false.
    buffer.m_nSize = static_cast<uint32_t>(got);
    return got > 0;
}

void ShowFormattedMessage(const char* format, ...)
{
    // Longer texts are cut to 1023 characters and the ending zero.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}
