/*
 * Answers questions about one media file through the IMediaDet interface, with a CMediaReader
 * doing the reading. A file name has to be set first; until a file opens, the stream queries fail
 * with E_INVALIDARG. Streams are numbered with the picture first and the sound after it, and the
 * selected number decides whether type, length and format describe picture or sound. Bitmaps go
 * through one routine that draws the frame and packs it as a DIB, which is then handed to the
 * caller or written to disk.
 */
#include "edit/engine/MediaDetector.h"

#include <cstring>

// The two bases have separate addresses, so each cast matters. IUnknown is given through IMediaDet
// every time, because COM compares that pointer to tell whether two objects are the same.
HRESULT CMediaDetector::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IMediaDet)
        *object = static_cast<IMediaDet*>(this);
    else if (iid == IID_IVellumarEngineObject)
        *object = static_cast<CEngineObject*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CMediaDetector::Release()
{
    // The count starts at 1 for the creator. It is kept in a local because the member is gone
    // after the delete.
    ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT CMediaDetector::get_Filter(IUnknown** filter)
{
    if (!filter)
        return E_POINTER;
    *filter = nullptr;
    return E_NOTIMPL;  // the detector reads files itself; there is no source filter to hand out
}

HRESULT CMediaDetector::put_Filter(IUnknown*)
{
    return E_NOTIMPL;
}

HRESULT CMediaDetector::get_OutputStreams(LONG* count)
{
    if (!count)
        return E_POINTER;
    *count = m_open ? StreamCount() : 0;
    return m_open ? S_OK : E_INVALIDARG;
}

HRESULT CMediaDetector::get_CurrentStream(LONG* stream)
{
    return GetProperty(stream, m_stream);
}

HRESULT CMediaDetector::put_CurrentStream(LONG stream)
{
    // With picture and sound, 0 and 1 are accepted; a file with sound alone has it as stream 0.
    return SetProperty(m_stream, stream, m_open && stream >= 0 && stream < StreamCount());
}

HRESULT CMediaDetector::get_StreamType(GUID* type)
{
    if (!type)
        return E_POINTER;
    if (!m_open)
        return E_INVALIDARG;
    *type = CurrentIsVideo() ? MEDIATYPE_Video : MEDIATYPE_Audio;
    return S_OK;
}

HRESULT CMediaDetector::get_StreamTypeB(BSTR* type)
{
    if (!type)
        return E_POINTER;
    GUID guid;
    HRESULT hr = get_StreamType(&guid);
    if (FAILED(hr))
        return hr;
    // A GUID in text form takes 38 characters and a terminator, so 40 is enough.
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    *type = SysAllocString(text);
    return *type ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaDetector::get_StreamLength(double* length)
{
    if (!length)
        return E_POINTER;
    if (!m_open)
        return E_INVALIDARG;
    *length = CurrentIsVideo() ? m_reader.VideoDuration() : m_reader.AudioDuration();
    return S_OK;
}

HRESULT CMediaDetector::get_Filename(BSTR* name)
{
    return GetStringProperty(name, m_name);
}

// The old state is dropped before the new file is tried, so a failure leaves the detector closed
// rather than on the previous file. The stream goes back to 0 because the new file may have fewer.
// The name is kept even when opening fails.
HRESULT CMediaDetector::put_Filename(BSTR name)
{
    m_open = false;
    m_stream = 0;
    m_name = name ? std::wstring(name, SysStringLen(name)) : std::wstring();
    if (m_name.empty())
        return E_INVALIDARG;
    if (!m_reader.Open(m_name))
        return VFW_E_INVALID_FILE_FORMAT;
    m_open = true;
    return S_OK;
}

bool CMediaDetector::Dib(double time, LONG width, LONG height, std::vector<char>& dib)
{
    // DIB rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and become 16, 6 pixels
    // take 18 and become 20.
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    dib.assign(sizeof(BITMAPINFOHEADER) + stride * height, 0);
    // The reader draws 32-bit rows from the top down, so the frame is made here first and repacked
    // below.
    std::vector<uint32_t> frame(static_cast<size_t>(width) * height);
    CVideoFrameRef target{reinterpret_cast<uint8_t*>(frame.data()), width, height, width * 4};
    if (!m_reader.Frame(time, target))
        return false;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(stride * height);
    std::memcpy(dib.data(), &header, sizeof(header));
    char* bits = dib.data() + sizeof(header);
    for (LONG row = 0; row < height; ++row) {
        // A positive biHeight means the bottom row comes first: with 3 rows, DIB row 0 takes frame
        // row 2.
        const uint32_t* src = &frame[static_cast<size_t>(height - 1 - row) * width];
        char* dst = bits + stride * row;
        for (LONG x = 0; x < width; ++x) {
            // Stored as blue, green, red with the alpha dropped, so 0xFF112233 becomes 33 22 11.
            dst[x * 3] = static_cast<char>(src[x] & 0xFF);
            dst[x * 3 + 1] = static_cast<char>((src[x] >> 8) & 0xFF);
            dst[x * 3 + 2] = static_cast<char>((src[x] >> 16) & 0xFF);
        }
    }
    return true;
}

HRESULT CMediaDetector::GetBitmapBits(double time, LONG* size, char* buffer, LONG width, LONG height)
{
    // The limit keeps the sizes within a LONG: 16384 x 16384 needs 805306408 bytes with the
    // header.
    if (!m_open || !m_reader.HasVideo() || width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return E_INVALIDARG;
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    LONG needed = static_cast<LONG>(sizeof(BITMAPINFOHEADER) + stride * height);
    // Callers ask twice: first without a buffer to learn the size, then with a buffer of at least
    // that many bytes.
    if (!buffer) {
        if (!size)
            return E_POINTER;
        *size = needed;
        return S_OK;
    }
    // Built in a separate block so the caller's buffer stays untouched when the frame cannot be
    // read.
    std::vector<char> dib;
    if (!Dib(time, width, height, dib))
        return E_FAIL;
    std::memcpy(buffer, dib.data(), dib.size());
    return S_OK;
}

HRESULT CMediaDetector::WriteBitmapBits(double time, LONG width, LONG height, BSTR fileName)
{
    if (!fileName || !m_open || !m_reader.HasVideo() || width <= 0 || height <= 0 || width > 16384 ||
        height > 16384)
        return E_INVALIDARG;
    // The picture is made before the file is created, so a frame that cannot be read leaves an
    // existing file of that name alone.
    std::vector<char> dib;
    if (!Dib(time, width, height, dib))
        return E_FAIL;
    BITMAPFILEHEADER file{};
    // The letters BM in little-endian order, which begin every BMP file.
    file.bfType = 0x4D42;
    file.bfSize = static_cast<DWORD>(sizeof(file) + dib.size());
    // The pixels start at byte 54, after 14 bytes of file header and 40 of bitmap header.
    file.bfOffBits = sizeof(file) + sizeof(BITMAPINFOHEADER);
    HANDLE handle = CreateFileW(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return HRESULT_FROM_WIN32(GetLastError());
    DWORD written = 0, written2 = 0;
    // WriteFile can succeed with fewer bytes than asked, hence the check of both counts.
    bool ok = WriteFile(handle, &file, sizeof(file), &written, nullptr) &&
              WriteFile(handle, dib.data(), static_cast<DWORD>(dib.size()), &written2, nullptr) &&
              written == sizeof(file) && written2 == dib.size();
    // Has to come before the delete: the handle was opened without sharing, and the file could not
    // be deleted while it is open.
    CloseHandle(handle);
    if (!ok) {
        DeleteFileW(fileName);  // half a picture is no picture
        return E_FAIL;
    }
    return S_OK;
}

// On success the caller owns the format block behind pbFormat and frees it with CoTaskMemFree.
HRESULT CMediaDetector::get_StreamMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    if (!m_open)
        return E_INVALIDARG;
    // Cleared first so that pbFormat is null if the allocation below fails.
    std::memset(type, 0, sizeof(*type));
    if (CurrentIsVideo()) {
        VIDEOINFOHEADER* info = static_cast<VIDEOINFOHEADER*>(CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
        if (!info)
            return E_OUTOFMEMORY;
        std::memset(info, 0, sizeof(*info));
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info->bmiHeader.biWidth = m_reader.Width();
        info->bmiHeader.biHeight = m_reader.Height();
        info->bmiHeader.biPlanes = 1;
        info->bmiHeader.biBitCount = 32;
        info->bmiHeader.biCompression = BI_RGB;
        info->bmiHeader.biSizeImage = static_cast<DWORD>(m_reader.Width() * m_reader.Height() * 4);
        // In units of 100 ns: 25 frames a second give 400000. Without a known rate the field stays
        // 0.
        if (m_reader.FrameRate() > 0)
            info->AvgTimePerFrame = static_cast<REFERENCE_TIME>(1e7 / m_reader.FrameRate());
        type->majortype = MEDIATYPE_Video;
        type->subtype = MEDIASUBTYPE_RGB32;
        type->formattype = FORMAT_VideoInfo;
        type->bFixedSizeSamples = TRUE;
        type->lSampleSize = info->bmiHeader.biSizeImage;
        type->cbFormat = sizeof(VIDEOINFOHEADER);
        type->pbFormat = reinterpret_cast<BYTE*>(info);
    } else {
        WAVEFORMATEX* wave = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
        if (!wave)
            return E_OUTOFMEMORY;
        std::memset(wave, 0, sizeof(*wave));
        wave->wFormatTag = WAVE_FORMAT_PCM;
        wave->nChannels = static_cast<WORD>(m_reader.Channels());
        wave->nSamplesPerSec = static_cast<DWORD>(m_reader.SampleRate());
        // Describes the 16-bit samples that CMediaReader::Audio delivers, even where the file
        // holds 8-bit ones. Stereo at 44100 gives blocks of 4 bytes and 176400 bytes a second.
        wave->wBitsPerSample = 16;
        wave->nBlockAlign = static_cast<WORD>(wave->nChannels * 2);
        wave->nAvgBytesPerSec = wave->nSamplesPerSec * wave->nBlockAlign;
        type->majortype = MEDIATYPE_Audio;
        type->subtype = MEDIASUBTYPE_PCM;
        type->formattype = FORMAT_WaveFormatEx;
        type->bFixedSizeSamples = TRUE;
        type->lSampleSize = wave->nBlockAlign;
        type->cbFormat = sizeof(WAVEFORMATEX);
        type->pbFormat = reinterpret_cast<BYTE*>(wave);
    }
    return S_OK;
}

HRESULT CMediaDetector::GetSampleGrabber(ISampleGrabber** grabber)
{
    if (grabber)
        *grabber = nullptr;
    return E_NOTIMPL;
}

HRESULT CMediaDetector::get_FrameRate(double* fps)
{
    if (!fps)
        return E_POINTER;
    if (!m_open || !CurrentIsVideo())
        return E_INVALIDARG;
    *fps = m_reader.FrameRate();
    return S_OK;
}

// There is no mode to enter and the time is not used, since each bitmap call brings its own; this
// only tells whether pictures can be had.
HRESULT CMediaDetector::EnterBitmapGrabMode(double)
{
    return m_open && m_reader.HasVideo() ? S_OK : E_INVALIDARG;
}
