#include "image/codecs/Yuv420Frame.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Fixed point with six bits of fraction in 16-bit lanes: the wide path works
// on sixteen pixels at a time, and the plain path computes the very same
// sums (saturating at the same bounds), so both give equal pixels.
// Luma is scaled by 255/219 through a high-half product, (y * 256 * kLuma) >> 16;
// the chroma terms are products with thirteen bits of fraction taken down to six.
constexpr int kLuma = 19077;       // 255/219 * 64 * 256
constexpr int kLumaOffset = 1160;  // 16 * 255/219 * 64, less half a step so that the last shift rounds

struct Coefficients {
    int vToR, uToG, vToG, uToB;  // x 8192
};

Coefficients CoefficientsOf(YuvMatrix matrix)
{
    // Each matrix's weights scaled by 255/224 for studio-range chroma.
    return matrix == YuvMatrix::kBt709 ? Coefficients{14686, 1747, 4366, 17305} : Coefficients{13075, 3209, 6660, 16525};
}

int Saturate16(int value)
{
    return value < -32768 ? -32768 : value > 32767 ? 32767 : value;
}

uint32_t Channel(int sum)
{
    const int value = Saturate16(sum) >> 6;
    return static_cast<uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

int ScaledLuma(uint8_t y)
{
    return static_cast<int>((static_cast<unsigned>(y) << 8) * static_cast<unsigned>(kLuma) >> 16) - kLumaOffset;
}

// A chroma term: thirteen bits of fraction rounded down to six.
int Term(int cb, int cr, int cbWeight, int crWeight)
{
    return (cb * cbWeight + cr * crWeight + 64) >> 7;
}

uint32_t Pixel(uint8_t y, uint8_t u, uint8_t v, const Coefficients& c)
{
    const int luma = ScaledLuma(y), cb = u - 128, cr = v - 128;
    return 0xFF000000u | (Channel(luma + Term(cb, cr, 0, c.vToR)) << 16) |
           (Channel(luma - Term(cb, cr, c.uToG, c.vToG)) << 8) | Channel(luma + Term(cb, cr, c.uToB, 0));
}

#if defined(__SSE2__)
// Eight chroma terms from eight (cb, cr) pairs: 32-bit products summed in pairs, rounded and narrowed.
__m128i Terms(__m128i pairsLo, __m128i pairsHi, __m128i weights)
{
    const __m128i round = _mm_set1_epi32(64);
    return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairsLo, weights), round), 7),
                           _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairsHi, weights), round), 7));
}

__m128i WeightPair(int cbWeight, int crWeight)
{
    return _mm_set1_epi32(static_cast<int>((static_cast<uint32_t>(crWeight) << 16) | static_cast<uint16_t>(cbWeight)));
}

// Pixels [0, 16 * (width / 16)) of one row, sixteen at a time; returns where it stopped.
int32_t ConvertRowWide(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, const Coefficients& c,
                       uint32_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i half = _mm_set1_epi16(128);
    const __m128i luma = _mm_set1_epi16(static_cast<short>(kLuma));
    const __m128i lumaOffset = _mm_set1_epi16(kLumaOffset);
    const __m128i toR = WeightPair(0, c.vToR), toG = WeightPair(c.uToG, c.vToG), toB = WeightPair(c.uToB, 0);
    const int32_t end = width / 16 * 16;
    for (int32_t x = 0; x < end; x += 16) {
        const __m128i cb = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2)), zero), half);
        const __m128i cr = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2)), zero), half);
        const __m128i pairsLo = _mm_unpacklo_epi16(cb, cr), pairsHi = _mm_unpackhi_epi16(cb, cr);
        const __m128i red = Terms(pairsLo, pairsHi, toR);
        const __m128i green = Terms(pairsLo, pairsHi, toG);
        const __m128i blue = Terms(pairsLo, pairsHi, toB);
        // Each chroma sample serves two neighbouring pixels.
        const __m128i redLo = _mm_unpacklo_epi16(red, red), redHi = _mm_unpackhi_epi16(red, red);
        const __m128i greenLo = _mm_unpacklo_epi16(green, green), greenHi = _mm_unpackhi_epi16(green, green);
        const __m128i blueLo = _mm_unpacklo_epi16(blue, blue), blueHi = _mm_unpackhi_epi16(blue, blue);

        const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
        // Luma in the high byte of each lane is y * 256.
        const __m128i yLo = _mm_sub_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(zero, y8), luma), lumaOffset);
        const __m128i yHi = _mm_sub_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(zero, y8), luma), lumaOffset);
        const __m128i r8 = _mm_packus_epi16(_mm_srai_epi16(_mm_adds_epi16(yLo, redLo), 6),
                                            _mm_srai_epi16(_mm_adds_epi16(yHi, redHi), 6));
        const __m128i g8 = _mm_packus_epi16(_mm_srai_epi16(_mm_subs_epi16(yLo, greenLo), 6),
                                            _mm_srai_epi16(_mm_subs_epi16(yHi, greenHi), 6));
        const __m128i b8 = _mm_packus_epi16(_mm_srai_epi16(_mm_adds_epi16(yLo, blueLo), 6),
                                            _mm_srai_epi16(_mm_adds_epi16(yHi, blueHi), 6));
        const __m128i bgLo = _mm_unpacklo_epi8(b8, g8), bgHi = _mm_unpackhi_epi8(b8, g8);
        const __m128i raLo = _mm_unpacklo_epi8(r8, opaque), raHi = _mm_unpackhi_epi8(r8, opaque);
        __m128i* dst = reinterpret_cast<__m128i*>(out + x);
        _mm_storeu_si128(dst, _mm_unpacklo_epi16(bgLo, raLo));
        _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(bgLo, raLo));
        _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(bgHi, raHi));
        _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(bgHi, raHi));
    }
    return end;
}
#else
int32_t ConvertRowWide(const uint8_t*, const uint8_t*, const uint8_t*, int32_t, const Coefficients&, uint32_t*)
{
    return 0;
}
#endif
}  // namespace

YuvMatrix DefaultYuvMatrix(int32_t height)
{
    return height > 576 ? YuvMatrix::kBt709 : YuvMatrix::kBt601;
}

uint32_t YuvPixelToBgra(uint8_t y, uint8_t u, uint8_t v, YuvMatrix matrix)
{
    return Pixel(y, u, v, CoefficientsOf(matrix));
}

void Yuv420ToBgra(const Yuv420Planes& planes, int32_t width, int32_t height, YuvMatrix matrix, uint32_t* out,
                  size_t outStride)
{
    if (width <= 0 || height <= 0)
        return;
    const Coefficients c = CoefficientsOf(matrix);
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* y = planes.y + planes.yStride * static_cast<size_t>(row);
        const size_t chromaRow = planes.chromaStride * static_cast<size_t>(row / 2);
        const uint8_t* u = planes.u + chromaRow;
        const uint8_t* v = planes.v + chromaRow;
        uint32_t* dst = out + outStride * static_cast<size_t>(row);
        for (int32_t x = ConvertRowWide(y, u, v, width, c, dst); x < width; ++x)
            dst[x] = Pixel(y[x], u[x / 2], v[x / 2], c);
    }
}
