// Decrypt throughput of the cipher library against openssl's command-line
// tool on the same machine in the same run.

#include "crypt/CipherFactory.h"
#include "crypt/ContainerFile.h"
#include "crypt/ContainerWriter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Best of a few runs, so a stray scheduler hiccup does not decide.
template <class F>
double BestSeconds(int runs, F f)
{
    // Larger than any real timing, so the first run always replaces it.
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point start = Clock::now();
        f();
        double s = Seconds(start);
        if (s < best)
            best = s;
    }
    return best;
}

double OpensslSeconds(const std::string& command)
{
    // The first run warms the page cache; the best of three is kept.
    if (std::system(command.c_str()) != 0)
        return -1;
    // Each timing covers the whole command, the start of the shell and of openssl included. Exit
    // codes are ignored here, as the first run has already shown that the command works.
    return BestSeconds(3, [&] { (void)std::system(command.c_str()); });
}

} // namespace

int main(int argc, char** argv)
{
#if defined(__SANITIZE_ADDRESS__)
    std::printf("warning: built with AddressSanitizer; the figures below are not representative\n");
#endif
    const size_t megabytes = argc > 1 ? size_t(std::atoi(argv[1])) : 50;
    // A whole number of blocks of every size (8, 16, 24, 32).
    const size_t size = megabytes * 1024 * 1024 / 96 * 96;
    std::vector<uint8_t> plain(size), cipherText(size), out(size);
    uint32_t x = 12345;
    for (size_t i = 0; i < size; ++i) {
        // A fixed seed gives the same bytes on every run. Bits 16 to 23 are used because the low
        // bits of such a generator repeat after a short period.
        x = x * 1103515245u + 12345u;
        plain[i] = uint8_t(x >> 16);
    }
    // The same bytes serve as the key for the library's ciphers and, written as hex, for openssl.
    uint8_t key[32];
    for (int i = 0; i < 32; ++i)
        key[i] = uint8_t(i * 17 + 3);
    const double mb = double(size) / (1024.0 * 1024.0);

    struct Case { const char* name; int32_t type, keyLength, block; };
    const Case cases[] = {
        {"Rijndael-128 key 16", CipherRijndael, 16, 16}, {"Rijndael-128 key 32", CipherRijndael, 32, 16},
        {"Rijndael-192 key 32", CipherRijndael, 32, 24}, {"Rijndael-256 key 32", CipherRijndael, 32, 32},
        {"XTEA", CipherTea, 0, 0}, {"Blowfish", CipherBlowfish, 0, 0},
        {"XOR256 block 16", CipherXor256Block, 0, 16}, {"XOR256 stream", CipherXor256Stream, 0, 0},
    };
    const char* modes[] = {"ECB", "CBC", "CFB"};
    double rijndael128Key32Cbc = 0, blowfishCbc = 0;

    std::printf("%-22s %-4s %10s\n", "cipher", "mode", "MB/s");
    for (const Case& c : cases) {
        // mode is passed to the cipher and also indexes modes, so the order of the names there has
        // to match: 1 is CBC.
        for (int32_t mode = 0; mode < 3; ++mode) {
            // The stream cipher is timed once, and its row shows "-" in place of a mode.
            if (c.type == CipherXor256Stream && mode > 0)
                break;
            std::unique_ptr<CCipher> cipher(CreateCipher(c.type, key, 32, c.keyLength, c.block, mode, 0));
            cipher->Encrypt(plain.data(), cipherText.data(), int32_t(size));
            // Every case decrypts to the same plain bytes, so without clearing, the output of the
            // case before could pass the comparison.
            std::memset(out.data(), 0, size);
            bool decrypted = true;
            double s = BestSeconds(3, [&] {
                // The chain has to be back at its start: in CBC, a decryption that began with the
                // chain left by the last round would get its first block wrong.
                cipher->ResetChain();
                // Decrypt stands left of the &&, so it runs in every round, and a failure in any
                // round stays recorded.
                decrypted = cipher->Decrypt(cipherText.data(), out.data(), int32_t(size)) && decrypted;
            });
            if (!decrypted || std::memcmp(out.data(), plain.data(), size) != 0) {
                std::printf("%s %s: decryption mismatch\n", c.name, modes[mode]);
                return 1;
            }
            const double rate = mb / s;
            // Only the two rates that have an openssl counterpart below are kept.
            if (c.type == CipherRijndael && c.keyLength == 32 && c.block == 16 && mode == 1)
                rijndael128Key32Cbc = rate;
            if (c.type == CipherBlowfish && mode == 1)
                blowfishCbc = rate;
            std::printf("%-22s %-4s %10.1f\n", c.name, c.type == CipherXor256Stream ? "-" : modes[mode], rate);
        }
    }

    // The container reader end to end (header, 384-byte pieces, copying).
    {
        ContainerSettings settings;
        settings.cipherType = CipherRijndael;
        settings.mode = 1;
        settings.blockSize = 16;
        settings.keyLength = 32;
        std::vector<uint8_t> container;
        // The container is built once, outside the timing; only reading it back is measured.
        EncryptContainer(settings, plain.data(), size, nullptr, 0, container);
        double s = BestSeconds(3, [&] {
            int32_t length = 0;
            // The reader returns a new[] array, and freeing it is part of the measured time. The
            // rate below counts the plain bytes, not the container's.
            delete[] DecryptContainerMemory(container.data(), container.size(), &length, nullptr, false);
        });
        std::printf("%-22s %-4s %10.1f\n", "container, Rijndael-128", "CBC", mb / s);
    }

    // openssl on the same bytes, table-based code only (no AES-NI, no
    // vector units), and as it runs by default.
    const std::string file = "/tmp/vl_bench_crypt.bin";
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        // The buffer still holds the output of the last case in the table. That is enough for
        // openssl, since its output is thrown away and the time does not hang on the content.
        if (!f || std::fwrite(cipherText.data(), 1, size, f) != size) {
            std::printf("cannot write %s\n", file.c_str());
            return 1;
        }
        std::fclose(f);
    }
    std::string keyHex, ivHex(32, '0');
    for (int i = 0; i < 32; ++i) {
        char b[3];
        std::snprintf(b, sizeof(b), "%02x", key[i]);
        keyHex += b;
    }
    // With -nopad openssl does not look for padding, which these bytes do not carry; the size is a
    // multiple of 16 and of 8, as both ciphers need. The key is 64 hex digits for 256 bits, the
    // vector 32 for a 16-byte block.
    const std::string aes = "openssl enc -d -aes-256-cbc -nopad -K " + keyHex + " -iv " + ivHex + " -in " + file +
                            " -out /dev/null";
    // Blowfish is in openssl's legacy provider, and naming one provider stops the default one from
    // loading by itself, so both are named. 32 hex digits make a 16-byte key and 16 make the
    // 8-byte vector.
    const std::string bf = "openssl enc -d -bf-cbc -provider legacy -provider default -nopad -K " +
                           keyHex.substr(0, 32) + " -iv " + ivHex.substr(0, 16) + " -in " + file + " -out /dev/null";
    // The assignment in front of the command is read by the shell and holds for that one run.
    const double aesTables = OpensslSeconds("OPENSSL_ia32cap=0 " + aes);
    const double aesDefault = OpensslSeconds(aes);
    const double bfTables = OpensslSeconds("OPENSSL_ia32cap=0 " + bf);
    std::remove(file.c_str());

    std::printf("\n%-40s %10s %8s\n", "openssl enc -d", "MB/s", "ours/it");
    auto row = [&](const char* name, double seconds, double ours) {
        if (seconds <= 0) {
            std::printf("%-40s %10s\n", name, "failed");
            return;
        }
        // The last figure is our rate over openssl's: 100 against 50 MB in 0.25 s, or 200 MB/s,
        // prints 0.50. Above 1 the library is the faster.
        std::printf("%-40s %10.1f %8.2f\n", name, mb / seconds, ours / (mb / seconds));
    };
    row("aes-256-cbc, OPENSSL_ia32cap=0", aesTables, rijndael128Key32Cbc);
    row("aes-256-cbc, default (AES-NI)", aesDefault, rijndael128Key32Cbc);
    row("bf-cbc, OPENSSL_ia32cap=0", bfTables, blowfishCbc);
    // The closing table's rows of make bench (scripts/bench-table.py says
    // the form): rates, ours against openssl's table-based code.
    auto tableRow = [&](const char* what, double ours, double seconds) {
        // A failed openssl run gives -1 and leaves the row out, while the table above prints
        // "failed".
        if (seconds > 0)
            std::printf("BENCH-ROW|%s|%.1f|MB/s|openssl enc -d, OPENSSL_ia32cap=0|%.1f|-\n", what, ours, mb / seconds);
    };
    tableRow("ciphers: Rijndael-128, 256-bit key, CBC decrypt (native)", rijndael128Key32Cbc, aesTables);
    tableRow("ciphers: Blowfish CBC decrypt (native)", blowfishCbc, bfTables);
    return 0;
}
