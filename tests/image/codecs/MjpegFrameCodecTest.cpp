// The Motion-JPEG frame coder: frames round-trip within JPEG's loss in
// either row order, a full output buffer and damaged or other-sized pictures
// fail cleanly, and the quality setting trades size for fidelity.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "image/codecs/MjpegFrameCodec.h"

namespace {

// A smooth frame with a sharp bar, top-down BGR rows.
std::vector<uint8_t> MakeFrame(int width, int height)
{
    const size_t stride = CMjpegFrameCodec::RowBytes(width);
    std::vector<uint8_t> bits(stride * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
            const bool bar = x >= width / 3 && x < width / 3 + 6;
            p[0] = static_cast<uint8_t>(bar ? 250 : 40 + x * 150 / width);
            p[1] = static_cast<uint8_t>(bar ? 250 : 30 + y * 170 / height);
            p[2] = static_cast<uint8_t>(bar ? 250 : 200 - (x + y) * 100 / (width + height));
        }
    return bits;
}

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
        ASSERT_TRUE(codec.Decompress(packed.data(), size, c.width, c.height, c.bottomUp, back.data()))
            << codec.GetLastError();
        EXPECT_LT(MeanError(frame, back), 4.0);
        // Read back in the other order, the rows come out turned over.
        std::vector<uint8_t> turned(frame.size(), 0);
        ASSERT_TRUE(codec.Decompress(packed.data(), size, c.width, c.height, !c.bottomUp, turned.data()));
        const size_t stride = CMjpegFrameCodec::RowBytes(c.width);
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
    std::vector<uint8_t> noise(size, 0x5A);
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

}  // namespace
