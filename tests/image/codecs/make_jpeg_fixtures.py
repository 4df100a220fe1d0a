#!/usr/bin/env python3
"""Builds the JPEG test files in the build tree: pictures written by cjpeg
in several layouts, djpeg's own decoding of each as the reference, and
small hand-made EXIF and damaged files. Nothing here comes from another
image library."""
import os
import struct
import subprocess
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
W, H = 97, 61


def write_ppm(path, w, h, pixel):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        f.write(bytes(c for y in range(h) for x in range(w) for c in pixel(x, y)))


def write_pgm(path, w, h, value):
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (w, h))
        f.write(bytes(value(x, y) for y in range(h) for x in range(w)))


def photo(x, y):
    # Gradients plus a fine pattern, so chroma subsampling and block edges
    # show in the output.
    return ((x * 255) // (W - 1), (y * 255) // (H - 1), ((x * 7 + y * 13) % 64) * 4)


write_ppm(os.path.join(out, "photo.ppm"), W, H, photo)
write_pgm(os.path.join(out, "gray.pgm"), W, H, lambda x, y: (x * 3 + y * 5) % 256)

variants = {
    "s444": ["-sample", "1x1"],
    "s420": ["-sample", "2x2"],
    "progressive": ["-progressive"],
    "restart": ["-restart", "1"],
    "q60": ["-quality", "60"],
}
for name, args in variants.items():
    subprocess.check_call(["cjpeg"] + args + ["-outfile", os.path.join(out, name + ".jpg"),
                                              os.path.join(out, "photo.ppm")])
subprocess.check_call(["cjpeg", "-grayscale", "-outfile", os.path.join(out, "gray.jpg"),
                       os.path.join(out, "gray.pgm")])
for name in list(variants) + ["gray"]:
    ext = ".pgm" if name == "gray" else ".ppm"
    subprocess.check_call(["djpeg", "-outfile", os.path.join(out, name + ".ref" + ext),
                           os.path.join(out, name + ".jpg")])

base = open(os.path.join(out, "s420.jpg"), "rb").read()
assert base[:4] == b"\xff\xd8\xff\xe0"
app0_len = struct.unpack(">H", base[4:6])[0]
after_app0 = base[4 + app0_len:]


def with_density(unit, xd, yd):
    app0 = bytearray(base[2:4 + app0_len])
    app0[11] = unit
    app0[12:14] = struct.pack(">H", xd)
    app0[14:16] = struct.pack(">H", yd)
    return base[:2] + bytes(app0) + after_app0


for unit, d in ((2, 118), (1, 72), (0, 1), (0, 0)):
    open(os.path.join(out, "density_%d_%d.jpg" % (unit, d)), "wb").write(with_density(unit, d, d))


def tiff(order, ifd0, exif_ifd, ifd1=None):
    """A TIFF block: IFD0 at 8, its EXIF sub-directory and an optional IFD1.
    Entries are (tag, format, count, payload bytes)."""
    e = "<" if order == b"II" else ">"
    sizes = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 7: 1, 10: 8}

    def dir_size(entries):
        return 2 + 12 * len(entries) + 4

    ifd0 = list(ifd0) + [(0x8769, 4, 1, b"\0\0\0\0")]
    dirs = [ifd0, exif_ifd] + ([ifd1] if ifd1 else [])
    offsets = []
    pos = 8
    for d in dirs:
        offsets.append(pos)
        pos += dir_size(d)
    data_pos = pos
    blobs = b""
    out_dirs = b""
    for i, d in enumerate(dirs):
        entries = list(d)
        if i == 0:
            entries[-1] = (0x8769, 4, 1, struct.pack(e + "I", offsets[1]))
        body = struct.pack(e + "H", len(entries))
        for tag, fmt, count, payload in entries:
            if len(payload) <= 4:
                value = payload.ljust(4, b"\0")
            else:
                value = struct.pack(e + "I", data_pos + len(blobs))
                blobs += payload
            body += struct.pack(e + "HHI", tag, fmt, count) + value
        nxt = offsets[2] if (i == 0 and ifd1) else 0
        body += struct.pack(e + "I", nxt)
        out_dirs += body
    return order + struct.pack(e + "HI", 42, 8) + out_dirs + blobs


def rational(e, n, d):
    return struct.pack(e + "ii", n, d)


def exif_jpeg(order, extra_ifd0=(), comment=None, with_thumb=False):
    e = "<" if order == b"II" else ">"
    ifd0 = [
        (0x010F, 2, 6, b"Maker\0"),
        (0x0110, 2, 8, b"Model X\0"),
        (0x0112, 3, 1, struct.pack(e + "H", 6)),
        (0x011A, 5, 1, rational(e, 118, 1)),
        (0x011B, 5, 1, rational(e, 118, 1)),
        (0x0128, 3, 1, struct.pack(e + "H", 3)),
    ] + list(extra_ifd0)
    user = b"ASCII\0\0\0Hello   "
    exif_ifd = [
        (0x9003, 2, 20, b"2009:07:14 10:31:45\0"),
        (0x8827, 3, 1, struct.pack(e + "H", 2)),
        (0x9286, 7, len(user), user),
    ]
    ifd1 = None
    thumb = b"\xff\xd8thumbnail\xff\xd9"
    if with_thumb:
        ifd1 = [(0x0201, 4, 1, b"\0\0\0\0"), (0x0202, 4, 1, struct.pack(e + "I", len(thumb)))]
    block = tiff(order, ifd0, exif_ifd, ifd1)
    if with_thumb:
        # Point the thumbnail offset at the bytes appended after the block.
        off = len(block)
        block += thumb
        marker = struct.pack(e + "HHI", 0x0201, 4, 1)
        i = block.index(marker)
        block = block[:i + 8] + struct.pack(e + "I", off) + block[i + 12:]
    payload = b"Exif\0\0" + block
    seg = b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload
    com = b""
    if comment is not None:
        com = b"\xff\xfe" + struct.pack(">H", len(comment) + 2) + comment
    return base[:2] + seg + com + after_app0


open(os.path.join(out, "exif_ii.jpg"), "wb").write(exif_jpeg(b"II", comment=b"a\r\nb\x01"))
open(os.path.join(out, "exif_mm.jpg"), "wb").write(exif_jpeg(b"MM", with_thumb=True))
open(os.path.join(out, "exif_badorient.jpg"), "wb").write(
    exif_jpeg(b"II", extra_ifd0=[(0x0112, 3, 1, struct.pack("<H", 9))]))

open(os.path.join(out, "empty.jpg"), "wb").write(b"")
open(os.path.join(out, "notjpeg.jpg"), "wb").write(b"BM this is not a picture at all" * 4)
# Cut inside the entropy-coded data: libjpeg warns and pads.
sos = base.index(b"\xff\xda")
open(os.path.join(out, "truncated.jpg"), "wb").write(base[:sos + 200])
# Cut inside the tables: libjpeg's error exit runs from deep inside it.
open(os.path.join(out, "cut_header.jpg"), "wb").write(base[:base.index(b"\xff\xc4") + 10])
# A 12-bit precision frame header: refused by the 8-bit library.
sof = base.index(b"\xff\xc0")
bad = bytearray(base)
bad[sof + 4] = 12
open(os.path.join(out, "corrupt_precision.jpg"), "wb").write(bytes(bad))
# A Huffman table with impossible counts.
dht = base.index(b"\xff\xc4")
bad = bytearray(base)
for i in range(dht + 5, dht + 21):
    bad[i] = 0xFF
open(os.path.join(out, "corrupt_huffman.jpg"), "wb").write(bytes(bad))
