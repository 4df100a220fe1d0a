// Media made at test time for the editing engine's tests: numbered AVI clips (ClipFixture.h), a flat-colour
// JPEG picture and a WAV file of a constant level.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/PixImage.h"
#include "tests/support/ClipFixture.h"

// Each char is widened on its own, with no code page conversion, so the result matches the text
// only for ASCII paths.
inline std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

inline bool WriteFlatJpeg(const std::string& path, int width, int height, COLORREF colour)
{
    CPixImage image;
    if (!image.Create(width, height, 24, PIXIMAGE_FORMAT_JPG))
        return false;
    // RGBQUAD is laid out blue first while COLORREF keeps red in its lowest byte, so the channels
    // are picked out one by one. The last member is the reserved byte.
    RGBQUAD c{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelColor(x, y, c);
    return image.Save(path.c_str(), PIXIMAGE_FORMAT_JPG);
}

// 16-bit PCM, every sample `level`.
inline bool WriteLevelWave(const std::string& path, int rate, int channels, double seconds, int16_t level)
{
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    // Two bytes for each 16-bit sample: 22050 Hz, one channel and 1.0 s give 22050 frames and
    // 44100 bytes.
    const uint32_t dataBytes = frames * channels * 2;
    std::vector<BYTE> out;
    clipfixture::PutTag(out, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for the WAVE tag, 24 for the format chunk
    // and 8 for the data header make the 36.
    clipfixture::Put32(out, 36 + dataBytes);
    clipfixture::PutTag(out, "WAVE");
    clipfixture::PutTag(out, "fmt ");
    clipfixture::Put32(out, 16);
    clipfixture::Put16(out, 1);
    clipfixture::Put16(out, static_cast<uint16_t>(channels));
    clipfixture::Put32(out, rate);
    clipfixture::Put32(out, rate * channels * 2);
    clipfixture::Put16(out, static_cast<uint16_t>(channels * 2));
    clipfixture::Put16(out, 16);
    clipfixture::PutTag(out, "data");
    clipfixture::Put32(out, dataBytes);
    for (uint32_t i = 0; i < frames * channels; ++i)
        clipfixture::Put16(out, static_cast<uint16_t>(level));
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A short write counts as failure too, so a truncated file is not reported as made.
    bool ok = WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr) && written == out.size();
    CloseHandle(file);
    return ok;
}

// The colour at (x, y) of a bottom-up 24-bit DIB that starts with its header.
inline COLORREF DibPixel(const std::vector<char>& dib, int x, int y)
{
    const BITMAPINFOHEADER* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    // DIB rows are padded to four bytes: a width of 10 needs 30 bytes and takes 32.
    const size_t stride = (static_cast<size_t>(header->biWidth) * 3 + 3) & ~size_t(3);
    const BYTE* row = reinterpret_cast<const BYTE*>(dib.data()) + header->biSize +
                      stride * (header->biHeight - 1 - y);
    return RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
}
