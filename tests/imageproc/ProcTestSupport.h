// Helpers shared by the image-operation tests.
#pragma once

#include "image/PixImage.h"

#include <string>

RGBQUAD Quad(BYTE r, BYTE g, BYTE b, BYTE a = 0);
bool SameRGB(const RGBQUAD& a, const RGBQUAD& b);
// A W x H picture at the given depth with a distinct value per pixel and an
// alpha plane; indexed depths get a grey palette.
CPixImage Patterned(int W, int H, int bpp, bool alpha = true);
// A 24-bit picture of one colour.
CPixImage Uniform(int W, int H, RGBQUAD c);
// Reads a binary PPM (P6) into a 24-bit picture; false when unreadable.
bool LoadPpm(const std::string& path, CPixImage& out);
// Absolute path of a file made at build time by make_fixtures.py.
std::string ProcFixture(const std::string& name);
