// Helpers shared by the image library tests: where the generated files are,
// a reader for the PNM references, and a scratch folder.
#pragma once

#include "image/PixImage.h"

#include <string>
#include <vector>

// Absolute path of a file made by make_fixtures.py (reachable under Wine).
std::string Fixture(const std::string& name);
// A fresh path in a scratch folder of this test run.
std::string TempPath(const std::string& name);

struct Pnm {
    int width = 0;
    int height = 0;
    int channels = 0;  // 1 grey, 3 RGB
    std::vector<unsigned char> data;  // top row first
};
bool ReadPnm(const std::string& path, Pnm& out);
std::vector<unsigned char> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// A 24-bit image filled pixel by pixel from (x, y) -> colour.
void Fill24(CPixImage& img, RGBQUAD (*colour)(int x, int y));
RGBQUAD Quad(BYTE r, BYTE g, BYTE b, BYTE a = 0);
bool SameColour(const RGBQUAD& a, const RGBQUAD& b);
