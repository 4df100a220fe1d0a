// The compression run without a DirectShow graph: the frames decoded by
// AVIFile (AVI sources) or by the system's graph (any other clip it
// decodes), compressed by the chosen compressor's codec driver and written
// by the program's own AVI writer, the sound track copied sample for
// sample. It serves where the system's graph cannot run the compressor.
#include "edit/VideoCompressor.h"

#include <vfw.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/codecs/AviWriter.h"
#include "media/GraphReader.h"

namespace {
// How often the caller hears of the progress (and may cancel).
const DWORD kReportMilliseconds = 100;
// Frames a second of a source whose header gives none.
const DWORD kFallbackRate = 25;

// The frames and the sound of a source, as the run reads them: frames as
// 24-bit rows, bottom-up, as the grabber of the graph would hand them.
class CodecSource {
public:
    virtual ~CodecSource() = default;
    // Frame `index` (rgb.biSizeImage bytes), or null when it cannot be read.
    virtual const BYTE* Frame(LONG index) = 0;
    // The sound from where the last call stopped up to the start of frame
    // `frame` (to its end when frame == count); false when it cannot be read.
    virtual bool SoundUntil(LONG frame, std::vector<BYTE>* bytes) = 0;

    BITMAPINFOHEADER rgb = {sizeof(BITMAPINFOHEADER), 0, 0, 1, 24, BI_RGB};
    DWORD rate = kFallbackRate, scale = 1;
    LONG count = 0;
    bool withSound = false;
    AviAudioFormat sound;
};

void SetFrameSize(CodecSource* source, LONG width, LONG height)
{
    source->rgb.biWidth = width;
    source->rgb.biHeight = height;
    source->rgb.biSizeImage =
        static_cast<DWORD>(((static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3)) * height);
}

// The source's sound when it is PCM the writer can carry; false for sound
// that cannot be copied.
bool ReadSoundFormat(PAVISTREAM audio, AviAudioFormat* format)
{
    LONG size = 0;
    if (AVIStreamReadFormat(audio, AVIStreamStart(audio), nullptr, &size) != 0 ||
        size < static_cast<LONG>(sizeof(PCMWAVEFORMAT)))
        return false;
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    if (AVIStreamReadFormat(audio, AVIStreamStart(audio), bytes.data(), &size) != 0)
        return false;
    const PCMWAVEFORMAT* wave = reinterpret_cast<const PCMWAVEFORMAT*>(bytes.data());
    if (wave->wf.wFormatTag != WAVE_FORMAT_PCM || (wave->wBitsPerSample != 8 && wave->wBitsPerSample != 16) ||
        wave->wf.nChannels == 0 || wave->wf.nBlockAlign != wave->wf.nChannels * wave->wBitsPerSample / 8)
        return false;
    format->channels = wave->wf.nChannels;
    format->samplesPerSecond = wave->wf.nSamplesPerSec;
    format->bitsPerSample = wave->wBitsPerSample;
    return true;
}

// An AVI file through AVIFile: its frames decoded by the installed codecs.
class AviSource : public CodecSource {
public:
    AviSource() { AVIFileInit(); }
    ~AviSource() override
    {
        if (m_frames)
            AVIStreamGetFrameClose(m_frames);
        if (m_audio)
            AVIStreamRelease(m_audio);
        if (m_video)
            AVIStreamRelease(m_video);
        if (m_file)
            AVIFileRelease(m_file);
        AVIFileExit();
    }

    // False with the step's message in *error; *notAvi when AVIFile does
    // not read the file at all.
    bool Open(const char* path, CString* error, bool* notAvi)
    {
        *notAvi = false;
        if (AVIFileOpenA(&m_file, path, OF_READ | OF_SHARE_DENY_WRITE, nullptr) != 0 ||
            AVIFileGetStream(m_file, &m_video, streamtypeVIDEO, 0) != 0) {
            *notAvi = true;
            *error = "Could not load source filter for file";
            return false;
        }
        AVISTREAMINFOA info = {};
        LONG formatSize = 0;
        AVIStreamInfoA(m_video, &info, sizeof(info));
        AVIStreamReadFormat(m_video, AVIStreamStart(m_video), nullptr, &formatSize);
        std::vector<BYTE> sourceFormat(formatSize > 0 ? static_cast<size_t>(formatSize) : sizeof(BITMAPINFOHEADER));
        if (formatSize < static_cast<LONG>(sizeof(BITMAPINFOHEADER)) ||
            AVIStreamReadFormat(m_video, AVIStreamStart(m_video), sourceFormat.data(), &formatSize) != 0) {
            *error = "Cannot connect up video chain";
            return false;
        }
        const BITMAPINFOHEADER* sourceHeader = reinterpret_cast<const BITMAPINFOHEADER*>(sourceFormat.data());
        const LONG width = sourceHeader->biWidth;
        const LONG height = sourceHeader->biHeight < 0 ? -sourceHeader->biHeight : sourceHeader->biHeight;
        SetFrameSize(this, width, height);
        m_frames = AVIStreamGetFrameOpen(m_video, &rgb);
        // Uncompressed 24-bit frames stored top-down (as some tools write
        // them) find no decoder to turn them over: they are read as stored
        // and their rows turned over here.
        const bool storedRgb = sourceHeader->biCompression == BI_RGB && sourceHeader->biBitCount == 24 &&
                               sourceHeader->biWidth == width && width > 0 && height > 0;
        m_turnOver = storedRgb && sourceHeader->biHeight < 0;
        if (!m_frames && storedRgb) {
            m_stored.resize(rgb.biSizeImage);
        } else if (!m_frames) {
            *error = "Cannot connect up video chain";
            return false;
        }
        if (m_turnOver && !m_frames)
            m_upright.resize(rgb.biSizeImage);
        rate = info.dwRate ? info.dwRate : kFallbackRate;
        scale = info.dwRate && info.dwScale ? info.dwScale : 1;
        m_first = AVIStreamStart(m_video);
        count = AVIStreamLength(m_video);
        if (AVIFileGetStream(m_file, &m_audio, streamtypeAUDIO, 0) == 0) {
            // A silent copy must not replace a video with sound.
            if (!ReadSoundFormat(m_audio, &sound)) {
                *error = "Could not connect audio to mux";
                return false;
            }
            withSound = true;
            m_soundAt = AVIStreamStart(m_audio);
            m_soundEnd = m_soundAt + AVIStreamLength(m_audio);
        } else {
            m_audio = nullptr;
        }
        return true;
    }

    const BYTE* Frame(LONG index) override
    {
        if (m_frames) {
            const BITMAPINFOHEADER* frame =
                static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(m_frames, m_first + index));
            return frame ? reinterpret_cast<const BYTE*>(frame) + frame->biSize + frame->biClrUsed * sizeof(RGBQUAD)
                         : nullptr;
        }
        LONG got = 0;
        if (AVIStreamRead(m_video, m_first + index, 1, m_stored.data(), static_cast<LONG>(m_stored.size()), &got,
                          nullptr) != 0 ||
            static_cast<DWORD>(got) < rgb.biSizeImage)
            return nullptr;
        if (!m_turnOver)
            return m_stored.data();
        const LONG height = rgb.biHeight;
        const size_t stride = rgb.biSizeImage / static_cast<size_t>(height);
        for (LONG row = 0; row < height; ++row)
            memcpy(&m_upright[static_cast<size_t>(height - 1 - row) * stride], &m_stored[static_cast<size_t>(row) * stride],
                   stride);
        return m_upright.data();
    }

    bool SoundUntil(LONG frame, std::vector<BYTE>* bytes) override
    {
        LONG until = frame >= count ? m_soundEnd
                                    : AVIStreamTimeToSample(m_audio, AVIStreamSampleToTime(m_video, m_first + frame));
        if (until > m_soundEnd)
            until = m_soundEnd;
        bytes->clear();
        if (until <= m_soundAt)
            return true;
        const size_t blockAlign = sound.channels * (sound.bitsPerSample / 8u);
        bytes->resize(static_cast<size_t>(until - m_soundAt) * blockAlign);
        LONG read = 0, samples = 0;
        if (AVIStreamRead(m_audio, m_soundAt, until - m_soundAt, bytes->data(), static_cast<LONG>(bytes->size()), &read,
                          &samples) != 0 ||
            samples != until - m_soundAt)
            return false;
        bytes->resize(static_cast<size_t>(read));
        m_soundAt = until;
        return true;
    }

private:
    PAVIFILE m_file = nullptr;
    PAVISTREAM m_video = nullptr;
    PAVISTREAM m_audio = nullptr;
    PGETFRAME m_frames = nullptr;
    LONG m_first = 0, m_soundAt = 0, m_soundEnd = 0;
    bool m_turnOver = false;
    std::vector<BYTE> m_stored, m_upright;
};

// Any other clip the system's graph decodes (an MPEG program stream).
class GraphSource : public CodecSource {
public:
    bool Open(const char* path, CString* error)
    {
        const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
        std::wstring wide(length > 0 ? static_cast<size_t>(length) : 1u, L'\0');
        if (length > 0)
            MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], length);
        wide.resize(wcslen(wide.c_str()));
        if (FAILED(m_reader.Open(wide)) || !m_reader.HasVideo()) {
            *error = "Could not load source filter for file";
            return false;
        }
        SetFrameSize(this, m_reader.Width(), m_reader.Height());
        m_bits.resize(rgb.biSizeImage);
        // The frame rate to a thousandth (29.97 as 29970 / 1000).
        rate = static_cast<DWORD>(std::lround(m_reader.FrameRate() * 1000.0));
        scale = 1000;
        if (rate == 0) {
            rate = kFallbackRate;
            scale = 1;
        }
        count = static_cast<LONG>(std::floor(m_reader.VideoDuration() * rate / scale + 0.5));
        if (count <= 0)
            count = 1;
        if (m_reader.HasAudio()) {
            const WAVEFORMATEX& wave = m_reader.SoundFormat();
            sound.channels = wave.nChannels;
            sound.samplesPerSecond = wave.nSamplesPerSec;
            sound.bitsPerSample = wave.wBitsPerSample;
            withSound = true;
        }
        return true;
    }

    const BYTE* Frame(LONG index) override
    {
        const std::vector<uint32_t>* pixels =
            m_reader.FrameAt((static_cast<double>(index) * scale + 0.5 * scale) / rate);
        if (!pixels)
            return nullptr;
        const LONG width = rgb.biWidth, height = rgb.biHeight;
        const size_t stride = rgb.biSizeImage / static_cast<size_t>(height);
        for (LONG row = 0; row < height; ++row) {
            const uint32_t* src = &(*pixels)[static_cast<size_t>(height - 1 - row) * width];
            BYTE* dst = &m_bits[static_cast<size_t>(row) * stride];
            for (LONG x = 0; x < width; ++x, dst += 3) {
                dst[0] = static_cast<BYTE>(src[x]);
                dst[1] = static_cast<BYTE>(src[x] >> 8);
                dst[2] = static_cast<BYTE>(src[x] >> 16);
            }
        }
        return m_bits.data();
    }

    bool SoundUntil(LONG frame, std::vector<BYTE>* bytes) override
    {
        const std::vector<uint8_t>& all = m_reader.Sound();
        const WAVEFORMATEX& wave = m_reader.SoundFormat();
        size_t until = all.size();
        if (frame < count) {
            const double seconds = static_cast<double>(frame) * scale / rate;
            until = std::min(all.size(), static_cast<size_t>(seconds * wave.nSamplesPerSec + 0.5) * wave.nBlockAlign);
        }
        bytes->clear();
        if (until > m_soundAt) {
            bytes->assign(all.begin() + static_cast<std::ptrdiff_t>(m_soundAt),
                          all.begin() + static_cast<std::ptrdiff_t>(until));
            m_soundAt = until;
        }
        return true;
    }

private:
    CGraphReader m_reader;
    std::vector<BYTE> m_bits;
    size_t m_soundAt = 0;
};

// The compressor's codec driver, ended and closed in any order the run stopped in.
struct CodecRun {
    HIC codec = nullptr;
    bool begun = false;
    ~CodecRun()
    {
        if (begun)
            ICCompressEnd(codec);
        if (codec)
            ICClose(codec);
    }
};
}  // namespace

CVideoCompressor::Result CVideoCompressor::CompressThroughCodec(const char* source, const char* output,
                                                                uint32_t fourcc,
                                                                const std::function<bool(int)>& progress,
                                                                CString* error)
{
    std::unique_ptr<CodecSource> input;
    {
        std::unique_ptr<AviSource> avi(new AviSource);
        bool notAvi = false;
        if (avi->Open(source, error, &notAvi)) {
            input = std::move(avi);
        } else if (notAvi) {
            // Not a file AVIFile reads: the system's graph decodes it.
            avi.reset();
            std::unique_ptr<GraphSource> graph(new GraphSource);
            if (!graph->Open(source, error))
                return kFailed;
            input = std::move(graph);
        } else {
            return kFailed;
        }
    }
    BITMAPINFOHEADER& rgb = input->rgb;
    const bool withSound = input->withSound;
    const AviAudioFormat& sound = input->sound;
    const LONG count = input->count;
    CodecRun run;
    run.codec = ICOpen(ICTYPE_VIDEO, fourcc, ICMODE_COMPRESS);
    // The format size comes back as a 32-bit value (an error is negative):
    // read wider, an error would be a size of gigabytes.
    const LONG outputFormatSize =
        run.codec ? static_cast<LONG>(ICCompressGetFormat(run.codec, reinterpret_cast<BITMAPINFO*>(&rgb), nullptr))
                  : 0;
    if (!run.codec || ICCompressQuery(run.codec, &rgb, nullptr) != ICERR_OK ||
        outputFormatSize < static_cast<LONG>(sizeof(BITMAPINFOHEADER)) || outputFormatSize > 65536) {
        *error = "COMPRESSVIDEO_ERROR_MSG1";
        return kFailed;
    }
    std::vector<BYTE> outputFormat(static_cast<size_t>(outputFormatSize));
    BITMAPINFOHEADER* outHeader = reinterpret_cast<BITMAPINFOHEADER*>(outputFormat.data());
    // A format past the plain header (a palette) has no place in the
    // writer's stream format: such a compressor does not serve here.
    if (ICCompressGetFormat(run.codec, reinterpret_cast<BITMAPINFO*>(&rgb),
                            reinterpret_cast<BITMAPINFO*>(outHeader)) != ICERR_OK ||
        outputFormatSize != static_cast<LONG>(sizeof(BITMAPINFOHEADER)) ||
        ICCompressBegin(run.codec, &rgb, outHeader) != ICERR_OK) {
        *error = "COMPRESSVIDEO_ERROR_MSG1";
        return kFailed;
    }
    run.begun = true;
    const LONG largest = static_cast<LONG>(ICCompressGetSize(run.codec, &rgb, outHeader));
    std::vector<BYTE> compressed(largest > 0 && static_cast<DWORD>(largest) < rgb.biSizeImage * 4 + 65536
                                     ? static_cast<size_t>(largest)
                                     : static_cast<size_t>(rgb.biSizeImage) * 2 + 4096);
    DWORD keyRate = 0;
    ICSendMessage(run.codec, ICM_GETDEFAULTKEYFRAMERATE, reinterpret_cast<DWORD_PTR>(&keyRate), 0);
    if (keyRate == 0)
        keyRate = 15;
    // Only a compressor that codes differences needs the frame before.
    ICINFO codecInfo = {};
    codecInfo.dwSize = sizeof(codecInfo);
    const bool temporal = ICGetInfo(run.codec, &codecInfo, sizeof(codecInfo)) && (codecInfo.dwFlags & VIDCF_TEMPORAL);

    AviVideoFormat video;
    video.bitmap.width = outHeader->biWidth;
    video.bitmap.height = outHeader->biHeight;
    video.bitmap.planes = outHeader->biPlanes;
    video.bitmap.bitCount = outHeader->biBitCount;
    video.bitmap.compression = outHeader->biCompression;
    video.bitmap.sizeImage = outHeader->biSizeImage;
    // Players look for the codec by the stream's handler: the compressor's
    // own spelling of it, as its frames carry it.
    video.handler = outHeader->biCompression ? outHeader->biCompression : fourcc;
    video.rate = input->rate;
    video.scale = input->scale;
    CAviWriter writer;
    if (!writer.Open(output, video, withSound ? &sound : nullptr)) {
        *error = "Cannot set up MUX and File Writer";
        return kFailed;
    }

    std::vector<BYTE> soundBytes;
    // The sound up to the start of frame `frame`, in one chunk.
    auto copySound = [&](LONG frame) {
        if (!input->SoundUntil(frame, &soundBytes))
            return false;
        return soundBytes.empty() || writer.WriteAudio(soundBytes.data(), soundBytes.size());
    };

    DWORD lastReport = GetTickCount() - 1000;
    std::vector<BYTE> previous;
    for (LONG i = 0; i < count; ++i) {
        const BYTE* bits = input->Frame(i);
        if (!bits) {
            *error = "Cannot connect up video chain";
            return kFailed;
        }
        const bool wantKey = i % static_cast<LONG>(keyRate) == 0;
        DWORD flags = 0, chunkId = 0;
        outHeader->biSizeImage = static_cast<DWORD>(compressed.size());
        if (ICCompress(run.codec, wantKey ? ICCOMPRESS_KEYFRAME : 0, outHeader, compressed.data(), &rgb,
                       const_cast<BYTE*>(bits), &chunkId, &flags, i, 0, ICQUALITY_DEFAULT,
                       wantKey || previous.empty() ? nullptr : &rgb,
                       wantKey || previous.empty() ? nullptr : previous.data()) != ICERR_OK ||
            outHeader->biSizeImage > compressed.size()) {
            *error = "COMPRESSVIDEO_ERROR_MSG2";
            return kFailed;
        }
        if (!writer.WriteVideoFrame(compressed.data(), outHeader->biSizeImage, (flags & AVIIF_KEYFRAME) != 0)) {
            *error = "COMPRESSVIDEO_ERROR_MSG3";
            return kFailed;
        }
        if (temporal)
            previous.assign(bits, bits + rgb.biSizeImage);
        // The sound that plays until the next frame starts.
        if (withSound && !copySound(i + 1)) {
            *error = "COMPRESSVIDEO_ERROR_MSG3";
            return kFailed;
        }
        const DWORD now = GetTickCount();
        if (progress && now - lastReport >= kReportMilliseconds) {
            lastReport = now;
            if (!progress(static_cast<int>(static_cast<int64_t>(i) * 100 / count)))
                return kCancelled;  // the writer removes its file
        }
    }
    if (withSound && !copySound(count)) {
        *error = "COMPRESSVIDEO_ERROR_MSG3";
        return kFailed;
    }
    if (!writer.Close()) {
        *error = "COMPRESSVIDEO_ERROR_MSG3";
        return kFailed;
    }
    if (progress)
        progress(0);
    return kDone;
}
