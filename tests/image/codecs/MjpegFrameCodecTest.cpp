// The Motion-JPEG frame coder: frames round-trip within JPEG's loss in
// either row order, a full output buffer and damaged or other-sized pictures
// fail cleanly, the quality setting trades size for fidelity, colour keeps
// its full resolution, and grain costs fewer bytes than the JPEG library's
// own coding spends at the same fidelity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "image/codecs/JpegBlockTransform.h"
#include "image/codecs/JpegLib.h"
#include "image/codecs/MjpegFrameCodec.h"

namespace {

// A smooth frame with a sharp bar, top-down BGR rows.
std::vector<uint8_t> MakeFrame(int width, int height)
{
    // Row padding stays zero because the vector starts at zero. MeanError walks the whole buffer,
    // padding included, so the padding bytes take part in the averages below.
    const size_t stride = CMjpegFrameCodec::RowBytes(width);
    std::vector<uint8_t> bits(stride * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
            // The bar is six pixels wide and starts a third of the way across: columns 21 to 26 at
            // width 64. At width 1 the single pixel belongs to it.
            const bool bar = x >= width / 3 && x < width / 3 + 6;
            // The gradients stay inside a byte, so the casts never wrap: blue runs from 40 to
            // below 190, green from 30 to below 200, red from 200 down to above 100.
            p[0] = static_cast<uint8_t>(bar ? 250 : 40 + x * 150 / width);
            p[1] = static_cast<uint8_t>(bar ? 250 : 30 + y * 170 / height);
            p[2] = static_cast<uint8_t>(bar ? 250 : 200 - (x + y) * 100 / (width + height));
        }
    return bits;
}

// Averages the absolute difference over all bytes of a, on the 0 to 255 scale. It needs a
// non-empty a and a b at least as long.
double MeanError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    return sum / static_cast<double>(a.size());
}

TEST(MjpegFrameCodecTest, FramesRoundTripInEitherRowOrderAndSizesThatAreNotMultiplesOfEight)
{
    struct Case {
        int width, height;
        bool bottomUp;
    };
    // 61 and 333 pixels make rows of 183 and 999 bytes, neither a multiple of four, and both
    // widths end in a partial 8x8 block. The 1x1 case is nothing but a partial block.
    for (const Case& c : {Case{64, 48, true}, Case{61, 37, false}, Case{1, 1, true}, Case{333, 17, true}}) {
        SCOPED_TRACE(c.width);
        const std::vector<uint8_t> frame = MakeFrame(c.width, c.height);
        CMjpegFrameCodec codec;
        std::vector<uint8_t> packed(CMjpegFrameCodec::MaxCompressedSize(c.width, c.height));
        const size_t size = codec.Compress(frame.data(), c.width, c.height, c.bottomUp, packed.data(), packed.size());
        ASSERT_GT(size, 100u) << codec.GetLastError();
        EXPECT_EQ(0xFF, packed[0]);
        EXPECT_EQ(0xD8, packed[1]);
        int width = 0, height = 0;
        ASSERT_TRUE(codec.ReadSize(packed.data(), size, &width, &height));
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.height, height);
        std::vector<uint8_t> back(frame.size(), 0);
        // Passing the same row-order flag to both calls must give the rows back in the order they
        // had in frame, whichever value the flag has.
        ASSERT_TRUE(codec.Decompress(packed.data(), size, c.width, c.height, c.bottomUp, back.data()))
            << codec.GetLastError();
        EXPECT_LT(MeanError(frame, back), 4.0);
        // Read back in the other order, the rows come out turned over.
        std::vector<uint8_t> turned(frame.size(), 0);
        ASSERT_TRUE(codec.Decompress(packed.data(), size, c.width, c.height, !c.bottomUp, turned.data()));
        const size_t stride = CMjpegFrameCodec::RowBytes(c.width);
        // Row 0 of one result must equal the last row of the other, byte for byte, since both come
        // from the same compressed picture. Only the width * 3 pixel bytes are compared, not the
        // padding.
        for (int x = 0; x < c.width * 3; ++x)
            EXPECT_EQ(back[static_cast<size_t>(x)], turned[(c.height - 1) * stride + static_cast<size_t>(x)]);
    }
}

TEST(MjpegFrameCodecTest, QualityTradesSizeForFidelity)
{
    const std::vector<uint8_t> frame = MakeFrame(160, 120);
    CMjpegFrameCodec codec;
    std::vector<uint8_t> packed(CMjpegFrameCodec::MaxCompressedSize(160, 120));
    std::vector<uint8_t> back(frame.size());
    // Starting values that the first quality beats without effort; from then on each step must
    // give a larger picture and a smaller error than the one before.
    size_t lastSize = 0;
    double lastError = 1e9;
    for (int quality : {20, 60, 95}) {
        codec.SetQuality(quality);
        const size_t size = codec.Compress(frame.data(), 160, 120, true, packed.data(), packed.size());
        ASSERT_GT(size, 0u);
        ASSERT_TRUE(codec.Decompress(packed.data(), size, 160, 120, true, back.data()));
        const double error = MeanError(frame, back);
        EXPECT_GT(size, lastSize) << quality;
        EXPECT_LT(error, lastError) << quality;
        lastSize = size;
        lastError = error;
    }
}

TEST(MjpegFrameCodecTest, AFullBufferAndDamagedOrOtherSizedPicturesFailWithoutHarm)
{
    const std::vector<uint8_t> frame = MakeFrame(64, 48);
    CMjpegFrameCodec codec;
    // Too little room: nothing is written past it, and the coder still
    // works afterwards.
    std::vector<uint8_t> small(300 + 16, 0xAB);
    // The coder is told of 300 bytes while the vector holds 316, so the last 16 act as a guard
    // that must still read 0xAB. Zero is the failure result.
    EXPECT_EQ(0u, codec.Compress(frame.data(), 64, 48, true, small.data(), 300));
    for (size_t i = 300; i < small.size(); ++i)
        EXPECT_EQ(0xAB, small[i]);
    std::vector<uint8_t> packed(CMjpegFrameCodec::MaxCompressedSize(64, 48));
    const size_t size = codec.Compress(frame.data(), 64, 48, true, packed.data(), packed.size());
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> back(frame.size());
    struct Case {
        const char* what;
        size_t size;
        int width, height;
        bool ok;
    };
    // As long as the real picture, but without the 0xFF 0xD8 that opens every JPEG.
    std::vector<uint8_t> noise(size, 0x5A);
    // A picture that lost its last eighth must still decode, while 20 bytes are too few to reach
    // any picture data. The first case asks for width 32 from a picture 64 wide, which must be
    // refused rather than scaled or cropped.
    for (const Case& c : {Case{"other size", size, 32, 48, false}, Case{"cut short", size * 7 / 8, 64, 48, true},
                          Case{"header only", 20, 64, 48, false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.ok, codec.Decompress(packed.data(), c.size, c.width, c.height, true, back.data()));
    }
    EXPECT_FALSE(codec.Decompress(noise.data(), noise.size(), 64, 48, true, back.data()));
    EXPECT_FALSE(codec.GetLastError().empty());
    EXPECT_FALSE(codec.Decompress(nullptr, 0, 64, 48, true, back.data()));
    // Still good after the failures.
    EXPECT_TRUE(codec.Decompress(packed.data(), size, 64, 48, true, back.data()));
    EXPECT_EQ(0u, codec.Compress(frame.data(), 0, 48, true, packed.data(), packed.size()));
}

// A frame with video's grain: gradients and a disc under noise in every
// pixel, top-down BGR rows (width a multiple of 4, so rows are unpadded).
std::vector<uint8_t> MakeGrainyFrame(int width, int height)
{
    std::vector<uint8_t> bits(static_cast<size_t>(width) * 3 * height);
    uint32_t seed = 11;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A fixed seed and wrapping unsigned arithmetic give the same grain on every run, so
            // the size comparison is repeatable. The value is taken from the upper bits, as the
            // low bits of such a generator repeat quickly.
            seed = seed * 1103515245u + 12345u;
            const int grain = static_cast<int>((seed >> 16) % 20);
            // A radius of 30 pixels: 29 to the side of the centre gives 841 and is inside, 30
            // gives 900 and is outside.
            const bool disc = (x - width / 2) * (x - width / 2) + (y - height / 2) * (y - height / 2) < 900;
            uint8_t* p = &bits[(static_cast<size_t>(y) * width + x) * 3];
            // One grain value of 0 to 19 serves all three channels of a pixel, so the noise is
            // mostly in brightness. The highest sum is 209, in the disc's green, so nothing wraps.
            p[0] = static_cast<uint8_t>(disc ? 40 + grain : x * 100 / width + grain);
            p[1] = static_cast<uint8_t>(disc ? 200 + grain / 2 : y * 180 / height + grain);
            p[2] = static_cast<uint8_t>(disc ? 230 : (x + y) % 128 + 60 + grain);
        }
    return bits;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.size())));
}

// The JPEG library's own coding of a top-down BGR frame at a quality, its
// Huffman tables fitted to the picture as ours are.
std::vector<uint8_t> LibraryJpeg(const std::vector<uint8_t>& frame, int width, int height, int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // A null pointer and zero size make jpeg_mem_dest allocate and grow the buffer itself; it then
    // belongs to this function.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    // The defaults depend on in_color_space, so that must be set first, and they would overwrite a
    // quality chosen earlier. They also store colour at half resolution in both directions.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&frame[static_cast<size_t>(info.next_scanline) * width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The pointer and size are final only after jpeg_finish_compress. Destroying the compressor
    // does not release this buffer, hence the copy and the explicit free.
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

TEST(MjpegFrameCodecTest, GrainCostsLessThanTheLibrarysOwnCodingAtEqualFidelity)
{
    const int width = 320, height = 240;
    const std::vector<uint8_t> frame = MakeGrainyFrame(width, height);
    CMjpegFrameCodec codec;
    std::vector<uint8_t> packed(CMjpegFrameCodec::MaxCompressedSize(width, height));
    std::vector<uint8_t> back(frame.size());
    for (int quality : {60, 85}) {
        SCOPED_TRACE(quality);
        codec.SetQuality(quality);
        const size_t ours = codec.Compress(frame.data(), width, height, false, packed.data(), packed.size());
        ASSERT_GT(ours, 0u);
        ASSERT_TRUE(codec.Decompress(packed.data(), ours, width, height, false, back.data()));
        // Taken now because the search below decodes into the same buffer.
        const double fidelity = Psnr(frame, back);
        // The library's smallest picture at least as faithful.
        size_t library = 0;
        // Quality rises one step at a time and the loop ends at the first picture that is faithful
        // enough, taken as the smallest. The codec under test decodes the library's pictures too,
        // so both sides are measured through one decoder.
        for (int q = 10; q <= 100 && !library; ++q) {
            const std::vector<uint8_t> jpeg = LibraryJpeg(frame, width, height, q);
            ASSERT_TRUE(codec.Decompress(jpeg.data(), jpeg.size(), width, height, false, back.data()));
            if (Psnr(frame, back) >= fidelity)
                library = jpeg.size();
        }
        ASSERT_GT(library, 0u);
        // At least 15 percent must be saved: against a library picture of 20000 bytes, ours has to
        // stay below 17000.
        EXPECT_LT(static_cast<double>(ours), 0.85 * static_cast<double>(library)) << ours << " against " << library;
    }
}

TEST(MjpegFrameCodecTest, ColourKeepsItsFullResolution)
{
    // Columns of one pixel alternating red and blue: colour halved across
    // two columns would turn both purple.
    const int width = 64, height = 32;
    std::vector<uint8_t> frame(static_cast<size_t>(width) * 3 * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &frame[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<uint8_t>(x % 2 ? 220 : 20);
            p[1] = 30;
            p[2] = static_cast<uint8_t>(x % 2 ? 20 : 220);
        }
    CMjpegFrameCodec codec;
    std::vector<uint8_t> packed(CMjpegFrameCodec::MaxCompressedSize(width, height));
    const size_t size = codec.Compress(frame.data(), width, height, false, packed.data(), packed.size());
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> back(frame.size());
    ASSERT_TRUE(codec.Decompress(packed.data(), size, width, height, false, back.data()));
    EXPECT_LT(MeanError(frame, back), 8.0);
    // The blue column stays blue, the red one red.
    const uint8_t* blue = &back[(16 * static_cast<size_t>(width) + 21) * 3];
    // Column 21 is odd and so blue, column 22 even and so red. The source channels differ by 200,
    // of which more than 120 must survive; averaging the two columns would leave no difference.
    const uint8_t* red = &back[(16 * static_cast<size_t>(width) + 22) * 3];
    EXPECT_GT(blue[0], blue[2] + 120);
    EXPECT_GT(red[2], red[0] + 120);
}

TEST(JpegBlockTransformTest, TheDeadZoneSendsSmallLevelsToZeroAndTrimsTheRest)
{
    uint16_t steps[64];
    for (uint16_t& step : steps)
        step = 10;
    struct Case {
        float coefficient;
        int16_t dc, ac;  // the level as the DC term and as an AC term
    };
    // With a step of 10, the AC levels fit adding 0.3 and cutting off the fraction: 6.9 gives 0.99
    // and so 0, 7.1 gives 1.01 and so 1. The DC term rounds to nearest instead, so 16 becomes 2
    // there but 1 as AC. Signs are mirrored.
    for (const Case& c : {Case{0, 0, 0}, Case{6.9f, 1, 0}, Case{-6.9f, -1, 0}, Case{7.1f, 1, 1}, Case{-7.1f, -1, -1},
                          Case{14.9f, 1, 1}, Case{16.0f, 2, 1}, Case{17.1f, 2, 2}, Case{-1000.0f, -100, -100}}) {
        SCOPED_TRACE(c.coefficient);
        // All 64 inputs are equal, so the check holds whatever order the levels are stored in,
        // apart from DC being first.
        float coefficients[64];
        for (float& value : coefficients)
            value = c.coefficient;
        JpegBlockTransform::Quantizer quantizer;
        JpegBlockTransform::MakeQuantizer(steps, 0.3f, &quantizer);
        int16_t levels[64];
        JpegBlockTransform::Quantize(coefficients, quantizer, levels);
        EXPECT_EQ(c.dc, levels[0]);
        for (int k = 1; k < 64; ++k)
            ASSERT_EQ(c.ac, levels[k]) << k;
    }
}

TEST(JpegBlockTransformTest, ASmoothBlockGivesItsMeanAndAStripeItsOneFrequency)
{
    float block[64], out[64];
    for (float& value : block)
        value = 25;
    JpegBlockTransform::ForwardDct(block, 8, out);
    // The transform is orthonormal, so a flat block gives eight times its mean: 8 * 25 = 200.
    EXPECT_NEAR(200.0f, out[0], 1e-3);
    for (int k = 1; k < 64; ++k)
        EXPECT_NEAR(0.0f, out[k], 1e-3) << k;
    // A cosine across the columns (horizontal frequency 3) lands in row 0,
    // column 3 of the natural order, and nowhere else.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            block[y * 8 + x] = 50 * std::cos((2 * x + 1) * 3 * 3.14159265f / 16);
    JpegBlockTransform::ForwardDct(block, 8, out);
    // Along a row the cosine sums to 50 * 4 / 2 = 100, and eight equal rows multiply that by the
    // square root of 8, giving 282.84.
    for (int k = 0; k < 64; ++k)
        EXPECT_NEAR(k == 3 ? 282.84f : 0.0f, out[k], 1e-2) << k;
}

}  // namespace
