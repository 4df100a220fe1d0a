// CThumbnailCanvas: a 100 x 100 24-bit bitmap in a memory device context of
// its own, into which a picture is rendered as a thumbnail: fitted to the
// square with its shape kept, centred on white, with a one-pixel frame of
// RGB(192, 0, 0) round the whole square. Made and used on any one thread;
// the bitmap can then be handed to an image list on another.
#pragma once

#include <windows.h>

class CPixImage;

class CThumbnailCanvas {
public:
    CThumbnailCanvas();
    ~CThumbnailCanvas();
    bool Render(CPixImage& image);
    // The same square written to `at`: 100 rows from the top, `stride`
    // bytes apart, 3 bytes a pixel in blue, green, red order. A picture that
    // is already a 24-bit square of that size (as stored thumbnails are) is
    // copied as it is, without a trip through the device context.
    bool RenderTo(CPixImage& image, unsigned char* at, size_t stride);
    // The rendered bitmap, deselected; owned by the canvas.
    HBITMAP Bitmap() const { return m_bitmap; }
    // The rendered pixels: 100 rows from the top, 3 bytes a pixel in blue,
    // green, red order, each row padded to four bytes.
    const void* Bits() const { return m_bits; }

private:
    CThumbnailCanvas(const CThumbnailCanvas&) = delete;
    CThumbnailCanvas& operator=(const CThumbnailCanvas&) = delete;

    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    void* m_bits = nullptr;
};
