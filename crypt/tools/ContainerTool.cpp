// vlcontainer: makes an enciphered container (".vlw" photo or ".vlh" page
// template) from a payload file and an optional header text file, then
// reads the result back to prove it decodes.

#include "crypt/ContainerFile.h"
#include "crypt/ContainerWriter.h"
#include "crypt/Sha256.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: vlcontainer [options] PAYLOAD OUTPUT\n"
    "  --type N        body cipher: 1 Rijndael, 2 XTEA, 3 Blowfish, 4 XOR256 block,\n"
    "                  5 XOR256 stream (default 1)\n"
    "  --mode N        0 ECB, 1 CBC, 2 CFB (default 1)\n"
    "  --padding N     padding mode stored in the header, 0..2 (default 0)\n"
    "  --block N       block size: Rijndael 16, 24 or 32; XOR256 block 1..99 (default 16)\n"
    "  --key-length N  Rijndael key length 16, 24 or 32 (default 32)\n"
    "  --key HEX       the 32 bytes of key material as 64 hex digits (default: the\n"
    "                  SHA-256 of payload and text, so the same input makes the\n"
    "                  same file)\n"
    "  --text FILE     header text, e.g. a picture description (default: none)\n";

bool ReadWholeFile(const char* path, std::vector<uint8_t>& out)
{
    // Binary mode keeps Windows from changing line ends or stopping at a Ctrl-Z byte. An empty
    // file reads as an empty vector and counts as success.
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file)
        return false;
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// Accepts a whole decimal number from -1000 to 1000 and leaves *value alone otherwise: "12x"
// fails, "-5" passes. Whether the number suits its option is decided later, by EncryptContainer.
bool ParseInt(const char* text, int32_t* value)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // An empty argument needs its own test, since end then also points at a terminator. strtol
    // clamps an overflowing number, which the range test turns away.
    if (!*text || *end || v < -1000 || v > 1000)
        return false;
    *value = int32_t(v);
    return true;
}

bool ParseKey(const char* text, uint8_t* key)
{
    if (std::strlen(text) != 64)
        return false;
    for (int i = 0; i < 32; ++i) {
        unsigned v = 0;
        if (std::sscanf(text + 2 * i, "%2x", &v) != 1)
            return false;
        // Two digits make one byte, first pair first: "0aff" starts the key with 10 and 255. A
        // later failure leaves these bytes written, but main stops on it.
        key[i] = uint8_t(v);
    }
    return true;
}

int Fail(const char* message, const char* detail = "")
{
    std::fprintf(stderr, "vlcontainer: %s%s\n", message, detail);
    return 1;
}

} // namespace

// Exits with 0 on success, 1 when reading, enciphering, checking or writing fails, and 2 on a bad
// command line. The output file is opened only after the container has been read back, so an
// earlier failure leaves an existing file untouched.
int main(int argc, char** argv)
{
    ContainerSettings settings;
    const char* textPath = nullptr;
    bool keyGiven = false;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--type" && hasValue) {
            ok = ParseInt(argv[++i], &settings.cipherType);
        } else if (arg == "--mode" && hasValue) {
            ok = ParseInt(argv[++i], &settings.mode);
        } else if (arg == "--padding" && hasValue) {
            ok = ParseInt(argv[++i], &settings.padding);
        } else if (arg == "--block" && hasValue) {
            ok = ParseInt(argv[++i], &settings.blockSize);
        } else if (arg == "--key-length" && hasValue) {
            ok = ParseInt(argv[++i], &settings.keyLength);
        } else if (arg == "--key" && hasValue) {
            ok = keyGiven = ParseKey(argv[++i], settings.keyMaterial);
        } else if (arg == "--text" && hasValue) {
            textPath = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Reached by an unknown option and also by a known one that comes last without its
            // value, because the branches above require hasValue. A single "-" is taken as a path.
            ok = false;
        } else {
            paths.push_back(argv[i]);
        }
        if (!ok) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (paths.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    std::vector<uint8_t> payload, text;
    if (!ReadWholeFile(paths[0], payload))
        return Fail("cannot read ", paths[0]);
    if (textPath && !ReadWholeFile(textPath, text))
        return Fail("cannot read ", textPath);
    if (!keyGiven) {
        CSha256 sha;
        // The payload is hashed before the text, and swapping them would change the default key.
        // Without a text the second Update has length 0 and adds nothing, so the key is the digest
        // of the payload alone.
        sha.Update(payload.data(), int32_t(payload.size()));
        sha.Update(text.data(), int32_t(text.size()));
        sha.Final(settings.keyMaterial);
    }

    std::vector<uint8_t> container;
    if (!EncryptContainer(settings, payload.data(), payload.size(), reinterpret_cast<const char*>(text.data()),
                          text.size(), container))
        return Fail("these settings make no container (see --help)");

    // Read it back before writing anything.
    int32_t length = -1;
    char* readText = nullptr;
    std::unique_ptr<uint8_t[]> back(
        DecryptContainerMemory(container.data(), container.size(), &length, &readText, true));
    // Takes ownership only now, because readText is filled in by the call above.
    std::unique_ptr<char[]> readTextOwner(readText);
    // Without a header text the reader has to return null, not an empty string.
    const bool textMatches = text.empty() ? readText == nullptr
                                          : readText && std::memcmp(readText, text.data(), text.size()) == 0;
    // An empty payload must still come back as a non-null buffer with length 0; the length test
    // then skips memcmp, as an empty vector may have a null data pointer.
    if (!back || length != int32_t(payload.size()) ||
        (length > 0 && std::memcmp(back.get(), payload.data(), payload.size()) != 0) || !textMatches)
        return Fail("the container does not read back");

    std::ofstream out(paths[1], std::ios::out | std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(container.data()), std::streamsize(container.size()));
    // Closing flushes what is still buffered, so the test after it also catches a write that fails
    // late, for instance on a full disk.
    out.close();
    if (!out)
        return Fail("cannot write ", paths[1]);
    return 0;
}
