/*
 * Checks CRijndael from the outside: known answers for three block and three key lengths,
 * published answers for the three chaining modes, in-place work, and refusal of bad parameters.
 * The tests key an object with MakeKey, run data through Encrypt and Decrypt, and compare hex text
 * or bytes. The cipher object carries its chain from one call to the next, so a test in a chaining
 * mode must call ResetChain before it starts a message again or turns from encrypting to
 * decrypting. Mode 0 is ECB, 1 is CBC and 2 is CFB, as the expected texts in the modes test show.
 */
#include "tests/support/TestBytes.h"
#include "crypt/Rijndael.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testbytes::Hex;
using testbytes::ToHex;

namespace {

// Runs a whole buffer through one call and returns the result. The object is taken by reference
// because the call moves its chain on, and the caller decides when to reset it.
std::vector<uint8_t> Transform(CRijndael& cipher, bool encrypt, const std::vector<uint8_t>& in)
{
    // The filler 0xEE makes bytes the cipher fails to write show up as a mismatch in the caller's
    // comparison.
    std::vector<uint8_t> out(in.size(), 0xEE);
    bool ok = encrypt ? cipher.Encrypt(in.data(), out.data(), int32_t(in.size()))
                      : cipher.Decrypt(in.data(), out.data(), int32_t(in.size()));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one.
    EXPECT_TRUE(ok);
    return out;
}

} // namespace

// FIPS-197 appendix C (16-byte blocks, all three key lengths) and the
// classic tables for every block and key length (pi digits enciphered under
// e digits). The 24- and 32-byte block answers are reproduced by the
// textbook model in models/rijndael_model.py, which also reproduces the
// FIPS-197 answers.
TEST(Rijndael, ReferenceVectorsEveryBlockAndKeyLength)
{
    struct Case { const char* key; const char* plain; const char* cipher; int rounds; };
    const std::string pi = "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8";
    const std::string e = "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe";
    // Lengths are in hex digits, two to a byte: 32 digits give 16 bytes and 48 give 24. These
    // strings must outlive the table below, which keeps bare c_str() pointers into them.
    const std::string pi16 = pi.substr(0, 32), pi24 = pi.substr(0, 48);
    const std::string e16 = e.substr(0, 32), e24 = e.substr(0, 48);
    // The round count follows the longer of key and block, in 4-byte words, plus 6. A 16-byte key
    // with a 24-byte block gives max(4, 6) + 6 = 12, and with a 32-byte block max(4, 8) + 6 = 14.
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089", 14},
        {e16.c_str(), pi16.c_str(), "3925841d02dc09fbdc118597196a0b32", 10},
        {e24.c_str(), pi16.c_str(), "f9fb29aefc384a250340d833b87ebc00", 12},
        {e.c_str(), pi16.c_str(), "1a6e6c2c662e7da6501ffb62bc9e93f3", 14},
        {e16.c_str(), pi24.c_str(), "b24d275489e82bb8f7375e0d5fcdb1f481757c538b65148a", 12},
        {e24.c_str(), pi24.c_str(), "725ae43b5f3161de806a7c93e0bca93c967ec1ae1b71e1cf", 12},
        {e.c_str(), pi24.c_str(), "0ebacf199e3315c2e34b24fcc7c46ef4388aa475d66c194c", 14},
        {e16.c_str(), pi.c_str(), "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19", 14},
        {e24.c_str(), pi.c_str(), "5d7101727bb25781bf6715b0e6955282b9610e23a43c2eb062699f0ebf5887b2", 14},
        {e.c_str(), pi.c_str(), "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a", 14},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> key = Hex(c.key), plain = Hex(c.plain);
        CRijndael cipher;
        // The key size is passed twice: first as the number of bytes supplied, then as the key
        // length wanted. The block length comes from the plain text, so each row picks its own.
        ASSERT_TRUE(cipher.MakeKey(key.data(), int32_t(key.size()), nullptr, int32_t(key.size()),
                                   int32_t(plain.size()), 0, 0));
        EXPECT_EQ(cipher.GetRounds(), c.rounds);
        EXPECT_EQ(ToHex(Transform(cipher, true, plain)), c.cipher) << "key " << c.key << " block " << plain.size();
        // Decrypts the table's cipher text, not the output of the line above, so a fault in
        // Encrypt can't hide one in Decrypt. No ResetChain is needed in between, as mode 0 keeps
        // no chain.
        EXPECT_EQ(ToHex(Transform(cipher, false, Hex(c.cipher))), c.plain) << "key " << c.key;
    }
}

// NIST SP 800-38A F.1, F.2 and F.3.13-18: four blocks in ECB, CBC and
// CFB128, the IV given to MakeKey as the initial chain.
TEST(Rijndael, Sp800_38aModes)
{
    const std::vector<uint8_t> iv = Hex("000102030405060708090a0b0c0d0e0f");
    // Four 16-byte blocks, 64 bytes in all. The literal has spaces between blocks, which Hex has
    // to skip.
    const std::vector<uint8_t> plain = Hex(
        "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");
    struct Case { const char* key; int mode; const char* cipher; };
    const char* k128 = "2b7e151628aed2a6abf7158809cf4f3c";
    const char* k192 = "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b";
    const char* k256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
    const Case cases[] = {
        {k128, 0, "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
                  "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
        {k128, 1, "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                  "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {k128, 2, "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
                  "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6"},
        {k192, 0, "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eef"
                  "ef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e"},
        {k192, 1, "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
                  "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
        {k192, 2, "cdc80d6fddf18cab34c25909c99a417467ce7f7f81173621961a2b70171d3d7a"
                  "2e1e8a1dd59b88b1c8e60fed1efac4c9c05f9f9ca9834fa042ae8fba584b09ff"},
        {k256, 0, "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
                  "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7"},
        {k256, 1, "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                  "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
        {k256, 2, "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407b"
                  "df10132415e54b92a13ed0a8267ae2f975a385741ab9cef82031623d55b1e471"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> key = Hex(c.key);
        CRijndael cipher;
        ASSERT_TRUE(cipher.MakeKey(key.data(), int32_t(key.size()), iv.data(), int32_t(key.size()), 16,
                                   c.mode, 0));
        EXPECT_EQ(ToHex(Transform(cipher, true, plain)), c.cipher) << c.key << " mode " << c.mode;
        // After encrypting, the chain in modes 1 and 2 has moved on from the IV. Decryption must
        // start from the IV again or its first block would come out wrong.
        cipher.ResetChain();
        EXPECT_EQ(Transform(cipher, false, Hex(c.cipher)), plain) << c.key << " mode " << c.mode;

        // The same message block by block: the chain runs on across calls.
        cipher.ResetChain();
        const std::vector<uint8_t> expected = Hex(c.cipher);
        // Offsets 0, 16, 32 and 48. There is deliberately no reset inside the loop: in CBC the
        // second call must still mix in the cipher block that the first one produced.
        for (size_t at = 0; at < plain.size(); at += 16) {
            uint8_t out[16];
            ASSERT_TRUE(cipher.Encrypt(plain.data() + at, out, 16));
            EXPECT_EQ(ToHex(out, 16), ToHex(expected.data() + at, 16)) << "block at " << at;
        }
    }
}

// Encrypting and decrypting in place gives the same results as with
// separate buffers, for the fast 16-byte path and the general one.
TEST(Rijndael, InPlaceMatchesSeparateBuffers)
{
    const std::vector<uint8_t> key = testbytes::Pattern(32, 1);
    for (int block : {16, 24, 32}) {
        for (int mode : {0, 1, 2}) {
            // Five blocks, so 80, 120 or 160 bytes, enough for the chain to pass through several
            // blocks. The second argument differs for each pairing of block and mode, from 16 to
            // 34.
            const std::vector<uint8_t> plain = testbytes::Pattern(size_t(block) * 5, uint32_t(block + mode));
            CRijndael a, b;
            ASSERT_TRUE(a.MakeKey(key.data(), 32, nullptr, 32, block, mode, 0));
            // Two objects with the same parameters, so that both start from the same chain and the
            // outputs can be compared directly.
            ASSERT_TRUE(b.MakeKey(key.data(), 32, nullptr, 32, block, mode, 0));
            std::vector<uint8_t> separate = Transform(a, true, plain);
            std::vector<uint8_t> inPlace = plain;
            ASSERT_TRUE(b.Encrypt(inPlace.data(), inPlace.data(), int32_t(inPlace.size())));
            EXPECT_EQ(inPlace, separate);
            b.ResetChain();
            // The harder direction in place: CBC and CFB need each cipher block again as the chain
            // for the next one, yet writing the plain text destroys it in the shared buffer, so it
            // has to be kept first.
            ASSERT_TRUE(b.Decrypt(inPlace.data(), inPlace.data(), int32_t(inPlace.size())));
            EXPECT_EQ(inPlace, plain) << "block " << block << " mode " << mode;
        }
    }
}

TEST(Rijndael, RefusedParametersLeaveTheObjectInert)
{
    const std::vector<uint8_t> key = testbytes::Pattern(32, 2);
    struct Case { const uint8_t* key; int32_t keyData; int32_t keyLength; int32_t block; int32_t mode; int32_t padding; };
    // In order: no key, no key bytes, key length 20, block lengths 8 and 64, modes 3 and -1, and
    // padding 3.
    const Case cases[] = {
        {nullptr, 32, 32, 32, 1, 0}, {key.data(), 0, 32, 32, 1, 0}, {key.data(), 32, 20, 32, 1, 2},
        {key.data(), 32, 32, 8, 1, 0}, {key.data(), 32, 32, 64, 1, 0}, {key.data(), 32, 32, 32, 3, 0},
        {key.data(), 32, 32, 32, -1, 0}, {key.data(), 32, 32, 32, 1, 3},
    };
    for (const Case& c : cases) {
        CRijndael cipher;
        // Keyed once first: a refused MakeKey must also drop an earlier key.
        ASSERT_TRUE(cipher.MakeKey(key.data(), 32, nullptr, 16, 16, 0, 0));
        EXPECT_FALSE(cipher.MakeKey(c.key, c.keyData, nullptr, c.keyLength, c.block, c.mode, c.padding));
        // Refusal has to leave the object without a usable key, which the calls below confirm one
        // by one.
        EXPECT_FALSE(cipher.IsInitialised());
        // 64 bytes are whole blocks at 16 as well as 32, so a refusal can't be put down to the
        // length. With the earlier 16-byte key still in place, these calls would succeed.
        std::vector<uint8_t> in(64, 0x11), out(64, 0x5A);
        EXPECT_FALSE(cipher.Decrypt(in.data(), out.data(), 64));
        EXPECT_FALSE(cipher.Encrypt(in.data(), out.data(), 64));
        // The output must still hold its filler: a refused call reports false and writes nothing.
        EXPECT_EQ(out, std::vector<uint8_t>(64, 0x5A));
        uint8_t sig[32] = {};
        EXPECT_FALSE(cipher.Signature(sig));
    }
}
