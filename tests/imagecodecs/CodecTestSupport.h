// Helpers of the codec tests: the generated files, ImageMagick's RGBA
// reading of them, and pixel comparison in picture order (top row first).
#pragma once

#include "image/PixImage.h"

#include <string>
#include <vector>

std::string CodecFixture(const std::string& name);
std::string CodecRegression(const std::string& name);
std::vector<unsigned char> ReadBytes(const std::string& path);

// The colour at (x, y) counted from the top-left corner, as the file shows it.
RGBQUAD TopDownColour(const CPixImage& img, int x, int y);

// Compares the decoded picture with raw RGBA rows (top row first): each
// channel within `tolerance`; alpha too when checkAlpha. Pixels whose
// reference alpha is 0 are compared by alpha only. Returns "" when equal,
// else a description of the first difference.
std::string CompareWithRgba(const CPixImage& img, const std::vector<unsigned char>& rgba, int tolerance,
                            bool checkAlpha);

// An 8-bit image with the given palette size and pixel pattern.
RGBQUAD Rgb(BYTE r, BYTE g, BYTE b, BYTE a = 0);

// An indexed picture (width a multiple of 8) made of runs, in file order (top
// row first): kind 0 mixes runs of 1 to a few thousand pixels of random
// colours with one colour that keeps coming back; kind 1 is a run of 30000
// pixels, one other pixel, then a single colour to the end; kind 2 is one
// colour throughout. Every palette entry has its own colour.
void MakeRunPicture(CPixImage& img, uint32_t bpp, uint32_t w, uint32_t h, int kind, uint32_t seed = 1);

// True when both pictures hold the same indices (widths a multiple of 8).
bool SameIndices(CPixImage& a, CPixImage& b);
