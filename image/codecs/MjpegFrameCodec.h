// CMjpegFrameCodec: one video frame to a baseline JPEG picture and back, as
// Motion-JPEG carries them: 24-bit blue-green-red rows (the rows of a DIB,
// bottom-up or top-down, each padded to four bytes), through the same JPEG
// library as the image codec. One object keeps its compressor and
// decompressor between frames, so a clip costs one set-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct CMjpegFrameCodecState;

class CMjpegFrameCodec {
public:
    CMjpegFrameCodec();
    ~CMjpegFrameCodec();
    CMjpegFrameCodec(const CMjpegFrameCodec&) = delete;
    CMjpegFrameCodec& operator=(const CMjpegFrameCodec&) = delete;

    // The bytes of one row of a 24-bit frame `width` pixels wide.
    static size_t RowBytes(int width) { return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3); }
    // The most a compressed frame of that size can take.
    static size_t MaxCompressedSize(int width, int height);

    // Quality 1..100 (libjpeg's scale); 85 until set.
    void SetQuality(int quality);
    int GetQuality() const { return m_quality; }

    // Compresses the frame into out (capacity bytes); the compressed size,
    // 0 when the frame is not a valid size or out is too small.
    size_t Compress(const uint8_t* bits, int width, int height, bool bottomUp, uint8_t* out, size_t capacity);
    // Decompresses a picture of exactly width x height into bits; false
    // (with the reason in GetLastError) for a damaged or other-sized one.
    bool Decompress(const uint8_t* data, size_t size, int width, int height, bool bottomUp, uint8_t* bits);
    // Reads the size of a compressed picture; false when it is not one.
    bool ReadSize(const uint8_t* data, size_t size, int* width, int* height);
    const std::string& GetLastError() const { return m_lastError; }

private:
    std::unique_ptr<CMjpegFrameCodecState> m_state;
    int m_quality = 85;
    std::string m_lastError;
};
