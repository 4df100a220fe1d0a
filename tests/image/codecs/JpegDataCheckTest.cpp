// The walk of a JPEG file's coded data without decoding its picture:
// every layout cjpeg writes reads as whole, with padding or a further
// picture after the end marker; the same files damaged inside their coded
// data do not.
#include "image/codecs/JpegDataCheck.h"

#include "tests/image/ImageFixtures.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Where the coded data of the first scan starts (after its header) and
// where the end marker sits.
struct ScanSpan {
    size_t begin = 0;
    size_t end = 0;
};

ScanSpan CodedData(const std::vector<unsigned char>& file)
{
    ScanSpan span;
    size_t pos = 2;
    while (pos + 4 <= file.size() && file[pos] == 0xFF) {
        const size_t len = (static_cast<size_t>(file[pos + 2]) << 8) | file[pos + 3];
        if (file[pos + 1] == 0xDA) {
            span.begin = pos + 2 + len;
            break;
        }
        pos += 2 + len;
    }
    span.end = file.size() - 2;
    return span;
}

}  // namespace

TEST(JpegDataCheck, TellsWholeCodedDataFromDamagedData)
{
    using Bytes = std::vector<unsigned char>;
    struct Damage {
        const char* what;
        void (*apply)(Bytes& file, const ScanSpan& span);
        bool needsRestarts;  // only seen where the data has restart markers
    } damages[] = {
        {"a run of zeros inside the data (a lost card sector)",
         [](Bytes& f, const ScanSpan& s) {
             const size_t from = s.begin + (s.end - s.begin) / 4;
             for (size_t i = from; i < from + 512 && i < s.end; ++i)
                 f[i] = 0;
         },
         false},
        {"other bytes inside the data",
         [](Bytes& f, const ScanSpan& s) {
             unsigned seed = 12345;
             const size_t mid = (s.begin + s.end) / 2;
             for (size_t i = mid - 256; i < mid + 256 && i < s.end; ++i) {
                 seed = seed * 1103515245u + 12345u;
                 f[i] = static_cast<unsigned char>(seed >> 16);
             }
         },
         false},
        {"data cut out of the middle, the end marker kept",
         [](Bytes& f, const ScanSpan& s) {
             f.erase(f.begin() + static_cast<long>((s.begin + s.end) / 2), f.end() - 2);
         },
         true},
        {"no end marker", [](Bytes& f, const ScanSpan&) { f.resize(f.size() - 2); }, false},
        {"the end marker in the middle of the data",
         [](Bytes& f, const ScanSpan& s) {
             const size_t mid = (s.begin + s.end) / 2;
             f[mid] = 0xFF;
             f[mid + 1] = 0xD9;
         },
         false},
    };
    const std::string path = TempPath("check.jpg");
    for (const char* name : {"s444.jpg", "s420.jpg", "progressive.jpg", "restart.jpg", "q60.jpg", "gray.jpg"}) {
        SCOPED_TRACE(name);
        const Bytes original = ReadFileBytes(JpegFixture(name));
        ASSERT_GT(original.size(), 200u);
        const ScanSpan span = CodedData(original);
        ASSERT_GT(span.end, span.begin + 100);
        WriteFileBytes(path, original);
        EXPECT_TRUE(IsJpegDataWhole(path.c_str()));
        // Some cameras pad the file after the end marker, or store a larger
        // preview picture there.
        Bytes padded = original;
        padded.insert(padded.end(), 1000, 0);
        WriteFileBytes(path, padded);
        EXPECT_TRUE(IsJpegDataWhole(path.c_str())) << "padded after the end";
        Bytes twoPictures = original;
        twoPictures.insert(twoPictures.end(), original.begin(), original.end());
        WriteFileBytes(path, twoPictures);
        EXPECT_TRUE(IsJpegDataWhole(path.c_str())) << "a further picture after the end";
        const bool restarts = std::string(name) == "restart.jpg";
        for (const Damage& damage : damages) {
            if (damage.needsRestarts && !restarts)
                continue;
            Bytes file = original;
            damage.apply(file, span);
            WriteFileBytes(path, file);
            EXPECT_FALSE(IsJpegDataWhole(path.c_str())) << damage.what;
        }
    }
    WriteFileBytes(path, Bytes{'n', 'o', ' ', 'j', 'p', 'e', 'g'});
    EXPECT_FALSE(IsJpegDataWhole(path.c_str()));
    EXPECT_FALSE(IsJpegDataWhole(TempPath("missing.jpg").c_str()));
}
