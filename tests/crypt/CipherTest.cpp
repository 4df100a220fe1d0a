/*
 * Checks the ciphers mainly through the CCipher interface: what the factory returns, which
 * parameters and lengths are refused, how the chain runs, how keys are expanded and what the
 * signature covers. Most tests get their object from Make, while the one on chained modes calls
 * MakeKey on the concrete classes because it needs an initial chain of its own. A cipher object
 * carries its chain from call to call, so tests that compare two runs on one object call
 * ResetChain between them.
 */
#include "tests/support/TestBytes.h"
#include "crypt/Blowfish.h"
#include "crypt/CipherFactory.h"
#include "crypt/Rijndael.h"
#include "crypt/Sha256.h"
#include "crypt/Tea.h"
#include "crypt/Xor256Block.h"
#include "crypt/Xor256Stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testbytes::Hex;
using testbytes::ToHex;

namespace {

// Gives the test ownership of what the factory returns, which may be null. The size of the key
// data and `keyLength` are passed separately, since the data may be shorter than the key. Tests
// pass 0 as length or block size where the cipher sets its own.
std::unique_ptr<CCipher> Make(int32_t type, const std::vector<uint8_t>& key, int32_t keyLength, int32_t block,
                              int32_t mode, int32_t padding = 0)
{
    return std::unique_ptr<CCipher>(
        CreateCipher(type, key.data(), int32_t(key.size()), keyLength, block, mode, padding));
}

} // namespace

TEST(CreateCipher, EachTypeMakesItsOwnClass)
{
    const std::vector<uint8_t> key = testbytes::Pattern(32, 1);
    // A type that names no cipher gives null, unlike refused parameters, which give an object that
    // is not initialised.
    EXPECT_EQ(Make(0, key, 32, 16, 0), nullptr);
    EXPECT_EQ(Make(6, key, 32, 16, 0), nullptr);
    EXPECT_EQ(Make(-1, key, 32, 16, 0), nullptr);

    // Tea and Blowfish get 0 for both sizes and report their own below: key 16 and block 8, key 56
    // and block 8. The block XOR cipher takes its block of 24 from the call.
    auto rijndael = Make(CipherRijndael, key, 32, 32, 1);
    auto tea = Make(CipherTea, key, 0, 0, 1);
    auto blowfish = Make(CipherBlowfish, key, 0, 0, 1);
    auto block = Make(CipherXor256Block, key, 0, 24, 1);
    auto stream = Make(CipherXor256Stream, key, 0, 0, 0);
    EXPECT_NE(dynamic_cast<CRijndael*>(rijndael.get()), nullptr);
    EXPECT_NE(dynamic_cast<CTea*>(tea.get()), nullptr);
    EXPECT_NE(dynamic_cast<CBlowfish*>(blowfish.get()), nullptr);
    EXPECT_NE(dynamic_cast<CXor256Block*>(block.get()), nullptr);
    EXPECT_NE(dynamic_cast<CXor256Stream*>(stream.get()), nullptr);
    // Shows that the casts above can tell the classes apart.
    EXPECT_EQ(dynamic_cast<CRijndael*>(tea.get()), nullptr);

    // The three arrays run in parallel, so a cipher added to one needs an entry in each and a
    // higher loop limit. The stream cipher reports -1 as its block size.
    const CCipher* all[] = {rijndael.get(), tea.get(), blowfish.get(), block.get(), stream.get()};
    const int32_t blockSizes[] = {32, 8, 8, 24, -1};
    const int32_t keyLengths[] = {32, 16, 56, 256, 256};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(all[i]->IsInitialised()) << i;
        EXPECT_EQ(all[i]->GetBlockSize(), blockSizes[i]) << i;
        EXPECT_EQ(all[i]->GetKeyLength(), keyLengths[i]) << i;
    }
}

// A refused key is returned all the same, uninitialised, and its bulk
// operations leave the output untouched.
TEST(CreateCipher, RefusedParametersGiveAnInertObject)
{
    const std::vector<uint8_t> key = testbytes::Pattern(32, 2);
    // Block 32, mode 1 and padding 2 are accepted with a 16-byte key in the signature test, so it
    // is the key length of 20 that is refused.
    auto cipher = Make(CipherRijndael, key, 20, 32, 1, 2);
    ASSERT_NE(cipher, nullptr);
    EXPECT_FALSE(cipher->IsInitialised());
    // The output is filled with a value different from the input, so even a plain copy would be
    // noticed.
    std::vector<uint8_t> in(64, 1), out(64, 0xAB);
    EXPECT_FALSE(cipher->Decrypt(in.data(), out.data(), 64));
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0xAB));

    // This cipher has no block size of its own to fall back on, so 0 is refused.
    auto block = Make(CipherXor256Block, key, 0, 0, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->IsInitialised());
    auto badMode = Make(CipherTea, key, 0, 0, 7);
    EXPECT_FALSE(badMode->IsInitialised());
}

// A length that is not a whole number of blocks (or is not positive) is
// refused as a whole; nothing is written.
TEST(CCipher, PartialBlocksAreRefused)
{
    const std::vector<uint8_t> key = testbytes::Pattern(32, 3);
    struct Case { int32_t type, keyLength, block, n; };
    // 40 is one block of 32 and 8 bytes over, 12 is one of 8 and 4 over, and 7 falls short of one.
    // -16 is a whole multiple of 16, so only a check of the sign can refuse it. The stream cipher
    // has no partial blocks, which leaves 0 to try.
    const Case cases[] = {
        {CipherRijndael, 32, 32, 40}, {CipherRijndael, 16, 16, 8}, {CipherTea, 0, 0, 12},
        {CipherBlowfish, 0, 0, 7}, {CipherXor256Block, 0, 24, 30}, {CipherRijndael, 16, 16, 0},
        {CipherXor256Stream, 0, 0, 0}, {CipherRijndael, 16, 16, -16},
    };
    for (const Case& c : cases) {
        auto cipher = Make(c.type, key, c.keyLength, c.block, 1);
        // Needed for the test to mean anything: an uninitialised cipher also returns false and
        // writes nothing.
        ASSERT_TRUE(cipher->IsInitialised());
        std::vector<uint8_t> in(64, 1), out(64, 0xCD);
        EXPECT_FALSE(cipher->Decrypt(in.data(), out.data(), c.n)) << c.type << "/" << c.n;
        EXPECT_FALSE(cipher->Encrypt(in.data(), out.data(), c.n)) << c.type << "/" << c.n;
        EXPECT_EQ(out, std::vector<uint8_t>(64, 0xCD)) << c.type << "/" << c.n;
    }
}

// For every cipher and mode: one call equals consecutive calls (the chain
// runs on), ResetChain starts over, and decryption inverts encryption.
TEST(CCipher, ChainRunsAcrossCallsUntilReset)
{
    const std::vector<uint8_t> key = testbytes::Pattern(32, 4);
    struct Case { int32_t type, keyLength, block; };
    const Case cases[] = {
        {CipherRijndael, 16, 16}, {CipherRijndael, 24, 24}, {CipherRijndael, 32, 32}, {CipherTea, 0, 0},
        {CipherBlowfish, 0, 0}, {CipherXor256Block, 0, 16}, {CipherXor256Block, 0, 7}, {CipherXor256Stream, 0, 0},
    };
    for (const Case& c : cases) {
        for (int32_t mode = 0; mode < 3; ++mode) {
            auto cipher = Make(c.type, key, c.keyLength, c.block, mode);
            ASSERT_TRUE(cipher->IsInitialised());
            // The stream cipher's -1 becomes a unit of one byte. Eight units make both halves
            // whole blocks: with 24-byte blocks, n is 192 and each half 96.
            const int32_t unit = cipher->GetBlockSize() > 0 ? cipher->GetBlockSize() : 1;
            const int32_t n = unit * 8;
            const std::vector<uint8_t> plain = testbytes::Pattern(size_t(n), uint32_t(c.type * 10 + mode));
            const size_t len = size_t(n);
            std::vector<uint8_t> once(len), twice(len), again(len), back(len);

            ASSERT_TRUE(cipher->Encrypt(plain.data(), once.data(), n));
            // Without this, the chained modes would go on from the end of the first encryption and
            // `twice` would differ from `once`.
            cipher->ResetChain();
            ASSERT_TRUE(cipher->Encrypt(plain.data(), twice.data(), n / 2));
            ASSERT_TRUE(cipher->Encrypt(plain.data() + n / 2, twice.data() + n / 2, n / 2));
            EXPECT_EQ(once, twice) << c.type << " mode " << mode;
            cipher->ResetChain();
            ASSERT_TRUE(cipher->Encrypt(plain.data(), again.data(), n));
            EXPECT_EQ(once, again) << c.type << " mode " << mode;

            // Decryption has to start from the same initial chain as encryption did. It is done in
            // halves as well, to show that its chain also runs on between calls.
            cipher->ResetChain();
            ASSERT_TRUE(cipher->Decrypt(once.data(), back.data(), n / 2));
            ASSERT_TRUE(cipher->Decrypt(once.data() + n / 2, back.data() + n / 2, n / 2));
            EXPECT_EQ(back, plain) << c.type << " mode " << mode;
        }
    }
}

// CBC and CFB with a non-zero initial chain, checked against the mode
// definitions built from single ECB blocks of the same key. Together with
// the published ECB vectors this pins the chained modes of the ciphers
// that have no published chained vectors for this key handling.
TEST(CCipher, ChainedModesFollowTheirDefinitions)
{
    const std::vector<uint8_t> key = testbytes::Pattern(16, 5);
    // 16 bytes serve the largest block used here; the ciphers with 8-byte blocks use the first 8.
    const std::vector<uint8_t> iv = Hex("fedcba9876543210f0e1d2c3b4a59687");
    for (int which = 0; which < 3; ++which) {
        for (int32_t mode = 1; mode <= 2; ++mode) {
            // `chained` has the mode under test and the initial chain; `ecb` has the same key in
            // mode 0 without a chain, and serves as the bare block function.
            std::unique_ptr<CCipher> chained, ecb;
            size_t b = 8;
            if (which == 0) {
                auto* t = new CTea;
                t->MakeKey(key.data(), 16, iv.data(), mode, 0);
                chained.reset(t);
                auto* e = new CTea;
                e->MakeKey(key.data(), 16, nullptr, 0, 0);
                ecb.reset(e);
            } else if (which == 1) {
                auto* t = new CBlowfish;
                t->MakeKey(key.data(), 16, iv.data(), mode, 0);
                chained.reset(t);
                auto* e = new CBlowfish;
                e->MakeKey(key.data(), 16, nullptr, 0, 0);
                ecb.reset(e);
            } else {
                b = 16;
                auto* t = new CXor256Block;
                // The numbers after the chain must be the same for both objects, or `ecb` would
                // not be the block function that `chained` uses.
                t->MakeKey(key.data(), 16, iv.data(), 16, 4, 4, mode, 0);
                chained.reset(t);
                auto* e = new CXor256Block;
                e->MakeKey(key.data(), 16, nullptr, 16, 4, 4, 0, 0);
                ecb.reset(e);
            }
            const std::vector<uint8_t> plain = testbytes::Pattern(b * 4, uint32_t(which * 3 + mode));
            std::vector<uint8_t> actual(plain.size());
            ASSERT_TRUE(chained->Encrypt(plain.data(), actual.data(), int32_t(plain.size())));

            // `q` is the current chain value and begins as the initial chain.
            std::vector<uint8_t> q(iv.begin(), iv.begin() + long(b)), expected;
            for (size_t at = 0; at < plain.size(); at += b) {
                std::vector<uint8_t> work(b), x(b);
                // Mode 1 is CBC: the plain block is XORed with the chain and then encrypted. Mode
                // 2, in the other branch, is CFB: the chain is encrypted and the result XORed with
                // the plain block.
                if (mode == 1) {
                    for (size_t i = 0; i < b; ++i)
                        work[i] = uint8_t(plain[at + i] ^ q[i]);
                    ecb->Encrypt(work.data(), x.data(), int32_t(b));
                } else {
                    ecb->Encrypt(q.data(), work.data(), int32_t(b));
                    for (size_t i = 0; i < b; ++i)
                        x[i] = uint8_t(plain[at + i] ^ work[i]);
                }
                expected.insert(expected.end(), x.begin(), x.end());
                // In both modes the block just produced is the chain for the next one.
                q = x;
            }
            EXPECT_EQ(ToHex(actual), ToHex(expected)) << "cipher " << which << " mode " << mode;
        }
    }
}

// Key data shorter than the key repeats cyclically: 5 bytes for a 16-byte
// Rijndael key are bytes 0-4, 0-4, 0-4, 0.
TEST(CCipher, ShortKeyDataRepeatsCyclically)
{
    const std::vector<uint8_t> shortKey = Hex("a1b2c3d4e5");
    const std::vector<uint8_t> longKey = Hex("a1b2c3d4e5a1b2c3d4e5a1b2c3d4e5a1");
    // Both ask for a 16-byte key and differ only in the data given, 5 bytes against 16, so a
    // difference in output could only come from the expansion.
    auto a = Make(CipherRijndael, shortKey, 16, 16, 0);
    auto b = Make(CipherRijndael, longKey, 16, 16, 0);
    const std::vector<uint8_t> plain = testbytes::Pattern(32, 6);
    std::vector<uint8_t> x(32), y(32);
    ASSERT_TRUE(a->Encrypt(plain.data(), x.data(), 32));
    ASSERT_TRUE(b->Encrypt(plain.data(), y.data(), 32));
    EXPECT_EQ(x, y);
    // The signature covers the expanded key, so it must agree as well.
    uint8_t sa[32], sb[32];
    ASSERT_TRUE(a->Signature(sa));
    ASSERT_TRUE(b->Signature(sb));
    EXPECT_EQ(ToHex(sa, 32), ToHex(sb, 32));
}

// The signature is the SHA-256 of name + expanded key + decimal parameters,
// up to the first zero byte.
TEST(CCipher, SignatureDigestsNameKeyAndParameters)
{
    struct Case { int32_t type; std::string key; int32_t keyLength, block, mode, padding; std::string hashed; };
    // The digits at the end are the parameters run together: 321612 is block 32, key length 16,
    // mode 1 and padding 2. The last key is built with an explicit length, since a string made
    // from the literal alone would stop at its zero byte. Neither the rest of that key nor its
    // parameters are hashed.
    const Case cases[] = {
        {CipherRijndael, "ABCDEFGHIJKLMNOP", 16, 32, 1, 2, "RIJNDAELABCDEFGHIJKLMNOP321612"},
        {CipherTea, "0123456789abcdef", 0, 0, 2, 0, "TEA0123456789abcdef20"},
        {CipherBlowfish, "abcdefgh", 0, 0, 1, 1, "BLOWFISH" + std::string(7 * 8, ' ') + "11"},
        {CipherXor256Block, "k", 0, 16, 0, 1, "XOR256BLOCK" + std::string(256, 'k') + "164401"},
        {CipherXor256Stream, "xy", 0, 0, 0, 0, "XOR256STREAM" + std::string(256, ' ') + "4"},
        // A zero key byte ends the hashed text.
        {CipherRijndael, std::string("AB\0CDEFGHIJKLMNO", 16), 16, 16, 0, 0, "RIJNDAELAB"},
    };
    // Taken by value because the expected text of two cases is completed below.
    for (Case c : cases) {
        // Overwrites the 56 blanks after the 8 letters of the name with the key, repeated seven
        // times.
        if (c.type == CipherBlowfish)
            for (int i = 0; i < 56; ++i)
                c.hashed[8 + size_t(i)] = c.key[size_t(i) % 8];
        // The name has 12 letters here; the 256 blanks after it become "xyxy" and so on.
        if (c.type == CipherXor256Stream)
            for (int i = 0; i < 256; ++i)
                c.hashed[12 + size_t(i)] = c.key[size_t(i) % 2];
        const std::vector<uint8_t> key(c.key.begin(), c.key.end());
        auto cipher = Make(c.type, key, c.keyLength, c.block, c.mode, c.padding);
        ASSERT_TRUE(cipher->IsInitialised());
        uint8_t actual[32], expected[32];
        ASSERT_TRUE(cipher->Signature(actual));
        CSha256::Digest(c.hashed.data(), int32_t(c.hashed.size()), expected);
        // The start of the hashed text tells which cipher failed.
        EXPECT_EQ(ToHex(actual, 32), ToHex(expected, 32)) << c.hashed.substr(0, 12);
    }
}
