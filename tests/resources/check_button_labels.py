#!/usr/bin/env python3
"""Checks that the picture buttons whose picture is a word can be read at
their real size: every such label the button lists name is drawn as the
build draws it, and its letters must stand inside the face, and a Chinese
label's characters must be tall enough to keep their strokes apart.

    check_button_labels.py <source folder>

Exit status 1 and one line per label that fails.
"""
import glob
import os
import struct
import sys
import tempfile

# A Chinese character shorter than this loses strokes on the screen.
MIN_CJK_INK_HEIGHT = 11
# Letters closer than this to the face's edge run into its rounded border.
MIN_MARGIN = 2


def load_bmp(path):
    """Rows of (r, g, b) from a 24-bit BMP."""
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    if bits != 24:
        raise ValueError("%s: %d bits a pixel, not 24" % (path, bits))
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        start = offset + stride * (abs(height) - 1 - y if height > 0 else y)
        rows.append([tuple(reversed(data[start + 3 * x:start + 3 * x + 3])) for x in range(width)])
    return rows


def ink_box(rows):
    """The box (left, top, right, bottom) of the dark pixels, the label's
    letters (the faces are light, their border mid-blue), or None."""
    box = None
    for y, row in enumerate(rows):
        for x, (r, g, b) in enumerate(row):
            if 0.299 * r + 0.587 * g + 0.114 * b < 90:
                box = (x, y, x, y) if box is None else (
                    min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
    return box


def main(top):
    sys.path.insert(0, os.path.join(top, "resources", "images"))
    import make_button_bitmaps as drawing
    failures = []
    with tempfile.TemporaryDirectory() as out:
        for listing in sorted(glob.glob(os.path.join(top, "resources", "images", "*Bitmaps.txt"))):
            for line in open(listing, encoding="utf-8"):
                fields = line.split()
                if not fields or line.startswith("#") or len(fields) < 4 or "x" not in fields[1]:
                    continue
                try:
                    width, height = (int(v) for v in fields[1].split("x"))
                except ValueError:
                    continue
                what = " ".join(fields[3:])
                if what in drawing.PICTURES or not fields[0].endswith(".bmp"):
                    continue
                path = os.path.join(out, fields[0])
                drawing.draw(path, width, height, fields[2], what)
                box = ink_box(load_bmp(path))
                name = "%s: %s (%r)" % (os.path.basename(listing), fields[0], what)
                if box is None:
                    failures.append("%s: no letters drawn" % name)
                    continue
                left, top_, right, bottom = box
                if min(left, top_, width - 1 - right, height - 1 - bottom) < MIN_MARGIN:
                    failures.append("%s: the letters reach the face's edge (%d..%d x %d..%d of %dx%d)" % (
                        name, left, right, top_, bottom, width, height))
                if not what.isascii() and bottom - top_ + 1 < MIN_CJK_INK_HEIGHT:
                    failures.append("%s: the characters stand %d pixels tall, fewer than %d" % (
                        name, bottom - top_ + 1, MIN_CJK_INK_HEIGHT))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: check_button_labels.py <source folder>")
    sys.exit(main(sys.argv[1]))
