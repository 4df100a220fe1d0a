#include "tests/support/TestBytes.h"
#include "crypt/CipherFactory.h"
#include "crypt/ContainerFile.h"
#include "crypt/ContainerFormat.h"
#include "crypt/ContainerWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

using testbytes::Hex;
using testbytes::ToHex;

namespace {

namespace fs = std::filesystem;

struct Read
{
    std::unique_ptr<uint8_t[]> payload;
    std::unique_ptr<char[]> text;
    int32_t length = -7;
};

Read ReadMemory(const std::vector<uint8_t>& bytes, bool wantText)
{
    Read r;
    char* text = reinterpret_cast<char*>(1);  // must be overwritten
    r.payload.reset(DecryptContainerMemory(bytes.data(), bytes.size(), &r.length, &text, wantText));
    r.text.reset(text);
    return r;
}

ContainerSettings Settings(int32_t type, int32_t mode, int32_t block, int32_t keyLength, uint32_t seed)
{
    ContainerSettings s;
    s.cipherType = type;
    s.mode = mode;
    s.padding = int32_t(seed % 3);
    s.blockSize = block;
    s.keyLength = keyLength;
    const std::vector<uint8_t> material = testbytes::Pattern(32, seed);
    std::memcpy(s.keyMaterial, material.data(), 32);
    return s;
}

std::vector<uint8_t> Make(const ContainerSettings& s, const std::vector<uint8_t>& payload, const std::string& text)
{
    std::vector<uint8_t> out;
    EXPECT_TRUE(EncryptContainer(s, payload.data(), payload.size(), text.data(), text.size(), out));
    return out;
}

// Rewrites characters of the plain header of a container made with no
// header text, as a damaged or foreign file would carry them.
std::vector<uint8_t> Tamper(std::vector<uint8_t> bytes, size_t offset, const std::string& field)
{
    vl_container::DecipherHeaderArea(bytes.data(), vl_container::HeaderSize);
    std::memcpy(bytes.data() + offset, field.data(), field.size());
    vl_container::EncipherHeaderArea(bytes.data(), vl_container::HeaderSize);
    return bytes;
}

class TempFolder
{
public:
    TempFolder()
    {
        std::random_device rd;
        m_path = fs::temp_directory_path() / ("vl_crypt_test_" + std::to_string(rd()));
        fs::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

struct Shape { int32_t type, block, keyLength; };
// Every body type; Rijndael with each block size and a mix of key lengths;
// XOR256 block sizes that divide the 384-byte piece and ones that do not.
const Shape kShapes[] = {
    {CipherRijndael, 16, 16}, {CipherRijndael, 16, 32}, {CipherRijndael, 24, 24}, {CipherRijndael, 32, 16},
    {CipherRijndael, 32, 32}, {CipherTea, 0, 0}, {CipherBlowfish, 0, 0}, {CipherXor256Block, 16, 0},
    {CipherXor256Block, 7, 0}, {CipherXor256Block, 99, 0}, {CipherXor256Block, 1, 0}, {CipherXor256Stream, 0, 0},
};

} // namespace

// Every body type and mode, header texts of 0, 1 and 40 bytes, payloads
// around the 384-byte piece size, read back exactly.
TEST(Container, MatrixReadsBackExactly)
{
    const size_t lengths[] = {0, 1, 31, 383, 384, 385, 1000, 1153};
    const std::string texts[] = {"", "X", "<PictureDescription Name=\"a\" Date=\"1\"/>!"};
    uint32_t seed = 1;
    for (const Shape& shape : kShapes) {
        for (int32_t mode = 0; mode < 3; ++mode) {
            for (const std::string& text : texts) {
                for (size_t n : lengths) {
                    ++seed;
                    const std::vector<uint8_t> payload = testbytes::Pattern(n, seed);
                    const std::vector<uint8_t> bytes =
                        Make(Settings(shape.type, mode, shape.block, shape.keyLength, seed), payload, text);
                    const std::string label = "type " + std::to_string(shape.type) + " block " +
                                              std::to_string(shape.block) + " mode " + std::to_string(mode) +
                                              " text " + std::to_string(text.size()) + " n " + std::to_string(n);

                    Read r = ReadMemory(bytes, true);
                    ASSERT_NE(r.payload, nullptr) << label;
                    ASSERT_EQ(r.length, int32_t(n)) << label;
                    EXPECT_EQ(std::vector<uint8_t>(r.payload.get(), r.payload.get() + n), payload) << label;
                    EXPECT_EQ(r.payload[n], 0) << label;
                    if (text.empty()) {
                        EXPECT_EQ(r.text, nullptr) << label;
                    } else {
                        ASSERT_NE(r.text, nullptr) << label;
                        EXPECT_EQ(std::string(r.text.get()), text) << label;
                    }

                    Read skipped = ReadMemory(bytes, false);
                    ASSERT_NE(skipped.payload, nullptr) << label;
                    EXPECT_EQ(skipped.text, nullptr) << label;
                    if (n > 0) {
                        EXPECT_EQ(std::memcmp(skipped.payload.get(), payload.data(), n), 0) << label;
                    }
                }
            }
        }
    }
}

// A header text whose length is not a multiple of 32 comes back as exactly
// its bytes and a terminator, never the rest of its last block.
TEST(Container, HeaderTextOfOddLengthIsExactAndTerminated)
{
    for (size_t length : {size_t(1), size_t(31), size_t(33), size_t(40), size_t(64), size_t(99999)}) {
        std::string text(length, 'a');
        for (size_t i = 0; i < length; ++i)
            text[i] = char('a' + i % 26);
        const std::vector<uint8_t> bytes = Make(Settings(CipherTea, 1, 0, 0, 3), {1, 2, 3}, text);
        EXPECT_EQ(bytes.size(), 64 + (length + 31) / 32 * 32 + 8);
        Read r = ReadMemory(bytes, true);
        ASSERT_NE(r.text, nullptr) << length;
        EXPECT_EQ(std::strlen(r.text.get()), length);
        EXPECT_EQ(std::string(r.text.get()), text);
    }
}

// Regression: an XOR256 block size that does not divide the 384-byte
// piece used to leave whole pieces undeciphered.
TEST(Container, BlockSizeThatDoesNotDivideThePieceIsReadWhole)
{
    const std::vector<uint8_t> payload = testbytes::Pattern(5000, 11);
    for (int32_t block : {5, 7, 13, 77, 99}) {
        Read r = ReadMemory(Make(Settings(CipherXor256Block, 1, block, 0, 12), payload, ""), true);
        ASSERT_NE(r.payload, nullptr) << block;
        EXPECT_EQ(std::memcmp(r.payload.get(), payload.data(), payload.size()), 0) << block;
    }
}

// Files: a photo container with a 40-byte text read without the text (the
// body starts at offset 128), a page template through the short form, a
// body longer than N, and a path that does not exist.
TEST(Container, FilesOnDisk)
{
    TempFolder folder;
    const std::vector<uint8_t> jpeg = testbytes::Pattern(1000, 21);
    const std::string description(40, 'd');
    for (const Shape& shape : kShapes) {
        const std::string path = folder.File("photo" + std::to_string(shape.type) + "_" +
                                             std::to_string(shape.block) + ".vlw");
        ContainerSettings s = Settings(shape.type, 1, shape.block, shape.keyLength, 22);
        ASSERT_TRUE(WriteContainerFile(path.c_str(), s, jpeg.data(), jpeg.size(), description.data(),
                                       description.size()));
        int32_t length = -1;
        char* text = reinterpret_cast<char*>(1);
        std::unique_ptr<uint8_t[]> payload(DecryptContainerFile(path.c_str(), &length, &text, false));
        ASSERT_NE(payload, nullptr) << path;
        EXPECT_EQ(text, nullptr);
        ASSERT_EQ(length, 1000);
        EXPECT_EQ(std::memcmp(payload.get(), jpeg.data(), jpeg.size()), 0) << path;

        payload.reset(DecryptContainerFile(path.c_str(), &length, &text, true));
        std::unique_ptr<char[]> textOwner(text);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), description);
    }

    const std::string page = "<html><body>#VLURLBASE#</body></html>";
    const std::string template_ = folder.File("SS.vlh");
    ASSERT_TRUE(WriteContainerFile(template_.c_str(), Settings(CipherRijndael, 1, 16, 32, 23),
                                   reinterpret_cast<const uint8_t*>(page.data()), page.size(), nullptr, 0));
    int32_t length = -1;
    std::unique_ptr<uint8_t[]> html(DecryptContainerFileSimple(template_.c_str(), &length));
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(length, int32_t(page.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(html.get())), page);

    // Extra bytes after the last body block do not change the payload.
    std::vector<uint8_t> longer = Make(Settings(CipherBlowfish, 2, 0, 0, 24), jpeg, "");
    longer.insert(longer.end(), 37, 0xEE);
    const std::string longerPath = folder.File("longer.vlw");
    ASSERT_TRUE(WriteBytes(longerPath, longer));
    html.reset(DecryptContainerFileSimple(longerPath.c_str(), &length));
    ASSERT_NE(html, nullptr);
    ASSERT_EQ(length, 1000);
    EXPECT_EQ(std::memcmp(html.get(), jpeg.data(), jpeg.size()), 0);

    // A missing file: null, outputs untouched.
    length = 12345;
    char* text = reinterpret_cast<char*>(&length);
    EXPECT_EQ(DecryptContainerFile(folder.File("missing.vlw").c_str(), &length, &text, true), nullptr);
    EXPECT_EQ(length, 12345);
    EXPECT_EQ(text, reinterpret_cast<char*>(&length));

    // A folder in place of a file reads as nothing.
    text = nullptr;
    EXPECT_EQ(DecryptContainerFile(folder.File("").c_str(), &length, &text, true), nullptr);
    EXPECT_EQ(text, nullptr);
}

// Damaged and foreign containers give null, a zero length and no text,
// and never read or write out of bounds (the sanitizers watch).
TEST(Container, DamagedContainersGiveNull)
{
    using namespace vl_container;
    const std::vector<uint8_t> payload = testbytes::Pattern(100, 31);
    const std::vector<uint8_t> good = Make(Settings(CipherRijndael, 1, 16, 32, 32), payload, "");
    ASSERT_EQ(good.size(), 64u + 112u);
    ASSERT_NE(ReadMemory(good, true).payload, nullptr);

    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases = {
        {"empty file", {}},
        {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 63)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 64)},
        {"body one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"body one block short", std::vector<uint8_t>(good.begin(), good.end() - 16)},
        {"negative payload length", Tamper(good, FieldPayloadLengthOffset, "-00000000001")},
        {"payload length past the body", Tamper(good, FieldPayloadLengthOffset, "000000000113")},
        {"payload length over 2 GiB", Tamper(good, FieldPayloadLengthOffset, "999999999999")},
        {"payload length of INT32_MAX", Tamper(good, FieldPayloadLengthOffset, "002147483647")},
        {"cipher type 0", Tamper(good, FieldCipherTypeOffset, "0")},
        {"cipher type 6", Tamper(good, FieldCipherTypeOffset, "6")},
        {"cipher type not a digit", Tamper(good, FieldCipherTypeOffset, "x")},
        {"Rijndael block size 20", Tamper(good, FieldBlockSizeOffset, "20")},
        {"Rijndael key length 99", Tamper(good, FieldKeyLengthOffset, "99")},
        {"mode 3", Tamper(good, FieldModeOffset, "3")},
        {"padding 9", Tamper(good, FieldPaddingOffset, "9")},
        {"header text past the end", Tamper(good, FieldTextLengthOffset, "99999")},
        {"header text eats the body", Tamper(good, FieldTextLengthOffset, "00097")},
        {"XOR256 block size 0", Tamper(Make(Settings(CipherXor256Block, 1, 16, 0, 33), payload, ""),
                                       FieldBlockSizeOffset, "00")},
        {"XOR256 block size -5", Tamper(Make(Settings(CipherXor256Block, 1, 16, 0, 33), payload, ""),
                                        FieldBlockSizeOffset, "-5")},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        for (bool wantText : {true, false}) {
            Read r = ReadMemory(c.bytes, wantText);
            EXPECT_EQ(r.payload, nullptr) << c.what;
            EXPECT_EQ(r.length, 0) << c.what;
            EXPECT_EQ(r.text, nullptr) << c.what;
        }
        const std::string path = folder.File("damaged.vlw");
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        int32_t length = -1;
        char* text = reinterpret_cast<char*>(1);
        EXPECT_EQ(DecryptContainerFile(path.c_str(), &length, &text, true), nullptr) << c.what;
        EXPECT_EQ(text, nullptr) << c.what;
        EXPECT_EQ(length, 0) << c.what;
    }
}

// Header fields are read the way atoi reads them: leading blanks and one
// sign allowed, stopping at the first non-digit, no digits giving 0.
TEST(Container, HeaderFieldsReadLikeAtoi)
{
    struct Case { const char* field; int64_t value; };
    const Case cases[] = {
        {"00040", 40}, {"   40", 40}, {"40abc", 40}, {"+0040", 40}, {"-0040", -40}, {"abcde", 0},
        {"     ", 0}, {"--400", 0}, {"4 0 0", 4}, {"999999999999", 999999999999}, {"\t\n 12", 12},
    };
    for (const Case& c : cases) {
        const size_t width = std::strlen(c.field);
        EXPECT_EQ(vl_container::ParseDecimalField(reinterpret_cast<const uint8_t*>(c.field), width), c.value)
            << c.field;
    }
    // Only the field's own characters count: the digits after it do not.
    const uint8_t packed[] = {'1', '2', '3', '4'};
    EXPECT_EQ(vl_container::ParseDecimalField(packed, 2), 12);
}

// Stored files depend on the fixed header key, the body key carried in the
// header and the zero initial chains. These bytes were made once by the
// container writer; a change to the format would make existing files
// unreadable and fails here.
TEST(Container, StoredFormatStaysReadable)
{
    const std::vector<uint8_t> golden = Hex(
        "fd2d2c82d7a476a3a0b87036c7b536dc3ff1ead3667251cbbde915a5a195add9"
        "40e949eaaf5305c749a13cf0d6b9087ed03e4221af639906ae9bf3380b6e37b7"
        "9c0fc03a93a6ff46047d15bce6c0e4aaa74885f8f82dc3d974e8a1c3b5c87a5b"
        "038fa2fe7e86ca8a5a214d4529a1599e");
    const std::string text = "<PictureDescription/>";
    const std::string body = "JFIF payload";

    Read r = ReadMemory(golden, true);
    ASSERT_NE(r.payload, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.payload.get()), size_t(r.length)), body);
    ASSERT_NE(r.text, nullptr);
    EXPECT_EQ(std::string(r.text.get()), text);

    // The header is Rijndael-256/256 CBC under the published header key.
    const std::vector<uint8_t> headerKey = Hex("5ea1c07d93f2486b0d7e21a9c4b6f3580e9d72a1b4c63f05d8e19a7b2c40f6e3");
    std::unique_ptr<CCipher> headerCipher(CreateCipher(CipherRijndael, headerKey.data(), 32, 32, 32, 1, 2));
    uint8_t plain[64];
    ASSERT_TRUE(headerCipher->Decrypt(golden.data(), plain, 64));
    const std::string fields(reinterpret_cast<char*>(plain), 64);
    EXPECT_EQ(fields.substr(0, 6), "VL1216");  // CBC, padding 2, 16-byte blocks
    EXPECT_EQ(fields.substr(38, 3), "321");
    EXPECT_EQ(fields.substr(41, 5), "00021");
    EXPECT_EQ(fields.substr(51, 12), "000000000012");

    // And the writer still makes exactly these bytes.
    ContainerSettings s = Settings(CipherRijndael, 1, 16, 32, 41);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncryptContainer(s, reinterpret_cast<const uint8_t*>(body.data()), body.size(), text.data(),
                                 text.size(), bytes));
    EXPECT_EQ(ToHex(bytes), ToHex(golden));
}
