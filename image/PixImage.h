// CPixImage: the one in-memory picture of the program.
//
// A Windows packed DIB (40-byte header, palette, bottom-up rows) in one
// memory block, a master copy of its header, an information block that is
// always copied as one unit, and two optional byte planes of the picture's
// size (selection and alpha). Every codec decodes into it and encodes from
// it; the image operations build a new image and move it in with Transfer.
//
// y counts stored rows: y = 0 is the bottom row of the picture.
// Failures are a false or null result plus the last-error text; nothing is
// thrown except by the unchecked ("blind") accessors, which throw the int 0
// outside the picture.
#pragma once

#include "image/PixTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class CPixFile;

// Format ids, stored in the information block and used by the dispatcher.
enum : uint32_t {
    PIXIMAGE_FORMAT_UNKNOWN = 0,
    PIXIMAGE_FORMAT_BMP = 1,
    PIXIMAGE_FORMAT_GIF = 2,
    PIXIMAGE_FORMAT_JPG = 3,
    PIXIMAGE_FORMAT_ICO = 4,
    PIXIMAGE_FORMAT_TGA = 5,
    PIXIMAGE_FORMAT_PCX = 6,
    PIXIMAGE_FORMAT_WBMP = 7,
    PIXIMAGE_FORMAT_WMF = 8,
    PIXIMAGE_MAX_FORMATS = 9
};

class CPixImage {
public:
    // Everything but the pixels; copied as one unit by Copy, CopyInfo,
    // Transfer and Ghost.
    struct PixInfo {
        uint32_t dwEffWidth;       // bytes per stored row
        BYTE* pImage;              // first stored row inside the DIB block
        CPixImage* pGhost;         // body image when this object is a ghost
        CPixImage* pParent;        // owner when this image is a layer
        uint32_t dwType;           // format id
        char szLastError[256];
        int32_t nProgress;
        int32_t nEscape;
        int32_t nBkgndIndex;       // transparent palette index, -1 none
        RGBQUAD nBkgndColor;       // transparent colour of 24-bit images
        BYTE nQuality;             // JPEG quality
        BYTE nJpegScale;           // JPEG scale denominator, 0 = library default
        int32_t nFrame;
        int32_t nNumFrames;
        uint32_t dwFrameDelay;
        int32_t xDPI;
        int32_t yDPI;
        RECT rSelectionBox;
        BYTE nAlphaMax;
        bool bAlphaPaletteEnabled;
        bool bEnabled;
        int32_t xOffset;
        int32_t yOffset;
        uint32_t dwCodecOpt[PIXIMAGE_MAX_FORMATS];
        RGBQUAD last_c;            // nearest-colour cache
        BYTE last_c_index;
        bool last_c_isvalid;
        int32_t nNumLayers;
        uint32_t dwFlags;
    };

    enum InterpolationMethod {
        InterpolateNearest = 1,
        InterpolateBilinear = 2,
        InterpolateBSpline = 3,
        InterpolateBicubic = 4,
        InterpolateBicubic2 = 5,
        InterpolateLanczos = 6,
        InterpolateBox = 7,
        InterpolateHermite = 8,
        InterpolateHamming = 9,
        InterpolateSinc = 10,
        InterpolateBlackman = 11,
        InterpolateBessel = 12,
        InterpolateGaussian = 13,
        InterpolateQuadratic = 14,
        InterpolateMitchell = 15,
        InterpolateCatrom = 16
    };

    enum OverflowMethod {
        OverflowColour = 1,
        OverflowBackground = 2,
        OverflowTransparent = 3,
        OverflowWrap = 4,
        OverflowRepeat = 5,
        OverflowMirror = 6
    };

    // Blend operations of Mix.
    enum ImageOpType {
        MixAdd = 0,
        MixAnd = 1,
        MixXor = 2,
        MixOr = 3,
        MixMask = 4,
        MixFillTransparent = 5,
        MixCopyOpaque = 6,
        MixSubtract = 7,
        MixSourceBlend = 8,
        MixAlphaBlend = 9,
        MixSourceKey = 10
    };

    // Construction and lifetime.
    explicit CPixImage(uint32_t imagetype = 0);
    CPixImage(uint32_t width, uint32_t height, uint32_t bpp, uint32_t imagetype = 0);
    CPixImage(const CPixImage& src, bool copypixels, bool copyselection, bool copyalpha);
    CPixImage(const CPixImage& src);
    // Loading constructors; a failure leaves an empty image with the text.
    CPixImage(const char* filename, uint32_t imagetype);
    CPixImage(FILE* stream, uint32_t imagetype);
    CPixImage(CPixFile* stream, uint32_t imagetype);
    CPixImage(BYTE* buffer, uint32_t size, uint32_t imagetype);
    virtual ~CPixImage();

    CPixImage& operator=(const CPixImage& src);

    // Builds an empty DIB (pixels undefined); the DIB block or null.
    void* Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t imagetype = 0);
    // Frees pixels, planes and layers; false (and nothing freed) for a ghost.
    bool Destroy();
    void Copy(const CPixImage& src, bool copypixels = true, bool copyselection = true, bool copyalpha = true);
    // Takes over the donor's pixels, planes and information block; the donor
    // is left empty with a zeroed information block.
    bool Transfer(CPixImage& from);
    void Clear(BYTE bval = 0);
    // Pointer to stored row `row`, null at or above the height.
    BYTE* GetBits(uint32_t row = 0);
    int32_t GetSize() const;
    bool IsInside(int32_t x, int32_t y) const;
    static void FreeMemory(void* memblock);
    bool CreateFromArray(BYTE* pArray, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBitsperpixel,
                         uint32_t dwBytesperline, bool bFlipImage);
    bool CreateFromMatrix(BYTE** ppMatrix, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBitsperpixel,
                          uint32_t dwBytesperline, bool bFlipImage);

    // Attributes.
    bool IsValid() const { return m_pDib != nullptr; }
    void* GetDIB() const { return m_pDib; }
    uint32_t GetHeight() const { return static_cast<uint32_t>(m_head.biHeight); }
    uint32_t GetWidth() const { return static_cast<uint32_t>(m_head.biWidth); }
    uint32_t GetEffWidth() const { return m_info.dwEffWidth; }
    uint32_t GetNumColors() const { return m_head.biClrUsed; }
    // Whether the pixels are indexes into a palette (1, 4 or 8 bits).
    bool IsIndexed() const { return m_head.biClrUsed != 0; }
    uint16_t GetBpp() const { return m_head.biBitCount; }
    // 4 with an alpha plane, else 2 above 8 bits a pixel, else 1 (indexed).
    BYTE GetColorType() const { return AlphaIsValid() ? 4 : (GetBpp() > 8 ? 2 : 1); }
    uint32_t GetType() const { return m_info.dwType; }
    bool SetType(uint32_t type);
    const char* GetLastError() const { return m_info.szLastError; }
    int32_t GetXDPI() const { return m_info.xDPI; }
    int32_t GetYDPI() const { return m_info.yDPI; }
    void SetXDPI(int32_t dpi);
    void SetYDPI(int32_t dpi);
    int32_t GetTransIndex() const { return m_info.nBkgndIndex; }
    void SetTransIndex(int32_t idx) { m_info.nBkgndIndex = idx; }
    RGBQUAD GetTransColor() const;
    void SetTransColor(RGBQUAD rgb);
    BYTE GetJpegQuality() const { return m_info.nQuality; }
    void SetJpegQuality(BYTE q) { m_info.nQuality = q; }
    BYTE GetJpegScale() const { return m_info.nJpegScale; }
    void SetJpegScale(BYTE s) { m_info.nJpegScale = s; }
    int32_t GetFrame() const { return m_info.nFrame; }
    void SetFrame(int32_t n) { m_info.nFrame = n; }
    int32_t GetNumFrames() const { return m_info.nNumFrames; }
    uint32_t GetFrameDelay() const { return m_info.dwFrameDelay; }
    void SetFrameDelay(uint32_t d) { m_info.dwFrameDelay = d; }
    void GetOffset(int32_t* x, int32_t* y) const;
    void SetOffset(int32_t x, int32_t y) { m_info.xOffset = x; m_info.yOffset = y; }
    int32_t GetProgress() const { return m_info.nProgress; }
    void SetProgress(int32_t p) { m_info.nProgress = p; }
    int32_t GetEscape() const { return m_info.nEscape; }
    void SetEscape(int32_t e) { m_info.nEscape = e; }
    bool IsEnabled() const { return m_info.bEnabled; }
    void Enable(bool enable = true) { m_info.bEnabled = enable; }
    uint32_t GetFlags() const { return m_info.dwFlags; }
    void SetFlags(uint32_t flags, bool bLockReservedFlags = true);
    uint32_t GetCodecOption(uint32_t imagetype = 0) const;
    bool SetCodecOption(uint32_t opt, uint32_t imagetype = 0);
    static const char* GetVersion();
    static float GetVersionNumber();

    // Loading and saving (the format dispatcher).
    bool Load(const char* filename, uint32_t imagetype = 0);
    bool Save(const char* filename, uint32_t imagetype);
    bool Decode(CPixFile* hFile, uint32_t imagetype);
    bool Decode(FILE* hFile, uint32_t imagetype);
    bool Decode(BYTE* buffer, uint32_t size, uint32_t imagetype);
#if defined(_WIN32)
    // Decodes a resource of the module in place (its bytes are not copied).
    bool LoadResource(HRSRC hRes, uint32_t imagetype, HMODULE hModule = nullptr);
#endif
    bool Encode(CPixFile* hFile, uint32_t imagetype);
    bool Encode(FILE* hFile, uint32_t imagetype);
    // Encodes into a new buffer that the caller frees with FreeMemory;
    // *buffer must be null on entry.
    bool Encode(BYTE*& buffer, int32_t& size, uint32_t imagetype);
    bool Encode(CPixFile* hFile, CPixImage** pImages, int pagecount, uint32_t imagetype);
    bool Encode(FILE* hFile, CPixImage** pImages, int pagecount, uint32_t imagetype);
    bool Encode2RGBA(CPixFile* hFile);
    bool Encode2RGBA(BYTE*& buffer, int32_t& size);

    // Palette.
    uint32_t GetPaletteSize() const;
    RGBQUAD* GetPalette() const;
    RGBQUAD GetPaletteColor(BYTE idx) const;
    bool GetPaletteColor(BYTE idx, BYTE* r, BYTE* g, BYTE* b) const;
    void SetPaletteColor(BYTE idx, BYTE r, BYTE g, BYTE b, BYTE alpha = 0);
    void SetPaletteColor(BYTE idx, RGBQUAD c);
    void SetPalette(const RGBQUAD* pPal, uint32_t nColors = 256);
    void SetPalette(uint32_t n, const BYTE* r, const BYTE* g = nullptr, const BYTE* b = nullptr);
    void SetGrayPalette();
    bool IsGrayScale() const;
    BYTE GetNearestIndex(RGBQUAD c);
    static RGBQUAD RGBtoRGBQUAD(COLORREF cr);
    static COLORREF RGBQUADtoRGB(RGBQUAD c);
    struct rgb_color {
        BYTE r, g, b;
    };
    void SetPaletteColor(BYTE idx, COLORREF cr);
    void SetPalette(const rgb_color* rgb, uint32_t nColors = 256);
    // perc is the share of cr, 0..100.
    void BlendPalette(COLORREF cr, int32_t perc);
    void SetStdPalette();
    bool IsSamePalette(const CPixImage& img, bool bCheckAlpha = true) const;
    void SwapIndex(BYTE idx1, BYTE idx2);
    uint32_t GetClrImportant() const { return m_head.biClrImportant; }
    void SetClrImportant(uint32_t ncolors = 0);

    // Pixels.
    BYTE GetPixelIndex(int32_t x, int32_t y) const;
    RGBQUAD GetPixelColor(int32_t x, int32_t y, bool bGetAlpha = true) const;
    BYTE GetPixelGray(int32_t x, int32_t y) const;
    void SetPixelIndex(int32_t x, int32_t y, BYTE i);
    void SetPixelColor(int32_t x, int32_t y, RGBQUAD c, bool bSetAlpha = false);
    void SetPixelColor(int32_t x, int32_t y, COLORREF cr);
    bool IsTransparent(int32_t x, int32_t y) const;
    void BlendPixelColor(int32_t x, int32_t y, RGBQUAD c, float blend, bool bSetAlpha = false);
    // Note the order: both x values, then both y values.
    void DrawLine(int StartX, int EndX, int StartY, int EndY, RGBQUAD color, bool bSetAlpha = false);
    void DrawLine(int StartX, int EndX, int StartY, int EndY, COLORREF cr);

    // Selection. The box bounds the selected area with top >= bottom.
    bool SelectionIsValid() const { return m_pSelection != nullptr; }
    bool SelectionCreate();
    bool SelectionDelete();
    bool SelectionIsInside(int32_t x, int32_t y) const;
    void SelectionGetBox(RECT& r) const { r = m_info.rSelectionBox; }
    bool SelectionAddRect(RECT r);
    bool SelectionCopy(const CPixImage& from);
    bool SelectionClear();
    bool SelectionAddEllipse(RECT r);
    // Outlines are separated by a point whose x is -1.
    bool SelectionAddPolygon(const POINT* points, int32_t npoints);
    bool SelectionAddColor(RGBQUAD c);
    bool SelectionAddPixel(int x, int y);
    bool SelectionInvert();
    // An 8-bit grey image of the selection plane, moved into dest.
    bool SelectionSplit(CPixImage* dest);
#if defined(_WIN32)
    bool SelectionToHRGN(HRGN region);
#endif

    // Alpha.
    bool AlphaIsValid() const { return m_pAlpha != nullptr; }
    bool AlphaCreate();
    void AlphaDelete();
    void AlphaSet(BYTE level);
    void AlphaSet(int32_t x, int32_t y, BYTE level);
    BYTE AlphaGet(int32_t x, int32_t y) const;
    BYTE* AlphaGetPointer(int32_t x = 0, int32_t y = 0) const;
    bool AlphaCopy(const CPixImage& from);
    bool AlphaFlip();
    bool AlphaMirror();
    BYTE AlphaGetMax() const { return m_info.nAlphaMax; }
    void AlphaSetMax(BYTE nAlphaMax) { m_info.nAlphaMax = nAlphaMax; }
    bool AlphaPaletteIsValid() const;
    void AlphaClear();
    // Needs a greyscale 8-bit image of the same size.
    bool AlphaSet(const CPixImage& from);
    void AlphaInvert();
    void AlphaPaletteEnable(bool enable = true) { m_info.bAlphaPaletteEnabled = enable; }
    bool AlphaPaletteIsEnabled() const { return m_info.bAlphaPaletteEnabled; }
    void AlphaPaletteClear();
    // Blends the picture over the transparent colour and drops the alpha.
    void AlphaStrip();
    bool AlphaSplit(CPixImage* dest);
    bool AlphaPaletteSplit(CPixImage* dest);

#if defined(_WIN32)
    // Windows drawing and bitmap interop (PixImageWin.cpp).
    struct tagPixTextInfo {
        char text[4096];
        LOGFONTA lfont;
        COLORREF fcolor;
        int32_t align;
        BYTE opaque;
        COLORREF bcolor;
        float b_opacity;
        BYTE b_outline;
        BYTE b_round;
    };
    HANDLE CopyToHandle();
    bool CreateFromHANDLE(HANDLE hMem);
    HBITMAP MakeBitmap(HDC hdc = nullptr);
    bool CreateFromHBITMAP(HBITMAP hbmp, HPALETTE hpal = nullptr);
    bool CreateFromHICON(HICON hico);
    long Draw(HDC hdc, int32_t x = 0, int32_t y = 0, int32_t cx = -1, int32_t cy = -1, RECT* pClipRect = nullptr,
              bool bSmooth = false);
    long Draw(HDC hdc, const RECT& rect, RECT* pClipRect = nullptr, bool bSmooth = false);
    long Draw2(HDC hdc, int32_t x = 0, int32_t y = 0, int32_t cx = -1, int32_t cy = -1);
    long Draw2(HDC hdc, const RECT& rect);
    long Stretch(HDC hdc, int32_t xoffset, int32_t yoffset, int32_t xsize, int32_t ysize, uint32_t dwRop = SRCCOPY);
    long Stretch(HDC hdc, const RECT& rect, uint32_t dwRop = SRCCOPY);
    long Tile(HDC hdc, RECT* rc);
    void InitTextInfo(tagPixTextInfo* txt);
    long DrawString(HDC hdc, int32_t x, int32_t y, const char* text, RGBQUAD color, const char* font, int32_t lSize = 0,
                    int32_t lWeight = 400, BYTE bItalic = 0, BYTE bUnderline = 0, bool bSetAlpha = false);
    long DrawStringEx(HDC hdc, int32_t x, int32_t y, tagPixTextInfo* pTextType, bool bSetAlpha = false);
#endif

    // Image operations (image/processing/). Each returns false, leaving the
    // image as it was, when there are no pixels or the arguments make no
    // picture; long ones report progress per row and stop early (still
    // delivering what they made) when the escape flag is set. Where iDst is
    // given the result goes there and this image stays unchanged.

    // Geometry.
    bool Flip();
    bool Mirror();
    bool RotateLeft(CPixImage* iDst = nullptr);
    bool RotateRight(CPixImage* iDst = nullptr);
    bool Rotate180(CPixImage* iDst = nullptr);
    // Degrees, clockwise on screen; nearest pixel, the canvas grows.
    bool Rotate(float angle, CPixImage* iDst = nullptr);
    bool Rotate2(float angle, CPixImage* iDst = nullptr, InterpolationMethod inMethod = InterpolateBilinear,
                 OverflowMethod ofMethod = OverflowBackground, RGBQUAD* replColor = nullptr,
                 bool optimizeRightAngles = true, bool keepOriginalSize = false);
    // Mode 1 nearest, 2 bicubic B-spline, other modes box shrink or bilinear.
    bool Resample(int32_t newx, int32_t newy, int mode = 1, CPixImage* iDst = nullptr);
    bool Resample2(int32_t newx, int32_t newy, InterpolationMethod const inMethod = InterpolateBicubic2,
                   OverflowMethod const ofMethod = OverflowRepeat, CPixImage* const iDst = nullptr,
                   bool const disableAveraging = false);
    bool QIShrink(int32_t newx, int32_t newy, CPixImage* const iDst = nullptr);
    bool Thumbnail(int32_t newx, int32_t newy, RGBQUAD canvascolor, CPixImage* iDst = nullptr);
    bool Expand(int32_t left, int32_t top, int32_t right, int32_t bottom, RGBQUAD canvascolor,
                CPixImage* iDst = nullptr);
    bool Expand(int32_t newx, int32_t newy, RGBQUAD canvascolor, CPixImage* iDst = nullptr);
    // top and bottom count from the top edge of the picture.
    bool Crop(int32_t left, int32_t top, int32_t right, int32_t bottom, CPixImage* iDst = nullptr);
    bool Crop(const RECT& rect, CPixImage* iDst = nullptr);
    // angle in radians.
    bool CropRotatedRectangle(int32_t topx, int32_t topy, int32_t width, int32_t height, float angle,
                              CPixImage* iDst = nullptr);
    bool Skew(float xgain, float ygain, int32_t xpivot = 0, int32_t ypivot = 0, bool bEnableInterpolation = false);
    // type 0 pinch, 1 punch, 2 swirl, 3 polar unwrap, other values bathroom tiles.
    bool CircleTransform(int type, int32_t rmax = 0, float Koeff = 1.0f);

    // Sampling at fractional positions.
    RGBQUAD GetPixelColorInterpolated(float x, float y, InterpolationMethod const inMethod = InterpolateBilinear,
                                      OverflowMethod const ofMethod = OverflowBackground,
                                      RGBQUAD* const rplColor = nullptr);
    RGBQUAD GetAreaColorInterpolated(float const xc, float const yc, float const w, float const h,
                                     InterpolationMethod const inMethod,
                                     OverflowMethod const ofMethod = OverflowBackground,
                                     RGBQUAD* const rplColor = nullptr);
    RGBQUAD GetPixelColorWithOverflow(int32_t x, int32_t y, OverflowMethod const ofMethod = OverflowBackground,
                                      RGBQUAD* const rplColor = nullptr);
    void OverflowCoordinates(int32_t& x, int32_t& y, OverflowMethod const ofMethod);
    void OverflowCoordinates(float& x, float& y, OverflowMethod const ofMethod);
    void AddAveragingCont(const RGBQUAD& color, float const surf, float& rr, float& gg, float& bb, float& aa);

    // Interpolation kernels.
    static float KernelBSpline(const float x);
    static float KernelLinear(const float t);
    static float KernelCubic(const float t);
    static float KernelGeneralizedCubic(const float t, const float a = -1);
    static float KernelLanczosSinc(const float t, const float r = 3);
    static float KernelBox(const float x);
    static float KernelHermite(const float x);
    static float KernelHamming(const float x);
    static float KernelSinc(const float x);
    static float KernelBlackman(const float x);
    static float KernelBessel_J1(const float x);
    static float KernelBessel_P1(const float x);
    static float KernelBessel_Q1(const float x);
    static float KernelBessel_Order1(float x);
    static float KernelBessel(const float x);
    static float KernelGaussian(const float x);
    static float KernelQuadratic(const float x);
    static float KernelMitchell(const float x);
    static float KernelCatrom(const float x);

    // Light and colour.
    bool Light(int32_t brightness, int32_t contrast = 0);
    bool Gamma(float gamma);
    bool Lut(BYTE* pLut);
    bool Lut(BYTE* pLutR, BYTE* pLutG, BYTE* pLutB, BYTE* pLutAlpha = nullptr);
    bool ShiftRGB(int32_t r, int32_t g, int32_t b);
    bool GrayScale();
    bool Negative();
    bool Threshold(BYTE level);
    bool RedEyeRemove();
    bool Colorize(BYTE hue, BYTE sat, float blend = 1.0f);
    void HuePalette(float correction = 1);
    float Mean();
    // HSL travels as hue in red, saturation in green, lightness in blue;
    // YUV, YIQ and XYZ as first, second, third component in red, green, blue.
    static RGBQUAD RGBtoHSL(RGBQUAD lRGBColor);
    static RGBQUAD HSLtoRGB(RGBQUAD lHSLColor);
    static RGBQUAD HSLtoRGB(COLORREF cHSLColor);
    static float HueToRGB(float n1, float n2, float hue);
    static RGBQUAD RGBtoYUV(RGBQUAD lRGBColor);
    static RGBQUAD YUVtoRGB(RGBQUAD lYUVColor);
    static RGBQUAD RGBtoYIQ(RGBQUAD lRGBColor);
    static RGBQUAD YIQtoRGB(RGBQUAD lYIQColor);
    static RGBQUAD RGBtoXYZ(RGBQUAD lRGBColor);
    static RGBQUAD XYZtoRGB(RGBQUAD lXYZColor);

    // Neighbourhood filters and repair.
    bool Filter(int32_t* kernel, int32_t Ksize, int32_t Kfactor, int32_t Koffset);
    bool Erode(int32_t Ksize = 2);
    bool Dilate(int32_t Ksize = 2);
    bool Edge(int32_t Ksize = 2);
    bool Contour();
    bool Median(int32_t Ksize = 3);
    bool Noise(int32_t level);
    bool Jitter(int32_t radius = 2);
    bool UnsharpMask(float radius = 5.0f, float amount = 0.5f, int threshold = 0);
    bool Repair(float radius = 0.25f, int32_t niterations = 1, int32_t colorspace = 0);
    bool RepairChannel(CPixImage* ch, float radius);
    bool FFT2(CPixImage* srcReal, CPixImage* srcImag, CPixImage* dstReal, CPixImage* dstImag,
              int32_t direction = 1, bool bForceFFT = true, bool bMagnitude = true);
    // In place over 2^m points; direction 1 forward (scaled by 1/n), -1 inverse.
    bool FFT(int dir, int m, double* x, double* y);
    bool DFT(int dir, int32_t m, double* x1, double* y1, double* x2, double* y2);
    bool IsPowerof2(int32_t x);

    // Blending, colour depth and channels.
    void Mix(CPixImage& imgsrc2, ImageOpType op, int32_t lXOffset = 0, int32_t lYOffset = 0, bool bMixAlpha = false);
    void MixFrom(CPixImage& imagesrc2, int32_t lXOffset, int32_t lYOffset);
    bool IncreaseBpp(uint32_t nbit);
    bool DecreaseBpp(uint32_t nbit, bool bErrorDiffusion, RGBQUAD* ppal = nullptr, uint32_t clrimportant = 0);
    bool Dither(int32_t method = 0);
    bool SplitRGB(CPixImage* r, CPixImage* g, CPixImage* b);
    bool SplitYUV(CPixImage* y, CPixImage* u, CPixImage* v);
    bool SplitYIQ(CPixImage* y, CPixImage* i, CPixImage* q);
    bool SplitXYZ(CPixImage* x, CPixImage* y, CPixImage* z);
    bool SplitHSL(CPixImage* h, CPixImage* s, CPixImage* l);
    bool SplitCMYK(CPixImage* c, CPixImage* m, CPixImage* y, CPixImage* k);
    // colorspace 1 HSL, 2 YUV, 3 YIQ, 4 XYZ, other values RGB.
    bool Combine(CPixImage* r, CPixImage* g, CPixImage* b, CPixImage* a, int32_t colorspace = 0);

protected:
    // The quarter turn both RotateLeft and RotateRight are.
    bool QuarterTurn(bool right, CPixImage* iDst);
    bool Rotate180InPlace();
    bool CreateForRows(uint32_t width, uint32_t height, uint32_t bpp);
    void CopyRowIn(const BYTE* src, uint32_t row, uint32_t bpp, uint32_t bytesPerLine);
    void Startup(uint32_t imagetype);
    void CopyInfo(const CPixImage& src);
    void Ghost(const CPixImage* from);
    bool EncodeSafeCheck(CPixFile* hFile);
    void SetLastError(const char* text);
    void RGBtoBGR(BYTE* buffer, int length);
    BYTE BlindGetPixelIndex(int32_t x, int32_t y) const;
    RGBQUAD BlindGetPixelColor(int32_t x, int32_t y) const;
    BYTE BlindAlphaGet(int32_t x, int32_t y) const;
    BYTE* BlindGetPixelPointer(int32_t x, int32_t y);
    // Converts 16- or 32-bit bit-field rows into this image's 24-bit pixels
    // (created beforehand at the same size); the source may be the pixels.
    void Bitfield2RGB(BYTE* src, uint16_t redmask, uint16_t greenmask, uint16_t bluemask, BYTE bpp);
    static int CompareColors(const void* elem1, const void* elem2);
    // The size a file declares, checked before a decoder makes the picture:
    // at most kMaxDecodePixels, and no more than `codedBytes` of the file's
    // data can hold (kMaxPixelsPerCodedByte each, past a small picture that
    // any file may give). False with the last-error text set: the library's
    // memory text for the limit, `shortText` for a file too small. A
    // negative codedBytes (a stream of unknown length) skips the second test.
    bool CheckDecodeSize(uint64_t width, uint64_t height, int64_t codedBytes, const char* shortText);
    static const uint64_t kMaxDecodePixels = 1ull << 28;
    static const uint64_t kFreeDecodePixels = 1ull << 20;
    static const uint64_t kMaxPixelsPerCodedByte = 4096;
    // Reads a packed DIB (header, palette, pixels) of `size` bytes; every
    // count and offset in it is checked against that size. The portable
    // half of CreateFromHANDLE.
    bool ReadPackedDIB(const BYTE* block, size_t size);

    void* m_pDib = nullptr;
    BITMAPINFOHEADER m_head;
    PixInfo m_info;
    BYTE* m_pSelection = nullptr;
    BYTE* m_pAlpha = nullptr;
    CPixImage** m_pLayers = nullptr;

    friend class CImageIterator;
    friend struct CPixCodecDispatch;
};
