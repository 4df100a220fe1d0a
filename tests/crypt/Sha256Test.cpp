#include "tests/support/TestBytes.h"
#include "crypt/Sha256.h"

#include <gtest/gtest.h>

#include <string>

using testbytes::ToHex;

namespace {

std::string DigestHex(const std::string& message)
{
    uint8_t out[32];
    CSha256::Digest(message.data(), int32_t(message.size()), out);
    return ToHex(out, sizeof(out));
}

} // namespace

// FIPS 180-2 appendix B examples, plus the empty message.
TEST(Sha256, PublishedVectors)
{
    struct Case { std::string message; const char* digest; };
    const Case cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        // Lengths around the padding boundary: 55 bytes fit one block with
        // the length, 56 need a second one.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DigestHex(c.message), c.digest) << "message length " << c.message.size();
}

// Regression: an empty message used to produce no digest at all.
TEST(Sha256, EmptyMessageAfterIgnoredUpdatesStillHasDigest)
{
    CSha256 sha;
    sha.Update("x", 0);
    sha.Update("x", -5);
    uint8_t out[32] = {};
    EXPECT_EQ(sha.Final(out), 1);
    EXPECT_EQ(ToHex(out, 32), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Pieces that straddle, fill and overrun the 64-byte block buffer, and
// messages whose padding needs a second block (lengths 55, 56, 63, 64).
TEST(Sha256, PiecewiseEqualsWhole)
{
    const std::string message = testbytes::ToHex(testbytes::Pattern(600, 7).data(), 300);
    for (size_t total : {size_t(55), size_t(56), size_t(63), size_t(64), size_t(65), size_t(119), size_t(600)}) {
        const std::string m = message.substr(0, total);
        const std::string whole = DigestHex(m);
        for (int piece : {1, 63, 64, 65}) {
            CSha256 sha;
            for (size_t at = 0; at < m.size(); at += size_t(piece)) {
                size_t n = std::min(size_t(piece), m.size() - at);
                sha.Update(m.data() + at, int32_t(n));
            }
            uint8_t out[32];
            sha.Final(out);
            EXPECT_EQ(ToHex(out, 32), whole) << "total " << total << " piece " << piece;
        }
    }
}
