// The byte streams under every codec.
#include "image/PixIOFile.h"
#include "image/PixImage.h"
#include "image/PixMemFile.h"

#include "tests/image/ImageFixtures.h"
#include "tests/support/TestPixels.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PixMemFile, ReadsCallerBufferInPlace)
{
    uint8_t buf[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    CPixMemFile f(buf, sizeof(buf));
    uint8_t out[12];
    EXPECT_EQ(f.Read(out, 4, 3), 2u);  // 10 bytes left: two whole items
    // The incomplete third item is copied and consumed as well: two items are only 8 bytes, yet
    // out[9] is filled and the next reads find nothing.
    EXPECT_EQ(out[9], 9);
    EXPECT_EQ(f.Read(out, 1, 1), 0u);
    EXPECT_EQ(f.GetC(), -1);
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(f.GetBuffer(false), buf);  // still attached, never freed
}

TEST(PixMemFile, GrowsInPagesOf4096)
{
    CPixMemFile a;
    ASSERT_TRUE(a.Open());
    // PutC grows the buffer only when a byte no longer fits, so byte 4097 brings the second page.
    for (int i = 0; i < 4096; i++)
        ASSERT_TRUE(a.PutC(static_cast<unsigned char>(i)));
    EXPECT_EQ(a.GetCapacity(), 4096);
    a.PutC(1);
    EXPECT_EQ(a.GetCapacity(), 8192);

    CPixMemFile b;
    b.Open();
    // Write already takes the next page when the data exactly fills one, so capacity is 8192 for a
    // size of 4096.
    std::vector<uint8_t> block(4096, 7);
    EXPECT_EQ(b.Write(block.data(), 1, block.size()), 4096u);
    EXPECT_EQ(b.GetCapacity(), 8192);
    EXPECT_EQ(b.Size(), 4096);
}

// A target before the start becomes 0, and an unknown origin is refused. Seeking past the end
// succeeds but sets Error and Eof. The last offset, added to position 10, would exceed a signed
// 32-bit value.
TEST(PixMemFile, SeekRules)
{
    CPixMemFile f;
    f.Open();
    f.Write("abcdef", 1, 6);
    EXPECT_TRUE(f.Seek(-5, SEEK_SET));
    EXPECT_EQ(f.Tell(), 0);
    EXPECT_FALSE(f.Seek(0, 3));
    EXPECT_TRUE(f.Seek(4, SEEK_END));
    EXPECT_EQ(f.Error(), 1);
    EXPECT_TRUE(f.Eof());
    EXPECT_FALSE(f.Seek(0x7FFFFFFF, SEEK_CUR));
}

// Writing after a seek past the end used to leave the skipped bytes as
// whatever the allocator returned; they read back as zeros now.
TEST(PixMemFile, WriteAfterSeekPastEndZeroFillsTheGap)
{
    CPixMemFile f;
    f.Open();
    f.Write("ab", 1, 2);
    // The gap runs from byte 2 to 4999 and crosses the first page, so bytes gained by growing must
    // be zeroed too.
    ASSERT_TRUE(f.Seek(5000, SEEK_SET));
    ASSERT_EQ(f.Write("z", 1, 1), 1u);
    EXPECT_EQ(f.Size(), 5001);
    // The pointer is fetched after the write because growing can move the buffer.
    uint8_t* data = f.GetBuffer(false);
    for (int i = 2; i < 5000; i++)
        ASSERT_EQ(data[i], 0) << i;
    EXPECT_EQ(data[5000], 'z');
    EXPECT_EQ(f.Error(), 0);
}

TEST(PixMemFile, WritePastCallerBufferCopiesIt)
{
    uint8_t buf[4] = {1, 2, 3, 4};
    {
        // A write past the end makes the stream switch to a block of its own, with the caller's
        // four bytes copied in front.
        CPixMemFile f(buf, sizeof(buf));
        f.Seek(0, SEEK_END);
        ASSERT_EQ(f.Write("xyz", 1, 3), 3u);
        uint8_t* data = f.GetBuffer(false);
        EXPECT_NE(data, buf);
        EXPECT_EQ(0, memcmp(data, "\1\2\3\4xyz", 7));
    }
    EXPECT_EQ(buf[3], 4);  // the caller's buffer is untouched and still the caller's
}

TEST(PixMemFile, DetachedBufferOutlivesTheStream)
{
    uint8_t* kept;
    {
        CPixMemFile f;
        f.Open();
        f.Write("hello", 1, 5);
        // Passing true hands the buffer to the caller, who must release it with FreeMemory.
        kept = f.GetBuffer(true);
    }
    EXPECT_EQ(0, memcmp(kept, "hello", 5));
    CPixImage::FreeMemory(kept);
}

TEST(PixIOFile, BorrowedStreamStaysOpen)
{
    std::string path = TempPath("borrowed.bin");
    FILE* fp = fopen(path.c_str(), "w+b");
    ASSERT_NE(fp, nullptr);
    {
        CPixIOFile f(fp);
        EXPECT_EQ(f.Write("abc", 1, 3), 3u);
        // Close reports success but leaves a FILE passed to the constructor open; its owner closes
        // it.
        EXPECT_TRUE(f.Close());
    }
    EXPECT_EQ(fputc('d', fp), 'd');  // still open
    // Closing flushes the buffered bytes before the file is read back.
    fclose(fp);
    EXPECT_EQ(ReadFileBytes(path).size(), 4u);

    CPixIOFile none;
    EXPECT_EQ(none.Tell(), 0);
    EXPECT_EQ(none.Size(), -1);
    EXPECT_EQ(none.GetC(), -1);
    EXPECT_TRUE(none.Eof());
    CPixIOFile own;
    EXPECT_TRUE(own.Open(path.c_str(), "rb"));
    // An open stream refuses a second Open and keeps its first file, as the size shows.
    EXPECT_FALSE(own.Open(path.c_str(), "rb"));
    EXPECT_EQ(own.Size(), 4);
}
