// Pixels of the image tests: colours, made-up pictures, comparison with a
// reference in picture order, and the reader of the PNM references.
#pragma once

#include "image/PixImage.h"

#include <string>
#include <vector>

RGBQUAD Quad(BYTE r, BYTE g, BYTE b, BYTE a = 0);
// Red, green and blue equal; the fourth byte is not compared.
bool SameColour(const RGBQUAD& a, const RGBQUAD& b);

// A 24-bit image filled pixel by pixel from (x, y) -> colour.
void Fill24(CPixImage& img, RGBQUAD (*colour)(int x, int y));
// A W x H picture at the given depth with a distinct value per pixel and an
// alpha plane; indexed depths get a grey palette.
CPixImage Patterned(int W, int H, int bpp, bool alpha = true);
// A 24-bit picture of one colour.
CPixImage Uniform(int W, int H, RGBQUAD c);
// A 24-bit picture with a photo's entropy (gradients under grain): its JPEG
// takes about as long to read as a camera's of the size.
CPixImage PhotoLike(int W, int H, uint32_t seed = 1);

// The colour at (x, y) counted from the top-left corner, as a file shows it.
RGBQUAD TopDownColour(const CPixImage& img, int x, int y);
// Compares the picture with raw RGBA rows (top row first): each channel
// within `tolerance`; alpha too when checkAlpha. Pixels whose reference
// alpha is 0 are compared by alpha only. Returns "" when equal, else a
// description of the first difference.
std::string CompareWithRgba(const CPixImage& img, const std::vector<unsigned char>& rgba, int tolerance,
                            bool checkAlpha);

// An indexed picture (width a multiple of 8) made of runs, in file order (top
// row first): kind 0 mixes runs of 1 to a few thousand pixels of random
// colours with one colour that keeps coming back; kind 1 is a run of 30000
// pixels, one other pixel, then a single colour to the end; kind 2 is one
// colour throughout. Every palette entry has its own colour.
void MakeRunPicture(CPixImage& img, uint32_t bpp, uint32_t w, uint32_t h, int kind, uint32_t seed = 1);
// True when both pictures hold the same indices (widths a multiple of 8).
bool SameIndices(CPixImage& a, CPixImage& b);

// A binary PGM (P5) or PPM (P6) of 8-bit samples.
struct Pnm {
    int width = 0;
    int height = 0;
    int channels = 0;  // 1 grey, 3 RGB
    std::vector<unsigned char> data;  // top row first
};
bool ReadPnm(const std::string& path, Pnm& out);
// A PPM read into a 24-bit picture; false when unreadable.
bool LoadPpm(const std::string& path, CPixImage& out);
