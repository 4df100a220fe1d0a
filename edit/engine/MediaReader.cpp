/*
 * Opens a still picture, a sound file or a clip and delivers its frames and samples in one common
 * form. Opening tries the direct ways first, namely the image loader, the built-in WAV parser and
 * the AVI functions, and falls back to a graph reader; whichever succeeds determines where later
 * calls get their data. Frames are 32-bit, top row first, and are scaled into the caller's target.
 * Sound is held as PCM bytes and converted to the wanted rate and channels on request. The last
 * decoded AVI frame is kept, so calls change the reader's state.
 */
#include "edit/engine/MediaReader.h"

#include "edit/engine/FrameComposer.h"
#include "image/PixImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>

namespace {
std::wstring Extension(const std::wstring& path)
{
    size_t dot = path.find_last_of(L'.');
    size_t slash = path.find_last_of(L"\\/");
    // A dot before the last slash belongs to a folder name, so a path like clips.old\take has no
    // extension.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return std::wstring();
    std::wstring ext = path.substr(dot + 1);
    for (wchar_t& c : ext)
        c = static_cast<wchar_t>(std::towlower(c));
    return ext;
}

std::string AnsiPath(const std::wstring& path)
{
    // The first call returns the length including the terminator, which the final resize cuts off
    // again.
    int size = WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, &result[0], size, nullptr, nullptr);
    result.resize(std::strlen(result.c_str()));
    return result;
}

uint32_t Read32(const uint8_t* p)
{
    // Little-endian. The top byte is made unsigned before the shift, as it could otherwise run
    // into the sign bit of an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
}  // namespace

CMediaReader::~CMediaReader()
{
    Close();
}

// Releases in reverse order of opening: the frame decoder works on the video stream, and the
// streams belong to the file. Every field returns to its starting value, because Open relies on
// this both to reuse a reader and to clear up after a failed attempt.
void CMediaReader::Close()
{
    if (m_frames)
        AVIStreamGetFrameClose(m_frames);
    if (m_video)
        AVIStreamRelease(m_video);
    if (m_audio)
        AVIStreamRelease(m_audio);
    if (m_file)
        AVIFileRelease(m_file);
    m_frames = nullptr;
    m_video = m_audio = nullptr;
    m_file = nullptr;
    m_still = false;
    m_fps = m_videoDuration = m_audioDuration = 0.0;
    m_width = m_height = 0;
    m_picture.clear();
    // No frame has this index, so the next request is sure to decode.
    m_pictureIndex = -1;
    m_samples.clear();
    m_wave = WAVEFORMATEX{};
    m_firstFrame = m_frameCount = 0;
    m_graph.reset();
}

bool CMediaReader::Open(const std::wstring& path)
{
    Close();
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    std::wstring ext = Extension(path);
    // For these types the image loader's answer is final; no other way is tried after it fails.
    if (ext == L"bmp" || ext == L"jpg" || ext == L"jpeg" || ext == L"gif" || ext == L"tga")
        return OpenPicture(path);
    // A WAV that the parser turns down, such as one with compressed sound, goes on to the graph
    // and skips the AVI functions.
    if (ext == L"wav" && OpenWave(path))
        return true;
    // AVI files through the AVI functions where they read them: they go
    // straight to the frame asked for, where a graph decodes its way there.
    if (ext != L"wav" && OpenAvi(path))
        return true;
    // A failed attempt can leave fields set, for instance the format OpenWave copied before
    // rejecting it.
    Close();
    return OpenThroughGraph(path);
}

bool CMediaReader::OpenThroughGraph(const std::wstring& path)
{
    // Held locally until it has opened, so a failure leaves m_graph null.
    std::unique_ptr<CGraphReader> graph(new CGraphReader);
    if (FAILED(graph->Open(path)))
        return false;
    if (graph->HasVideo()) {
        m_width = graph->Width();
        m_height = graph->Height();
        m_fps = graph->FrameRate();
        m_videoDuration = graph->VideoDuration();
    }
    if (graph->HasAudio()) {
        // The sound itself is decoded when it is first needed.
        m_wave = graph->SoundFormat();
        // A graph that knows no length for the pictures goes by the sound's.
        if (graph->HasVideo() && m_videoDuration <= 0)
            m_videoDuration = graph->AudioDuration();
    }
    // From here on the non-null m_graph makes AudioDuration, Pcm and NativeFrame ask the graph
    // instead of the reader's own fields.
    m_graph = std::move(graph);
    return true;
}

double CMediaReader::Duration()
{
    return std::max(m_videoDuration, AudioDuration());
}

double CMediaReader::AudioDuration()
{
    return m_graph ? m_graph->AudioDuration() : m_audioDuration;
}

// Not const because asking the graph for its sound may set off the decoding.
const std::vector<uint8_t>& CMediaReader::Pcm()
{
    return m_graph ? m_graph->Sound() : m_samples;
}

bool CMediaReader::OpenPicture(const std::wstring& path)
{
    CPixImage image(AnsiPath(path).c_str(), PIXIMAGE_FORMAT_UNKNOWN);
    if (!image.IsValid() || image.GetWidth() == 0 || image.GetHeight() == 0)
        return false;
    m_width = static_cast<int32_t>(image.GetWidth());
    m_height = static_cast<int32_t>(image.GetHeight());
    // Converted once into the top-down 32-bit form the other sources use; NativeFrame then returns
    // it for any time.
    m_picture.resize(static_cast<size_t>(m_width) * m_height);
    for (int32_t row = 0; row < m_height; ++row)
        for (int32_t x = 0; x < m_width; ++x) {
            // The image keeps its rows bottom-up.
            RGBQUAD c = image.GetPixelColor(x, m_height - 1 - row, false);
            m_picture[static_cast<size_t>(row) * m_width + x] =
                0xFF000000u | (uint32_t(c.rgbRed) << 16) | (uint32_t(c.rgbGreen) << 8) | c.rgbBlue;
        }
    m_still = true;
    m_pictureIndex = 0;
    return true;
}

// Reads the whole file into memory, then walks its chunks for the format and the samples.
bool CMediaReader::OpenWave(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    std::vector<uint8_t> bytes;
    // At least the 12-byte RIFF header, and below 2 GiB. A read that comes up short is treated
    // like an unreadable file.
    if (GetFileSizeEx(file, &size) && size.QuadPart >= 12 && size.QuadPart < (int64_t(1) << 31)) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
            bytes.clear();
    }
    CloseHandle(file);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4))
        return false;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t chunk = Read32(&bytes[at + 4]);
        size_t body = at + 8;
        size_t length = std::min<size_t>(chunk, bytes.size() - body);  // a cut-off last chunk keeps what is there
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && length >= 16) {
            // The 16 bytes common to all PCM formats; the cbSize after them stays 0 from Close.
            std::memcpy(&m_wave, &bytes[body], 16);
            haveFormat = true;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            m_samples.assign(bytes.begin() + body, bytes.begin() + body + length);
        }
        // Chunks are padded to even lengths: a body of 5 bytes is followed by one filler byte.
        // Each round moves on by at least the 8 header bytes, so the loop ends.
        at = body + length + (length & 1);
    }
    // Limited to what Sample can decode: uncompressed, 8 or 16 bits.
    if (!haveFormat || m_wave.wFormatTag != WAVE_FORMAT_PCM || m_wave.nChannels == 0 || m_wave.nSamplesPerSec == 0 ||
        (m_wave.wBitsPerSample != 8 && m_wave.wBitsPerSample != 16)) {
        m_samples.clear();
        return false;
    }
    // Worked out anew rather than taken from the file, because Sample finds its bytes by it.
    // Stereo at 16 bits gives 4.
    m_wave.nBlockAlign = static_cast<WORD>(m_wave.nChannels * m_wave.wBitsPerSample / 8);
    // The inner division is on integers and drops an incomplete last block: 10 bytes in blocks of
    // 4 count as 2.
    m_audioDuration = static_cast<double>(m_samples.size() / m_wave.nBlockAlign) / m_wave.nSamplesPerSec;
    return true;
}

bool CMediaReader::OpenAvi(const std::wstring& path)
{
    if (AVIFileOpenW(&m_file, path.c_str(), OF_READ | OF_SHARE_DENY_WRITE, nullptr) != 0) {
        m_file = nullptr;
        return false;
    }
    if (AVIFileGetStream(m_file, &m_video, streamtypeVIDEO, 0) == 0) {
        AVISTREAMINFOW info{};
        AVIStreamInfoW(m_video, &info, sizeof(info));
        m_firstFrame = AVIStreamStart(m_video);
        m_frameCount = AVIStreamLength(m_video);
        // The rate is a fraction: 30000 over 1001 gives about 29.97, and 300 such frames last
        // about 10.01 seconds.
        m_fps = info.dwScale ? static_cast<double>(info.dwRate) / info.dwScale : 0.0;
        m_videoDuration = m_fps > 0 ? m_frameCount / m_fps : 0.0;
        m_width = info.rcFrame.right - info.rcFrame.left;
        m_height = info.rcFrame.bottom - info.rcFrame.top;
        // Frames decoded to 24-bit pixels by whichever codec the clip needs (the system hands 32-bit requests
        // back empty).
        BITMAPINFOHEADER want{};
        want.biSize = sizeof(want);
        want.biWidth = m_width;
        want.biHeight = m_height;
        want.biPlanes = 1;
        want.biBitCount = 24;
        want.biCompression = BI_RGB;
        m_frames = AVIStreamGetFrameOpen(m_video, &want);
        // Second try with the decoder's own choice of format, which is why NativeFrame checks the
        // bit depth and row order of each frame it gets.
        if (!m_frames)
            m_frames = AVIStreamGetFrameOpen(m_video, nullptr);
        // Without a decoder the video stream is given up; a file with no usable sound either then
        // fails here and goes on to the graph.
        if (!m_frames) {
            AVIStreamRelease(m_video);
            m_video = nullptr;
        }
    } else {
        m_video = nullptr;
    }
    if (AVIFileGetStream(m_file, &m_audio, streamtypeAUDIO, 0) == 0) {
        LONG size = 0;
        // Called without a buffer to learn the size of the format block.
        AVIStreamReadFormat(m_audio, AVIStreamStart(m_audio), nullptr, &size);
        std::vector<uint8_t> format(std::max<LONG>(size, sizeof(WAVEFORMATEX)));
        bool ok = size >= 16 && AVIStreamReadFormat(m_audio, AVIStreamStart(m_audio), format.data(), &size) == 0;
        if (ok)
            std::memcpy(&m_wave, format.data(), 16);
        ok = ok && m_wave.wFormatTag == WAVE_FORMAT_PCM && m_wave.nChannels && m_wave.nSamplesPerSec &&
             (m_wave.wBitsPerSample == 8 || m_wave.wBitsPerSample == 16);
        if (ok) {
            m_wave.nBlockAlign = static_cast<WORD>(m_wave.nChannels * m_wave.wBitsPerSample / 8);
            LONG bytes = 0, samples = 0;
            LONG length = AVIStreamLength(m_audio);
            // The same two steps for the samples: the first read only reports the byte count, the
            // second fills the buffer, which is then cut to what was delivered.
            if (AVIStreamRead(m_audio, AVIStreamStart(m_audio), length, nullptr, 0, &bytes, &samples) == 0 &&
                bytes > 0) {
                m_samples.resize(bytes);
                if (AVIStreamRead(m_audio, AVIStreamStart(m_audio), length, m_samples.data(), bytes, &bytes,
                                  &samples) != 0)
                    m_samples.clear();
                else
                    m_samples.resize(bytes);
            }
            m_audioDuration = static_cast<double>(m_samples.size() / m_wave.nBlockAlign) / m_wave.nSamplesPerSec;
        }
        AVIStreamRelease(m_audio);  // everything is read; the stream is not needed again
        m_audio = nullptr;
        // Sound in a format Sample cannot decode must leave neither bytes nor format behind.
        if (!ok) {
            m_samples.clear();
            m_wave = WAVEFORMATEX{};
        }
    } else {
        m_audio = nullptr;
    }
    if (!m_video && m_samples.empty()) {
        Close();
        return false;
    }
    return true;
}

// Gives the picture at its own size, or null. For AVI clips the pointer leads to m_picture, which
// the next request for another frame overwrites.
const std::vector<uint32_t>* CMediaReader::NativeFrame(double time)
{
    if (m_still)
        return &m_picture;
    if (m_graph)
        return m_graph->FrameAt(time);
    if (!m_frames || m_frameCount <= 0)
        return nullptr;
    // Times past the end show the last frame: at 25 fps, second 10 asks for frame 250, and a clip
    // of 100 frames gives 99.
    LONG index = static_cast<LONG>(std::min<int64_t>(FrameIndexAt(time, m_fps), m_frameCount - 1));
    // Repeated requests within one frame, as when the output runs faster than the clip, cost no
    // decoding.
    if (index == m_pictureIndex)
        return &m_picture;
    // A stream need not begin at 0, so its start is added to the index.
    const BITMAPINFOHEADER* header =
        static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(m_frames, m_firstFrame + index));
    if (!header || header->biWidth != m_width || (header->biBitCount != 32 && header->biBitCount != 24))
        return nullptr;
    // The pixels follow the header and its colour table of 4-byte entries.
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(header) + header->biSize + header->biClrUsed * 4;
    int bytes = header->biBitCount / 8;
    size_t stride = (static_cast<size_t>(m_width) * bytes + 3) & ~size_t(3);
    bool bottomUp = header->biHeight > 0;
    m_picture.resize(static_cast<size_t>(m_width) * m_height);
    for (int32_t row = 0; row < m_height; ++row) {
        const uint8_t* src = bits + stride * (bottomUp ? m_height - 1 - row : row);
        uint32_t* dst = &m_picture[static_cast<size_t>(row) * m_width];
        // Bytes come as blue, green, red; a fourth byte, if there is one, is skipped and alpha is
        // set to opaque.
        for (int32_t x = 0; x < m_width; ++x, src += bytes)
            dst[x] = 0xFF000000u | (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
    }
    // Set only once the picture is complete. The failures above return before m_picture is
    // touched, so index and pixels still belong together.
    m_pictureIndex = index;
    return &m_picture;
}

// Stretches the picture over the whole target without keeping its proportions. The const_cast is
// needed because CVideoFrameRef holds a writable pointer; PlaceFrame only reads from its source.
bool CMediaReader::Frame(double time, const CVideoFrameRef& target)
{
    const std::vector<uint32_t>* picture = NativeFrame(time);
    if (!picture || picture->empty())
        return false;
    CVideoFrameRef src{reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(picture->data())), m_width, m_height,
                       m_width * 4};
    PlaceFrame(src, target, 0, 0, target.width, target.height);
    return true;
}

// Positions before the start or past the end give silence. A channel beyond the last one repeats
// the last, so asking stereo sound for channel 3 reads channel 1.
int16_t CMediaReader::Sample(const std::vector<uint8_t>& pcm, int64_t index, int channel) const
{
    if (index < 0)
        return 0;
    size_t at = static_cast<size_t>(index) * m_wave.nBlockAlign +
                static_cast<size_t>(std::min<int>(channel, m_wave.nChannels - 1)) * (m_wave.wBitsPerSample / 8);
    if (at + m_wave.wBitsPerSample / 8 > pcm.size())
        return 0;
    // 8-bit samples are unsigned around 128: 128 becomes 0, 0 becomes -32768 and 255 becomes
    // 32512.
    if (m_wave.wBitsPerSample == 8)
        return static_cast<int16_t>((int(pcm[at]) - 128) << 8);
    return static_cast<int16_t>(pcm[at] | (pcm[at + 1] << 8));
}

bool CMediaReader::Audio(double time, int rate, int channels, size_t count, int16_t* out)
{
    const std::vector<uint8_t>& pcm = Pcm();
    if (pcm.empty() || rate <= 0 || channels <= 0)
        return false;
    // Nearest sample of the source's own rate; a mono source feeds every channel.
    double step = static_cast<double>(m_wave.nSamplesPerSec) / rate;
    double first = time * m_wave.nSamplesPerSec;
    for (size_t i = 0; i < count; ++i) {
        // From 22050 to 44100 the step is 0.5, so the indexes run 0, 0, 1, 1. Each is computed
        // from the start, so rounding errors do not add up. Rounding down keeps times just before
        // 0 negative and thus silent, where a plain cast would repeat sample 0.
        int64_t index = static_cast<int64_t>(std::floor(first + i * step + 1e-6));
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = Sample(pcm, index, m_wave.nChannels == 1 ? 0 : c);
    }
    return true;
}
