// A small AVI of uncompressed frames written through the system's AVIFile
// functions, in four coloured quadrants, for the grabber and video import
// tests.
#pragma once

#include <windows.h>
#include <vfw.h>

#include <functional>
#include <vector>

#include "framework/CString.h"

const RGBQUAD kTopLeft = {0, 0, 220, 0};        // red
const RGBQUAD kTopRight = {0, 200, 0, 0};       // green
const RGBQUAD kBottomLeft = {210, 0, 0, 0};     // blue
const RGBQUAD kBottomRight = {240, 240, 240, 0};  // white

// Writes `frames` frames of 24-bit bottom-up rows at `rate` a second,
// frame n drawn by draw(n, bits) into rows padded to four bytes.
inline bool WriteAviFrames(const char* path, int width, int height, int rate, int frames,
                           const std::function<void(int, std::vector<BYTE>&)>& draw)
{
    const int stride = ((width * 3) + 3) & ~3;
    std::vector<BYTE> bits(static_cast<size_t>(stride) * height);
    AVIFileInit();
    PAVIFILE file = nullptr;
    bool ok = AVIFileOpenA(&file, path, OF_CREATE | OF_WRITE, nullptr) == 0;
    PAVISTREAM stream = nullptr;
    if (ok) {
        AVISTREAMINFOA info = {};
        info.fccType = streamtypeVIDEO;
        info.dwScale = 1;
        info.dwRate = static_cast<DWORD>(rate);
        info.dwSuggestedBufferSize = static_cast<DWORD>(bits.size());
        SetRect(&info.rcFrame, 0, 0, width, height);
        ok = AVIFileCreateStreamA(file, &stream, &info) == 0;
    }
    if (ok) {
        BITMAPINFOHEADER header = {};
        header.biSize = sizeof(header);
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = 24;
        header.biCompression = BI_RGB;
        header.biSizeImage = static_cast<DWORD>(bits.size());
        ok = AVIStreamSetFormat(stream, 0, &header, sizeof(header)) == 0;
    }
    for (int i = 0; ok && i < frames; ++i) {
        draw(i, bits);
        ok = AVIStreamWrite(stream, i, 1, bits.data(), static_cast<LONG>(bits.size()), AVIIF_KEYFRAME, nullptr,
                            nullptr) == 0;
    }
    if (stream)
        AVIStreamRelease(stream);
    if (file)
        AVIFileRelease(file);
    AVIFileExit();
    return ok;
}

// Every frame the same four quadrants, at 10 frames a second.
inline bool WriteQuadrantAvi(const char* path, int width, int height, int frames)
{
    return WriteAviFrames(path, width, height, 10, frames, [width, height](int, std::vector<BYTE>& bits) {
        const int stride = ((width * 3) + 3) & ~3;
        for (int row = 0; row < height; ++row) {  // bottom-up rows
            const bool top = row >= height / 2;
            for (int x = 0; x < width; ++x) {
                const bool left = x < width / 2;
                const RGBQUAD c = top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight);
                BYTE* p = &bits[static_cast<size_t>(row) * stride + x * 3];
                p[0] = c.rgbBlue;
                p[1] = c.rgbGreen;
                p[2] = c.rgbRed;
            }
        }
    });
}

// path with its extension replaced.
inline CString PathWithExtension(const CString& path, const char* ext)
{
    const int dot = path.ReverseFind('.');
    return (dot >= 0 ? path.Left(dot) : path) + "." + ext;
}
