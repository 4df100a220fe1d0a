// Bytes written as text and made up: hex vectors and a deterministic filler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testbytes {

// "00ff.." -> bytes; spaces are skipped so long vectors can be grouped.
std::vector<uint8_t> Hex(const std::string& text);
std::string ToHex(const uint8_t* data, size_t n);
inline std::string ToHex(const std::vector<uint8_t>& v) { return ToHex(v.data(), v.size()); }
// Bytes of a text without its terminator.
std::vector<uint8_t> Bytes(const std::string& text);
// Deterministic filler: bytes of a simple LCG from seed.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed);

} // namespace testbytes
