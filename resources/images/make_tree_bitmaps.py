#!/usr/bin/env python3
"""Draws the category tree's four 20 x 19 pictures into the folder given as
the only argument: a closed and an open folder, a category and a selected
category, each on white (the tree takes white as transparent)."""
import os
import struct
import sys

W, H = 20, 19
WHITE = (255, 255, 255)
EDGE = (0x5B, 0x7F, 0xAE)
FOLDER = (0xF2, 0xC9, 0x4C)
FOLDER_OPEN = (0xF7, 0xDD, 0x8A)
PAGE = (0xE8, 0xF0, 0xFA)
PAGE_SELECTED = (0x4A, 0x7A, 0xB5)


def canvas():
    return [[WHITE] * W for _ in range(H)]


def box(pixels, x0, y0, x1, y1, fill, edge=EDGE):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            border = x in (x0, x1) or y in (y0, y1)
            pixels[y][x] = edge if border else fill


def closed_folder():
    p = canvas()
    box(p, 2, 4, 8, 6, FOLDER)
    box(p, 2, 6, 17, 15, FOLDER)
    return p


def open_folder():
    p = canvas()
    box(p, 2, 4, 8, 6, FOLDER)
    box(p, 2, 6, 15, 15, FOLDER)
    # The open lid leans forward.
    for y in range(9, 16):
        shift = (15 - y) // 2
        for x in range(4 + shift, 18 - (15 - y) // 3):
            border = y in (9, 15) or x == 4 + shift
            p[y][x] = EDGE if border else FOLDER_OPEN
    return p


def category(fill):
    p = canvas()
    box(p, 5, 2, 14, 16, fill)
    for y in (5, 8, 11):
        for x in range(7, 13):
            p[y][x] = EDGE if fill != PAGE_SELECTED else WHITE
    return p


def write_bmp(path, pixels):
    stride = (W * 3 + 3) // 4 * 4
    rows = b""
    for row in reversed(pixels):
        line = b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in row)
        rows += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(struct.pack("<2sIHHI", b"BM", 14 + 40 + len(rows), 0, 0, 14 + 40))
        out.write(header)
        out.write(rows)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    pictures = {
        "TreeClosed.bmp": closed_folder(),
        "TreeOpen.bmp": open_folder(),
        "TreeCategory.bmp": category(PAGE),
        "TreeCategorySelected.bmp": category(PAGE_SELECTED),
    }
    for name, pixels in pictures.items():
        write_bmp(os.path.join(folder, name), pixels)


if __name__ == "__main__":
    main()
