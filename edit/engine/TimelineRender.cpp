/*
 * Steps through a timeline range at a fixed rate and, for each step, writes one picture and then
 * the sound that belongs to it to an AVI writer. RenderFrameCount fixes the number of steps, and
 * every time is worked out from the step index and not by adding up, so rounding errors do not
 * grow. One pixel buffer, one row buffer and one packed buffer serve all the frames. The writer
 * must be opened before the loop and ends in Close on success, or in Abort when a frame fails or
 * the caller cancels.
 */
#include "edit/engine/TimelineRender.h"

#include "image/codecs/AviWriter.h"
#include "image/codecs/MjpegFrameCodec.h"

#include <cmath>
#include <vector>

int64_t RenderFrameCount(double start, double stop, double fps)
{
    // Written as a negated comparison so that a NaN bound also gives 0 frames.
    if (!(stop > start) || fps <= 0)
        return 0;
    // The small subtraction keeps a product that lands a hair above a whole number from adding a
    // frame. Two seconds at 15 give 30 frames; 2.01 seconds give 30.15, which rounds up to 31.
    return static_cast<int64_t>(std::ceil((stop - start) * fps - 1e-6));
}

bool RenderTimelineToAvi(const CTimelineNode* videoGroup, const CTimelineNode* audioGroup,
                         const CRenderSettings& s, IMediaProvider& media, const std::string& path, std::string& error,
                         const RenderProgress& progress)
{
    int64_t frames = RenderFrameCount(s.start, s.stop, s.fps);
    // The size limit also keeps the byte counts below within 32 bits: 8192 x 8192 at three bytes a
    // pixel is about 201 million.
    if (frames <= 0 || (!videoGroup && !audioGroup) || s.width <= 0 || s.height <= 0 || s.width > 8192 ||
        s.height > 8192 || s.sampleRate <= 0 || s.channels < 1 || s.channels > 2) {
        error = "nothing to render in that range";
        return false;
    }
    AviVideoFormat video;
    video.bitmap.width = s.width;
    video.bitmap.height = s.height;
    video.bitmap.bitCount = 24;
    video.bitmap.sizeImage = static_cast<uint32_t>(CMjpegFrameCodec::RowBytes(s.width) * s.height);
    if (s.motionJpeg) {
        video.bitmap.compression = AviFourCC('M', 'J', 'P', 'G');
        video.handler = AviFourCC('M', 'J', 'P', 'G');
    }
    // The rate as a fraction the stream header holds exactly for the usual rates (29.97 as 30000/1001).
    video.scale = 1000;
    // Over the scale of 1000, 15 frames a second become 15000 and 29.97 become 29970, so the rate
    // is kept to a thousandth of a frame.
    video.rate = static_cast<uint32_t>(std::lround(s.fps * 1000));
    AviAudioFormat audio;
    audio.channels = static_cast<uint16_t>(s.channels);
    audio.samplesPerSecond = static_cast<uint32_t>(s.sampleRate);
    audio.bitsPerSample = 16;

    CAviWriter writer;
    if (!writer.Open(path, video, audioGroup ? &audio : nullptr)) {
        error = writer.GetLastError();
        return false;
    }
    CMjpegFrameCodec codec;
    codec.SetQuality(s.jpegQuality);
    // Starts as opaque black. Without a video group nothing draws over it, and black frames are
    // still written, one for each step.
    std::vector<uint32_t> frame(static_cast<size_t>(s.width) * s.height, 0xFF000000u);
    // Refers to the memory of `frame` without owning it, so `frame` must not be resized while the
    // loop runs.
    CVideoFrameRef ref{reinterpret_cast<uint8_t*>(frame.data()), s.width, s.height, s.width * 4};
    size_t rowBytes = CMjpegFrameCodec::RowBytes(s.width);
    std::vector<uint8_t> rows(rowBytes * s.height);
    std::vector<uint8_t> packed(s.motionJpeg ? CMjpegFrameCodec::MaxCompressedSize(s.width, s.height) : 0);
    std::vector<int16_t> sound;
    int64_t samplesWritten = 0;
    for (int64_t i = 0; i < frames; ++i) {
        double time = s.start + static_cast<double>(i) / s.fps;
        if (videoGroup) {
            ComposeVideoFrame(*videoGroup, time, media, ref);
        }
        // Bottom-up 24-bit rows, as the stream's format says.
        for (int32_t y = 0; y < s.height; ++y) {
            // Row 0 of the output is the lowest picture row: with a height of 240, y = 0 reads row
            // 239. The bytes go out as blue, green, red, and whatever rowBytes has beyond width *
            // 3 keeps its zeros.
            const uint32_t* src = &frame[static_cast<size_t>(s.height - 1 - y) * s.width];
            uint8_t* dst = &rows[rowBytes * y];
            for (int32_t x = 0; x < s.width; ++x) {
                dst[x * 3] = static_cast<uint8_t>(src[x]);
                dst[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
                dst[x * 3 + 2] = static_cast<uint8_t>(src[x] >> 16);
            }
        }
        bool ok;
        if (s.motionJpeg) {
            size_t size = codec.Compress(rows.data(), s.width, s.height, true, packed.data(), packed.size());
            ok = size > 0 && writer.WriteVideoFrame(packed.data(), size, true);
            if (size == 0)
                error = codec.GetLastError();
        } else {
            ok = writer.WriteVideoFrame(rows.data(), rows.size(), true);
        }
        if (ok && audioGroup) {
            // The sound up to the end of this frame, so rounding never lets the two streams drift apart.
            int64_t until = std::min<int64_t>(static_cast<int64_t>(std::llround((s.stop - s.start) * s.sampleRate)),
                                              static_cast<int64_t>(std::llround((i + 1) / s.fps * s.sampleRate)));
            // At 44100 samples and 29.97 frames a second, the first frame ends at sample 1471 and
            // the second at 2943, so they get 1471 and 1472 samples. The minimum above stops the
            // sound at the range's end even when the last frame reaches past it.
            size_t count = static_cast<size_t>(std::max<int64_t>(0, until - samplesWritten));
            if (count) {
                sound.assign(count * s.channels, 0);
                MixAudio(*audioGroup, s.start + static_cast<double>(samplesWritten) / s.sampleRate, s.sampleRate,
                         s.channels, count, media, sound.data());
                ok = writer.WriteAudio(sound.data(), sound.size() * sizeof(int16_t));
                samplesWritten += static_cast<int64_t>(count);
            }
        }
        if (!ok) {
            // A reason the codec gave above is kept; the writer is asked only when there is none.
            if (error.empty())
                error = writer.GetLastError();
            writer.Abort();
            return false;
        }
        // The last call passes 1.0 before the file is closed, and returning false even then
        // discards the render.
        if (progress && !progress(static_cast<double>(i + 1) / frames)) {
            error = "cancelled";
            writer.Abort();
            return false;
        }
    }
    if (!writer.Close()) {
        error = writer.GetLastError();
        return false;
    }
    return true;
}
