// Writes starting corpora for the container fuzzers: sound containers of
// every body type, mode and a few sizes, once as files (raw) and once with
// the header area deciphered (plain).

#include "crypt/ContainerFormat.h"
#include "crypt/ContainerWriter.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace vl_container;

namespace {

// Replaces an existing file, and reports failure for a failed open, a short write or a failed
// close.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the test so that the handle is released even after a short write;
    // buffered bytes may also fail only here.
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_container_seeds DIR_RAW DIR_PLAIN\n");
        return 2;
    }
    struct Shape { int32_t type, block, keyLength; };
    const Shape shapes[] = {{1, 16, 16}, {1, 24, 32}, {1, 32, 24}, {2, 0, 0}, {3, 0, 0}, {4, 7, 0}, {4, 16, 0}, {5, 0, 0}};
    const size_t lengths[] = {0, 5, 400};
    const std::string texts[] = {"", "<PictureDescription Name=\"a\"/>"};
    // Numbers the seeds and varies their keys: 8 shapes, 3 modes, 3 lengths and 2 texts make 144.
    int count = 0;
    for (const Shape& shape : shapes) {
        for (int32_t mode = 0; mode < 3; ++mode) {
            for (size_t n : lengths) {
                for (const std::string& text : texts) {
                    ContainerSettings s;
                    s.cipherType = shape.type;
                    s.mode = mode;
                    s.blockSize = shape.block;
                    s.keyLength = shape.keyLength;
                    // The cast wraps modulo 256: for seed 40, byte 0 is 280 - 256 = 24.
                    for (int i = 0; i < 32; ++i)
                        s.keyMaterial[i] = uint8_t(count * 7 + i);
                    std::vector<uint8_t> payload(n);
                    for (size_t i = 0; i < n; ++i)
                        payload[i] = uint8_t(i * 31 + 7);
                    std::vector<uint8_t> bytes;
                    if (!EncryptContainer(s, payload.data(), n, text.data(), text.size(), bytes))
                        return 1;
                    // The name is fixed once per round, so the raw and plain forms of a seed share
                    // it across the two directories.
                    const std::string name = "/seed" + std::to_string(count++);
                    if (!Write(argv[1] + name, bytes))
                        return 1;
                    const size_t area = HeaderSize + size_t(EncipheredTextSize(int64_t(text.size())));
                    // Works in place on the same buffer, so the raw file has to be written before
                    // this. The area covers the header and its text; the body stays enciphered.
                    DecipherHeaderArea(bytes.data(), area);
                    if (!Write(argv[2] + name, bytes))
                        return 1;
                }
            }
        }
    }
    std::printf("%d seeds\n", count);
    return 0;
}
