/*
 * Checks CTea and CBlowfish against published ECB vectors and checks how they treat short keys and
 * bad parameters. The vector tests key a new object for each row and hand it to a shared helper,
 * which runs one 8-byte block in both directions. The key tests rest on one idea: short key data
 * is repeated cyclically, so known answers or a key written out in full can stand for it. The last
 * test makes sure that a refused MakeKey leaves an object that won't decrypt.
 */
#include "tests/support/TestBytes.h"
#include "crypt/Blowfish.h"
#include "crypt/Tea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testbytes::Hex;
using testbytes::ToHex;

namespace {

// A template because CTea and CBlowfish offer the same Encrypt and Decrypt calls and nothing here
// needs a common base. The object must already be keyed in mode 0: with a chain, the Decrypt below
// would not start from the same state as the Encrypt. It returns void so that ASSERT can be used.
// A failed ASSERT leaves this helper only, and the calling test goes on with its next row.
template <class C>
void ExpectEcbVector(C& cipher, const std::string& plainHex, const std::string& cipherHex, const std::string& label)
{
    const std::vector<uint8_t> plain = Hex(plainHex), expected = Hex(cipherHex);
    uint8_t out[8];
    ASSERT_TRUE(cipher.Encrypt(plain.data(), out, 8)) << label;
    EXPECT_EQ(ToHex(out, 8), ToHex(expected)) << label;
    // Starts from the published cipher text instead of the block just produced, so each direction
    // is checked by itself. The same out buffer is reused.
    ASSERT_TRUE(cipher.Decrypt(expected.data(), out, 8)) << label;
    EXPECT_EQ(ToHex(out, 8), ToHex(plain)) << label;
}

} // namespace

// The published XTEA vectors (32 cycles, big-endian words).
TEST(Tea, PublishedXteaVectors)
{
    struct Case { const char* key; const char* plain; const char* cipher; };
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "4142434445464748", "497df3d072612cb5"},
        {"000102030405060708090a0b0c0d0e0f", "4141414141414141", "e78f2d13744341d8"},
        {"000102030405060708090a0b0c0d0e0f", "5a5b6e278948d77f", "4141414141414141"},
        {"00000000000000000000000000000000", "4142434445464748", "a0390589f8b8efa5"},
        {"00000000000000000000000000000000", "4141414141414141", "ed23375a821a8c2d"},
        {"00000000000000000000000000000000", "70e1225d6e4e7655", "4141414141414141"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> key = Hex(c.key);
        CTea tea;
        // The arguments after the key are the initial chain, the mode and the padding. A null
        // chain will do here, since ECB uses none.
        ASSERT_TRUE(tea.MakeKey(key.data(), 16, nullptr, 0, 0));
        ExpectEcbVector(tea, c.plain, c.cipher, c.key);
    }
}

// A key of 5 bytes is repeated cyclically to the 16 bytes XTEA uses.
TEST(Tea, ShortKeyDataRepeatsCyclically)
{
    const std::vector<uint8_t> shortKey = Hex("0102030405");
    // The five bytes three times over make 15, and the first byte once more makes 16.
    const std::vector<uint8_t> fullKey = Hex("01020304050102030405010203040501");
    CTea a, b;
    ASSERT_TRUE(a.MakeKey(shortKey.data(), 5, nullptr, 0, 0));
    ASSERT_TRUE(b.MakeKey(fullKey.data(), 16, nullptr, 0, 0));
    // Eight blocks of 8 bytes. In ECB each is enciphered alone, so the comparison covers eight
    // different inputs under the same key.
    const std::vector<uint8_t> plain = testbytes::Pattern(64, 3);
    std::vector<uint8_t> x(64), y(64);
    ASSERT_TRUE(a.Encrypt(plain.data(), x.data(), 64));
    ASSERT_TRUE(b.Encrypt(plain.data(), y.data(), 64));
    EXPECT_EQ(x, y);
    // And a different key really gives a different cipher text.
    CTea c;
    // Only the first four bytes this time, so the repeated key runs 01 02 03 04 01 where the other
    // has 01 02 03 04 05. This overwrites y, which is no longer needed.
    ASSERT_TRUE(c.MakeKey(shortKey.data(), 4, nullptr, 0, 0));
    ASSERT_TRUE(c.Encrypt(plain.data(), y.data(), 64));
    // Guards the equality above: if MakeKey ignored its key data, x and y would have matched there
    // for the wrong reason.
    EXPECT_NE(x, y);
}

// The standard Blowfish ECB vectors with 8-byte keys. Repeating 8 key
// bytes to the 56-byte key and then cyclically over the P-array is the
// same as cycling the 8 bytes, so the published answers apply as they are.
TEST(Blowfish, PublishedEcbVectors)
{
    struct Case { const char* key; const char* plain; const char* cipher; };
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
        {"1111111111111111", "1111111111111111", "2466dd878b963c9d"},
        {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
        {"1111111111111111", "0123456789abcdef", "7d0cc630afda1ec7"},
        {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
        {"7ca110454a1a6e57", "01a1d6d039776742", "59c68245eb05282b"},
        {"0131d9619dc1376e", "5cd54ca83def57da", "b1b8cc0b250f09a0"},
        {"07a1133e4a0b2686", "0248d43806f67172", "1730e5778bea1da4"},
        {"3849674c2602319e", "51454b582ddf440a", "a25e7856cf2651eb"},
        {"04b915ba43feb5b6", "42fd443059577fa2", "353882b109ce8f1a"},
        {"0113b970fd34f2ce", "059b5e0851cf143a", "48f4d0884c379918"},
        {"0170f175468fb5e6", "0756d8e0774761d2", "432193b78951fc98"},
        {"43297fad38e373fe", "762514b829bf486a", "13f04154d69d1ae5"},
        {"07a7137045da2a16", "3bdd119049372802", "2eedda93ffd39c79"},
        {"04689104c2fd3b2f", "26955f6835af609a", "d887e0393c2da6e3"},
        {"37d06bb516cb7546", "164d5e404f275232", "5f99d04f5b163969"},
        {"1f08260d1ac2465e", "6b056e18759f5cca", "4a057a3b24d3977b"},
        {"584023641aba6176", "004bd6ef09176062", "452031c1e4fada8e"},
        {"025816164629b007", "480d39006ee762f2", "7555ae39f59b87bd"},
        {"49793ebc79b3258f", "437540c8698f3cfa", "53c55f9cb49fc019"},
        {"4fb05e1515ab73a7", "072d43a077075292", "7a8e7bfa937e89a3"},
        {"49e95d6d4ca229bf", "02fe55778117f12a", "cf9c5d7a4986adb5"},
        {"018310dc409b26d6", "1d9d5c5018f728c2", "d1abb290658bc778"},
        {"1c587f1c13924fef", "305532286d6f295a", "55cb3774d13ef201"},
        {"0101010101010101", "0123456789abcdef", "fa34ec4847b268b2"},
        {"1f1f1f1f0e0e0e0e", "0123456789abcdef", "a790795108ea3cae"},
        {"e0fee0fef1fef1fe", "0123456789abcdef", "c39e072d9fac631d"},
        {"0000000000000000", "ffffffffffffffff", "014933e0cdaff6e4"},
        {"ffffffffffffffff", "0000000000000000", "f21e9a77b71c49bc"},
        {"0123456789abcdef", "0000000000000000", "245946885754369a"},
        {"fedcba9876543210", "ffffffffffffffff", "6b5c5a9c5d9e0a5a"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> key = Hex(c.key);
        CBlowfish bf;
        // Length 8 is the number of key bytes supplied; the object stretches them itself.
        ASSERT_TRUE(bf.MakeKey(key.data(), 8, nullptr, 0, 0));
        ExpectEcbVector(bf, c.plain, c.cipher, c.key);
    }
}

// The published variable-key-length set (key prefixes of
// f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677, plain text
// fedcba9876543210), for the prefix lengths that divide 56: for those the
// cyclic 56-byte key equals the published cycling of the short key.
TEST(Blowfish, VariableKeyLengthVectorsThatDivide56)
{
    const std::vector<uint8_t> keyData = Hex("f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677");
    struct Case { int32_t length; const char* cipher; };
    // The divisors of 56 that fit in the 24 bytes of keyData. Length 3 would not do: 56 is 18
    // times 3 plus 2, so the 56-byte key ends inside a repeat. The P-array takes 72 bytes, and
    // from byte 56 on it would start again at key byte 0 where the published cycling is at key
    // byte 2.
    const Case cases[] = {
        {1, "f9ad597c49db005e"}, {2, "e91d21c1d961a6d6"}, {4, "be1e639408640f05"},
        {7, "8bb77032f960629d"}, {8, "e87a244e2cc85e82"}, {14, "1f85031c19e11968"},
    };
    for (const Case& c : cases) {
        CBlowfish bf;
        // The same data each time, with only the length changing, so the length alone selects the
        // prefix.
        ASSERT_TRUE(bf.MakeKey(keyData.data(), c.length, nullptr, 0, 0));
        ExpectEcbVector(bf, "fedcba9876543210", c.cipher, "key length " + std::to_string(c.length));
    }
}

TEST(TeaBlowfish, RefusedParametersLeaveTheObjectInert)
{
    const std::vector<uint8_t> key = testbytes::Pattern(16, 9);
    struct Case { const uint8_t* key; int32_t keyData; int32_t mode; int32_t padding; };
    // In order: no key, no key bytes, a negative count, mode 3 and padding -1.
    const Case cases[] = {{nullptr, 16, 0, 0}, {key.data(), 0, 0, 0}, {key.data(), -3, 0, 0},
                          {key.data(), 16, 3, 0}, {key.data(), 16, 0, -1}};
    for (const Case& c : cases) {
        // New objects that have never held a key, so this shows that a failed first MakeKey
        // doesn't leave them half set up.
        CTea tea;
        CBlowfish bf;
        EXPECT_FALSE(tea.MakeKey(c.key, c.keyData, nullptr, c.mode, c.padding));
        EXPECT_FALSE(bf.MakeKey(c.key, c.keyData, nullptr, c.mode, c.padding));
        // Two whole 8-byte blocks, so the length gives no reason to refuse.
        std::vector<uint8_t> in(16, 1), out(16, 0x77);
        EXPECT_FALSE(tea.Decrypt(in.data(), out.data(), 16));
        EXPECT_FALSE(bf.Decrypt(in.data(), out.data(), 16));
        // Both ciphers were given the same output buffer, so a byte written by either one would
        // show here.
        EXPECT_EQ(out, std::vector<uint8_t>(16, 0x77));
    }
}
