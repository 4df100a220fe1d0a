// The compression run without a DirectShow graph: the frames decoded by
// AVIFile, compressed by the chosen compressor's codec driver and written
// by the program's own AVI writer, the sound track copied sample for
// sample. It serves where the system's graph cannot run the compressor.
#include "edit/VideoCompressor.h"

#include <vfw.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "image/codecs/AviWriter.h"

namespace {
// How often the caller hears of the progress (and may cancel).
const DWORD kReportMilliseconds = 100;
// Frames a second of a source whose header gives none.
const DWORD kFallbackRate = 25;

// What the run holds, released in any order it stopped in.
struct CodecRun {
    PAVIFILE file = nullptr;
    PAVISTREAM video = nullptr;
    PAVISTREAM audio = nullptr;
    PGETFRAME frames = nullptr;
    HIC codec = nullptr;
    bool begun = false;
    ~CodecRun()
    {
        if (begun)
            ICCompressEnd(codec);
        if (codec)
            ICClose(codec);
        if (frames)
            AVIStreamGetFrameClose(frames);
        if (audio)
            AVIStreamRelease(audio);
        if (video)
            AVIStreamRelease(video);
        if (file)
            AVIFileRelease(file);
        AVIFileExit();
    }
};

// The source's sound when it is PCM the writer can carry; *usable false
// (and true returned) for a source without sound; false for sound that
// cannot be copied.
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
}  // namespace

CVideoCompressor::Result CVideoCompressor::CompressThroughCodec(const char* source, const char* output,
                                                                uint32_t fourcc,
                                                                const std::function<bool(int)>& progress,
                                                                CString* error)
{
    AVIFileInit();
    CodecRun run;
    if (AVIFileOpenA(&run.file, source, OF_READ | OF_SHARE_DENY_WRITE, nullptr) != 0 ||
        AVIFileGetStream(run.file, &run.video, streamtypeVIDEO, 0) != 0) {
        *error = "Could not load source filter for file";
        return kFailed;
    }
    AVISTREAMINFOA info = {};
    LONG formatSize = 0;
    AVIStreamInfoA(run.video, &info, sizeof(info));
    AVIStreamReadFormat(run.video, AVIStreamStart(run.video), nullptr, &formatSize);
    std::vector<BYTE> sourceFormat(formatSize > 0 ? static_cast<size_t>(formatSize) : sizeof(BITMAPINFOHEADER));
    if (formatSize < static_cast<LONG>(sizeof(BITMAPINFOHEADER)) ||
        AVIStreamReadFormat(run.video, AVIStreamStart(run.video), sourceFormat.data(), &formatSize) != 0) {
        *error = "Cannot connect up video chain";
        return kFailed;
    }
    const BITMAPINFOHEADER* sourceHeader = reinterpret_cast<const BITMAPINFOHEADER*>(sourceFormat.data());
    const LONG width = sourceHeader->biWidth;
    const LONG height = sourceHeader->biHeight < 0 ? -sourceHeader->biHeight : sourceHeader->biHeight;
    // Frames as the grabber of the graph would hand them: 24-bit rows,
    // bottom-up.
    BITMAPINFOHEADER rgb = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB};
    rgb.biSizeImage = static_cast<DWORD>(((static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3)) * height);
    run.frames = AVIStreamGetFrameOpen(run.video, &rgb);
    // Uncompressed 24-bit frames stored top-down (as some tools write them)
    // find no decoder to turn them over: they are read as stored and their
    // rows turned over here.
    const bool storedRgb = sourceHeader->biCompression == BI_RGB && sourceHeader->biBitCount == 24 &&
                           sourceHeader->biWidth == width && width > 0 && height > 0;
    const bool turnOver = storedRgb && sourceHeader->biHeight < 0;
    std::vector<BYTE> stored;
    if (!run.frames && storedRgb)
        stored.resize(rgb.biSizeImage);
    else if (!run.frames) {
        *error = "Cannot connect up video chain";
        return kFailed;
    }
    std::vector<BYTE> upright(turnOver && !run.frames ? rgb.biSizeImage : 0);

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

    AviAudioFormat sound;
    bool withSound = false;
    if (AVIFileGetStream(run.file, &run.audio, streamtypeAUDIO, 0) == 0) {
        // A silent copy must not replace a video with sound.
        if (!ReadSoundFormat(run.audio, &sound)) {
            *error = "Could not connect audio to mux";
            return kFailed;
        }
        withSound = true;
    }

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
    video.rate = info.dwRate ? info.dwRate : kFallbackRate;
    video.scale = info.dwRate && info.dwScale ? info.dwScale : 1;
    CAviWriter writer;
    if (!writer.Open(output, video, withSound ? &sound : nullptr)) {
        *error = "Cannot set up MUX and File Writer";
        return kFailed;
    }

    const LONG first = AVIStreamStart(run.video);
    const LONG count = AVIStreamLength(run.video);
    const LONG soundFirst = withSound ? AVIStreamStart(run.audio) : 0;
    const LONG soundEnd = withSound ? soundFirst + AVIStreamLength(run.audio) : 0;
    LONG soundAt = soundFirst;
    const size_t blockAlign = withSound ? sound.channels * (sound.bitsPerSample / 8u) : 1;
    std::vector<BYTE> soundBytes;
    // The sound up to sample `until`, in one chunk.
    auto copySound = [&](LONG until) {
        if (until > soundEnd)
            until = soundEnd;
        if (until <= soundAt)
            return true;
        soundBytes.resize(static_cast<size_t>(until - soundAt) * blockAlign);
        LONG bytes = 0, samples = 0;
        if (AVIStreamRead(run.audio, soundAt, until - soundAt, soundBytes.data(), static_cast<LONG>(soundBytes.size()),
                          &bytes, &samples) != 0 ||
            samples != until - soundAt)
            return false;
        soundAt = until;
        return writer.WriteAudio(soundBytes.data(), static_cast<size_t>(bytes));
    };

    DWORD lastReport = GetTickCount() - 1000;
    std::vector<BYTE> previous;
    for (LONG i = 0; i < count; ++i) {
        const BYTE* bits = nullptr;
        if (run.frames) {
            const BITMAPINFOHEADER* frame =
                static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(run.frames, first + i));
            if (frame)
                bits = reinterpret_cast<const BYTE*>(frame) + frame->biSize + frame->biClrUsed * sizeof(RGBQUAD);
        } else {
            LONG got = 0;
            if (AVIStreamRead(run.video, first + i, 1, stored.data(), static_cast<LONG>(stored.size()), &got,
                              nullptr) == 0 &&
                static_cast<DWORD>(got) >= rgb.biSizeImage) {
                bits = stored.data();
                if (turnOver) {
                    const size_t stride = rgb.biSizeImage / static_cast<size_t>(height);
                    for (LONG row = 0; row < height; ++row)
                        memcpy(&upright[static_cast<size_t>(height - 1 - row) * stride],
                               &stored[static_cast<size_t>(row) * stride], stride);
                    bits = upright.data();
                }
            }
        }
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
        const LONG soundUntil = withSound ? AVIStreamTimeToSample(run.audio, AVIStreamSampleToTime(run.video, first + i + 1))
                                          : 0;
        if (withSound && !copySound(i + 1 == count ? soundEnd : soundUntil)) {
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
    if (withSound && !copySound(soundEnd)) {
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
