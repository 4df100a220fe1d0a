#include "tests/support/TestBytes.h"
#include "crypt/CipherFactory.h"
#include "crypt/Rc4Generator.h"
#include "crypt/Xor256Block.h"
#include "crypt/Xor256Stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testbytes::Hex;
using testbytes::ToHex;

namespace {

std::string Keystream(CRc4Generator& gen, size_t skip, size_t n)
{
    for (size_t i = 0; i < skip; ++i)
        gen.Next();
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = gen.Next();
    return ToHex(out);
}

// Key data 01 02 .. 10: repeated to 256 bytes it has period 16, so the
// XOR256 ciphers' generator runs the ARC4 keystream of the 16-byte key,
// whose first bytes RFC 6229 publishes:
//   9a c7 cc 9a 60 9d 1e f7 b2 93 28 99 cd e4 1b 97 ...
const std::vector<uint8_t> kKey16 = Hex("0102030405060708090a0b0c0d0e0f10");

} // namespace

// RFC 6229 keystreams at offsets 0, 16, 240 and 256.
TEST(Rc4Generator, Rfc6229Keystreams)
{
    struct Case { const char* key; size_t offset; const char* stream; };
    const Case cases[] = {
        {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
        {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
        {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
        {"0102030405", 256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
        {"0102030405060708", 0, "97ab8a1bf0afb96132f2f67258da15a8"},
        {"0102030405060708", 16, "8263efdb45c4a18684ef87e6b19e5b09"},
        {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
        {"0102030405060708090a0b0c0d0e0f10", 16, "5248c4959014126a6e8a84f11d1a9e1c"},
        {"0102030405060708090a0b0c0d0e0f10", 240, "065902e4b620f6cc36c8589f66432f2b"},
        {"0102030405060708090a0b0c0d0e0f10", 256, "d39d566bc6bce3010768151549f3873f"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> key = Hex(c.key);
        CRc4Generator gen;
        gen.Key(key.data(), int32_t(key.size()));
        EXPECT_EQ(Keystream(gen, c.offset, 16), c.stream) << c.key << " @" << c.offset;
        // Reset returns to the keyed state.
        gen.Reset();
        EXPECT_EQ(Keystream(gen, c.offset, 16), c.stream) << c.key << " after Reset";
    }
}

TEST(Rc4Generator, UnkeyedGeneratorIsInert)
{
    CRc4Generator gen;
    gen.Reset();
    EXPECT_EQ(gen.Next(), 0);
    EXPECT_EQ(gen.Next(), 0);
    const uint8_t key[1] = {1};
    gen.Key(key, 0);
    EXPECT_FALSE(gen.IsKeyed());
    EXPECT_EQ(gen.Next(), 0);
}

// Known answers worked out by hand from the algorithm's description and
// the RFC 6229 keystream above (pairs are XOR key, ADD key):
//
// Block cipher, B = 2, R = 2, S = 1; pairs k0 (9a,c7) k1 (cc,9a)
// k2 (60,9d) k3 (1e,f7). Block 00 00:
//   pass 0, forward, output-chained: b0: (00^9a)+c7 = 61;
//     b1: ((00^61)^cc)+9a = ad+9a = 47                    -> 61 47
//   pass 1 (last), backward, input-chained: b1: acc 47, (47^60)+9d = c4;
//     b0: acc 47^61 = 26, (26^1e)+f7 = 2f                  -> 2f c4
// Block cipher, B = 3, R = 1, S = 2 (one pass, forward). Block 01 02 03:
//   b0: acc 01: (01^9a)+c7 = 62, (62^cc)+9a = 48
//   b1: acc 03: (03^60)+9d = 00, (00^1e)+f7 = 15
//   b2: acc 00: (00^b2)+93 = 45, (45^28)+99 = 06           -> 48 15 06
// Stream cipher, 1 round: chain = 9a (first keystream byte).
//   00: chain 9a, (9a^c7)+cc = 29;  00: chain 9a, (9a^9a)+60 = 60;
//   ff: chain 65, (65^9d)+1e = 16                          -> 29 60 16
// Stream cipher, 4 rounds (the factory's), plain 00: chain 9a,
//   (9a^c7)+cc = 29, (29^9a)+60 = 13, (13^9d)+1e = ac, (ac^f7)+b2 = 0d
TEST(Xor256, HandDerivedKnownAnswers)
{
    struct BlockCase { int32_t block, passes, steps; const char* plain; const char* cipher; };
    const BlockCase blockCases[] = {
        {2, 2, 1, "0000", "2fc4"},
        {3, 1, 2, "010203", "481506"},
    };
    for (const BlockCase& c : blockCases) {
        CXor256Block cipher;
        ASSERT_TRUE(cipher.MakeKey(kKey16.data(), 16, nullptr, c.block, c.passes, c.steps, 0, 0));
        const std::vector<uint8_t> plain = Hex(c.plain);
        std::vector<uint8_t> out(plain.size());
        ASSERT_TRUE(cipher.Encrypt(plain.data(), out.data(), int32_t(out.size())));
        EXPECT_EQ(ToHex(out), c.cipher);
        ASSERT_TRUE(cipher.Decrypt(Hex(c.cipher).data(), out.data(), int32_t(out.size())));
        EXPECT_EQ(ToHex(out), c.plain);
    }

    CXor256Stream stream;
    ASSERT_TRUE(stream.MakeKey(kKey16.data(), 16, 1));
    const std::vector<uint8_t> plain = Hex("0000ff");
    std::vector<uint8_t> out(3);
    ASSERT_TRUE(stream.Encrypt(plain.data(), out.data(), 3));
    EXPECT_EQ(ToHex(out), "296016");
    stream.ResetChain();
    std::vector<uint8_t> back(3);
    ASSERT_TRUE(stream.Decrypt(out.data(), back.data(), 3));
    EXPECT_EQ(back, plain);

    std::unique_ptr<CCipher> factory(CreateCipher(CipherXor256Stream, kKey16.data(), 16, 0, 0, 0, 0));
    ASSERT_TRUE(factory && factory->IsInitialised());
    uint8_t zero = 0, x = 0;
    ASSERT_TRUE(factory->Encrypt(&zero, &x, 1));
    EXPECT_EQ(x, 0x0d);
}

// D(E(block)) = block for every block size, several pass and step counts,
// all three modes; the pass directions matter for every size.
TEST(Xor256Block, DecryptInvertsEncryptForEveryBlockSize)
{
    const std::vector<uint8_t> key = testbytes::Pattern(37, 5);
    const std::vector<uint8_t> chain = testbytes::Pattern(256, 6);
    struct Shape { int32_t passes, steps; };
    const Shape shapes[] = {{1, 1}, {2, 1}, {3, 2}, {4, 4}};
    for (int32_t b = 1; b <= 256; ++b) {
        for (const Shape& s : shapes) {
            const int32_t mode = b % 3;
            CXor256Block cipher;
            ASSERT_TRUE(cipher.MakeKey(key.data(), 37, chain.data(), b, s.passes, s.steps, mode, 0));
            const std::vector<uint8_t> plain = testbytes::Pattern(size_t(b) * 3, uint32_t(b));
            std::vector<uint8_t> enc(plain.size()), dec(plain.size());
            ASSERT_TRUE(cipher.Encrypt(plain.data(), enc.data(), int32_t(enc.size())));
            cipher.ResetChain();
            ASSERT_TRUE(cipher.Decrypt(enc.data(), dec.data(), int32_t(dec.size())));
            ASSERT_EQ(dec, plain) << "block " << b << " passes " << s.passes << " steps " << s.steps;
            if (b >= 4) {
                EXPECT_NE(enc, plain);
            }
        }
    }
}

TEST(Xor256Block, RefusedParametersLeaveTheObjectInert)
{
    const std::vector<uint8_t> key = testbytes::Pattern(16, 2);
    struct Case { const uint8_t* key; int32_t keyData, block, passes, steps, mode, padding; };
    const Case cases[] = {
        {nullptr, 16, 16, 4, 4, 0, 0}, {key.data(), 0, 16, 4, 4, 0, 0}, {key.data(), 16, 0, 4, 4, 0, 0},
        {key.data(), 16, 257, 4, 4, 0, 0}, {key.data(), 16, 16, 0, 4, 0, 0}, {key.data(), 16, 16, 4, 0, 0, 0},
        {key.data(), 16, 16, 4, 4, 3, 0}, {key.data(), 16, 16, 4, 4, 0, 3},
        // Absurd counts would need gigabytes of key pairs.
        {key.data(), 16, 256, 1 << 20, 1 << 10, 0, 0},
    };
    for (const Case& c : cases) {
        CXor256Block cipher;
        EXPECT_FALSE(cipher.MakeKey(c.key, c.keyData, nullptr, c.block, c.passes, c.steps, c.mode, c.padding));
        std::vector<uint8_t> in(16, 3), out(16, 0x42);
        EXPECT_FALSE(cipher.Encrypt(in.data(), out.data(), 16));
        EXPECT_EQ(out, std::vector<uint8_t>(16, 0x42));
    }
    CXor256Stream stream;
    EXPECT_FALSE(stream.MakeKey(key.data(), 16, 0));
    EXPECT_FALSE(stream.MakeKey(nullptr, 16, 4));
    EXPECT_FALSE(stream.MakeKey(key.data(), 0, 4));
    uint8_t in = 1, out = 0x42;
    EXPECT_FALSE(stream.Decrypt(&in, &out, 1));
    EXPECT_EQ(out, 0x42);
}

// The stream cipher draws 2 x rounds generator bytes per byte, so pieces
// of any size give the same text, and ResetChain starts the message again.
TEST(Xor256Stream, PiecesAndResetChain)
{
    const std::vector<uint8_t> key = testbytes::Pattern(32, 8);
    const std::vector<uint8_t> plain = testbytes::Pattern(1000, 9);
    for (int32_t rounds : {1, 4, 7}) {
        CXor256Stream whole, pieces;
        ASSERT_TRUE(whole.MakeKey(key.data(), 32, rounds));
        ASSERT_TRUE(pieces.MakeKey(key.data(), 32, rounds));
        std::vector<uint8_t> a(plain.size()), b(plain.size());
        ASSERT_TRUE(whole.Encrypt(plain.data(), a.data(), int32_t(a.size())));
        size_t at = 0, piece = 1;
        while (at < plain.size()) {
            size_t n = std::min(piece, plain.size() - at);
            ASSERT_TRUE(pieces.Encrypt(plain.data() + at, b.data() + at, int32_t(n)));
            at += n;
            piece = piece * 2 + 1;
        }
        EXPECT_EQ(a, b) << "rounds " << rounds;

        // Twice in a row without a reset the second pass is garbage;
        // after ResetChain it is the message again.
        std::vector<uint8_t> back(plain.size());
        ASSERT_TRUE(whole.Decrypt(a.data(), back.data(), int32_t(back.size())));
        EXPECT_NE(back, plain);
        whole.ResetChain();
        ASSERT_TRUE(whole.Decrypt(a.data(), back.data(), int32_t(back.size())));
        EXPECT_EQ(back, plain) << "rounds " << rounds;
    }
}
