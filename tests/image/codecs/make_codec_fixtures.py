#!/usr/bin/env python3
"""Builds the codec test files in the build tree: pictures written by
ImageMagick in every format and depth the codecs read, ImageMagick's own
reading of each as raw RGBA (the reference), and a few hand-made files for
layouts ImageMagick does not write (top-down and core-header bitmaps, RLE4,
TGA colour maps of 16 and 32 bits, damaged headers)."""
import concurrent.futures
import os
import struct
import subprocess
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
CONVERT = "/usr/bin/convert-im6.q16"
W, H = 37, 23


def p(name):
    return os.path.join(out, name)


def im(*args):
    subprocess.check_call([CONVERT] + list(args))


def ref(name, src=None):
    """ImageMagick's reading of a file as raw RGBA, top row first. TGA rows
    are put the way the file's origin says (ImageMagick keeps that as an
    orientation property and leaves the rows alone)."""
    orient = ["-auto-orient"] if name.endswith(".tga") else []
    im(src or p(name), *orient, "-depth", "8", "rgba:" + p(name + ".rgba"))


def write(name, data):
    with open(p(name), "wb") as f:
        f.write(data)


# A colourful source with smooth and sharp parts, and an alpha variant.
im("-size", "%dx%d" % (W, H), "gradient:#ff2000-#0030ff", "-swirl", "120",
   "(", "-size", "%dx%d" % (W, H), "pattern:checkerboard", ")", "-compose", "multiply", "-composite",
   p("src.ppm"))
im(p("src.ppm"), "(", "-size", "%dx%d" % (W, H), "gradient:white-black", ")", "-alpha", "off",
   "-compose", "copy_opacity", "-composite", p("srca.png"))

files = {
    # BMP
    "b24.bmp": [p("src.ppm"), "-type", "truecolor", "BMP3:"],
    "b8.bmp": [p("src.ppm"), "-colors", "200", "-type", "palette", "BMP3:"],
    "b4.bmp": [p("src.ppm"), "-colors", "12", "BMP3:"],
    "b1.bmp": [p("src.ppm"), "-monochrome", "BMP3:"],
    "b8rle.bmp": [p("src.ppm"), "-colors", "200", "-compress", "RLE", "BMP3:"],
    "b565.bmp": [p("src.ppm"), "-define", "bmp:subtype=RGB565", "BMP:"],
    "b555.bmp": [p("src.ppm"), "-define", "bmp:subtype=RGB555", "BMP:"],
    "b32.bmp": [p("srca.png"), "BMP:"],
    "b8v5.bmp": [p("src.ppm"), "-colors", "100", "-type", "palette", "BMP:"],
    # GIF
    "g256.gif": [p("src.ppm"), "-colors", "256", "GIF:"],
    "g16.gif": [p("src.ppm"), "-colors", "16", "GIF:"],
    "g2.gif": [p("src.ppm"), "-monochrome", "GIF:"],
    "ginter.gif": [p("src.ppm"), "-colors", "64", "-interlace", "GIF", "GIF:"],
    # ICO
    "i32.ico": [p("srca.png"), "ICO:"],
    # TGA
    "t24.tga": [p("src.ppm"), "-type", "truecolor", "TGA:"],
    "t24rle.tga": [p("src.ppm"), "-type", "truecolor", "-compress", "RLE", "TGA:"],
    "t32.tga": [p("srca.png"), "TGA:"],
    "t32rle.tga": [p("srca.png"), "-compress", "RLE", "TGA:"],
    "tmap.tga": [p("src.ppm"), "-colors", "100", "-type", "palette", "TGA:"],
    "tmaprle.tga": [p("src.ppm"), "-colors", "100", "-type", "palette", "-compress", "RLE", "TGA:"],
    "tgray.tga": [p("src.ppm"), "-type", "grayscale", "TGA:"],
    "tgrayrle.tga": [p("src.ppm"), "-type", "grayscale", "-compress", "RLE", "TGA:"],
    # PCX
    "x24.pcx": [p("src.ppm"), "-type", "truecolor", "PCX:"],
    "x8.pcx": [p("src.ppm"), "-colors", "100", "-type", "palette", "PCX:"],
    "x1.pcx": [p("src.ppm"), "-monochrome", "PCX:"],
    "x32.pcx": [p("srca.png"), "PCX:"],
    # WBMP
    "w.wbmp": [p("src.ppm"), "-monochrome", "WBMP:"],
}
# Sizes that use the long form of WBMP's multi-byte integers.
files["wbig.wbmp"] = ["-size", "200x130", "pattern:checkerboard", "-monochrome", "WBMP:"]

# Interlaced pictures of every small height: the pass loop must not leave
# the picture for heights below 8.
for h in (1, 2, 3, 4, 5, 9):
    files["gi%d.gif" % h] = [p("src.ppm"), "-crop", "%dx%d+0+0" % (W, h), "+repage", "-colors", "32", "-interlace",
                             "GIF", "GIF:"]


# Each file and its reference, side by side: one ImageMagick at a time took
# most of a minute on a busy build machine.
def make(item):
    name, args = item
    im(*args[:-1], args[-1] + p(name))
    ref(name)


with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
    list(pool.map(make, files.items()))

# A two-entry table with a transparent index.
im("-size", "16x8", "xc:red", "-fill", "blue", "-draw", "rectangle 4,2 11,5", "-transparent", "red",
   "GIF:" + p("gtrans2.gif"))
ref("gtrans2.gif")

# Animation: frame 0 fills the screen; frame 1 is a smaller patch with
# transparent pixels (disposal 2: restore to background); frame 2 follows.
im("-size", "24x16", "xc:#204080", p("f0.gif"))
im("-size", "10x6", "xc:yellow", "-fill", "black", "-draw", "point 0,0", "-transparent", "black", p("f1.gif"))
im("-size", "8x8", "xc:green", p("f2.gif"))
im("-dispose", "none", p("f0.gif"), "-dispose", "background", "-page", "+5+4", p("f1.gif"),
   "-dispose", "none", "-page", "+12+6", p("f2.gif"), "GIF:" + p("anim.gif"))
im(p("anim.gif"), "-coalesce", "-depth", "8", "+adjoin", "rgba:" + p("anim.gif.%d.rgba"))

# Icon with two entries of different sizes.
im(p("src.ppm"), "-define", "icon:auto-resize=16,32", "ICO:" + p("i2.ico"))
im(p("i2.ico") + "[0]", "-depth", "8", "rgba:" + p("i2.ico.0.rgba"))
im(p("i2.ico") + "[1]", "-depth", "8", "rgba:" + p("i2.ico.1.rgba"))

# ------------------------------------------------------------ hand-made files


def rgb_of(x, y):
    return ((x * 255) // 9, (y * 255) // 5, (x * 40 + y * 70) % 256)


def bmp_file(info, palette, pixels):
    off = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", off + len(pixels), 0, 0, off) + info + palette + pixels


def rows24(w, h, top_down):
    pad = (4 - (w * 3) % 4) % 4
    ys = range(h) if top_down else range(h - 1, -1, -1)
    data = b""
    for y in ys:
        for x in range(w):
            r, g, b = rgb_of(x, y)
            data += bytes((b, g, r))
        data += b"\0" * pad
    return data


def raw_rgba(w, h, colour):
    return b"".join(bytes(colour(x, y)) + b"\xff" for y in range(h) for x in range(w))


# Top-down 24-bit bitmap (negative height) and its reference.
w, h = 10, 6
write("btopdown.bmp", bmp_file(struct.pack("<IiiHHIIiiII", 40, w, -h, 1, 24, 0, 0, 0, 0, 0, 0), b"",
                               rows24(w, h, True)))
write("btopdown.bmp.rgba", raw_rgba(w, h, rgb_of))

# Core-header (12-byte) 8-bit bitmap with 3-byte palette entries.
pal = b"".join(bytes(((i * 3) % 256, (i * 5) % 256, (i * 7) % 256)) for i in range(256))
rows = b""
for y in range(h - 1, -1, -1):
    rows += bytes((x * 7 + y * 31) % 256 for x in range(w)) + b"\0" * ((4 - w % 4) % 4)
write("bcore.bmp", bmp_file(struct.pack("<IHHHH", 12, w, h, 1, 8), pal, rows))
write("bcore.bmp.rgba", b"".join(bytes((pal[3 * i + 2], pal[3 * i + 1], pal[3 * i], 255))
                                 for y in range(h) for x in range(w) for i in [(x * 7 + y * 31) % 256]))

# RLE4: per row one run of two alternating colours, a literal run, an end
# of line; then an end of bitmap.
pal16 = b"".join(bytes((i * 16, 255 - i * 16, (i * 40) % 256, 0)) for i in range(16))
rle = b""
expect = []
for y in range(h):  # file row 0 is the bottom row
    a, b = y % 16, (y + 5) % 16
    rle += bytes((6, (a << 4) | b))  # a b a b a b
    rle += bytes((0, 4, 0x12, 0x34))  # literal 1 2 3 4
    rle += b"\0\0"
    expect.append([a, b, a, b, a, b, 1, 2, 3, 4])
rle += b"\0\1"
write("brle4.bmp", bmp_file(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 2, len(rle), 0, 0, 16, 0), pal16, rle))
write("brle4.bmp.rgba", b"".join(bytes((pal16[4 * i + 2], pal16[4 * i + 1], pal16[4 * i], 255))
                                 for y in range(h - 1, -1, -1) for i in expect[y]))

# TGA colour maps with 16- and 32-bit entries (the entry size comes from
# the header).
for bits in (16, 32):
    n = 6
    cm = b""
    cols = []
    for i in range(n):
        r, g, b = (i * 48) & 0xF8, (255 - i * 40) & 0xF8, (i * 90) & 0xF8
        cols.append((r, g, b))
        if bits == 16:
            cm += struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))
        else:
            cm += bytes((b, g, r, 255))
    hdr = struct.pack("<BBBHHBHHHHBB", 0, 1, 1, 0, n, bits, 0, 0, w, h, 8, 0)
    px = bytes((x + y) % n for y in range(h) for x in range(w))  # bottom row first
    write("tcm%d.tga" % bits, hdr + cm + px)
    write("tcm%d.tga.rgba" % bits, b"".join(bytes(cols[(x + y) % n]) + b"\xff"
                                           for y in range(h - 1, -1, -1) for x in range(w)))

# A placeable metafile header whose box is empty: detection tries WMF on
# every unknown file, so this must be refused, not loop.
hdr = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 10, 10, 10, 10, 1440, 0)
chk = 0
for i in range(0, 20, 2):
    chk ^= struct.unpack("<H", hdr[i:i + 2])[0]
write("wmfempty.wmf", hdr + struct.pack("<H", chk) + struct.pack("<HHHIHIH", 1, 9, 0x300, 100, 0, 0, 0) + b"\0" * 200)

# GIF screens: a 65535 x 65535 canvas, and a zero-size frame before a real one.
def gif_frame(left, top, w, h, data_codes=None):
    d = struct.pack("<cHHHHB", b",", left, top, w, h, 0)
    # A 2x1 frame of index 1: clear, 1, 1, end with 2-bit minimum code size.
    return d + bytes((2, 2, 0x4C, 0x0A, 0))

head = b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
write("ghuge.gif", head + gif_frame(0, 0, 2, 1) + b";")
head = b"GIF89a" + struct.pack("<HHBBB", 4, 2, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
write("gzero.gif", head + gif_frame(0, 0, 0, 0) + gif_frame(1, 1, 2, 1) + b";")
