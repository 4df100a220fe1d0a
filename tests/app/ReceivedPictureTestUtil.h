// Pictures as the tests need them: JPEG bytes of one grey, and received
// ".vlw" containers as the web service sends them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A JPEG of width x height filled with one grey.
std::vector<uint8_t> JpegBytes(uint32_t width, uint32_t height, uint8_t grey = 0x80);
// Writes a container at path holding such a JPEG and the header text (the
// picture's description; may be empty); false when it cannot be written.
bool WriteReceivedContainer(const std::string& path, const std::string& header, uint32_t width, uint32_t height);
