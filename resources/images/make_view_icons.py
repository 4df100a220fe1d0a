#!/usr/bin/env python3
"""Draws the photo view's eight tool-strip icons (24 x 24, 32-bit with an
AND mask) into the folder given as the only argument, as the ICO files the
resource script names: edit, delete, full edit, mirror, turn left, turn
right, full screen and flip; and the photo editor's four page tabs' icons
(turning, effects, signature and colour), one look each so that the narrow
tabs can be told apart."""
import math
import os
import struct
import sys

N = 24
EDGE = (0x2F, 0x4F, 0x7F)
BLUE = (0x4A, 0x7A, 0xB5)
RED = (0xC8, 0x32, 0x32)
YELLOW = (0xF2, 0xC9, 0x4C)
GREEN = (0x3C, 0xA0, 0x50)


def canvas():
    return [[None] * N for _ in range(N)]


def dot(p, x, y, colour, r=1.2):
    for yy in range(N):
        for xx in range(N):
            if (xx - x) ** 2 + (yy - y) ** 2 <= r * r:
                p[yy][xx] = colour


def line(p, x0, y0, x1, y1, colour, r=1.2):
    steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 3) + 1
    for i in range(steps + 1):
        t = i / steps
        dot(p, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, colour, r)


def triangle(p, a, b, c, colour):
    def side(p1, p2, x, y):
        return (x - p2[0]) * (p1[1] - p2[1]) - (p1[0] - p2[0]) * (y - p2[1])
    for y in range(N):
        for x in range(N):
            d1, d2, d3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
            if not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0)):
                p[y][x] = colour


def arc(p, cx, cy, radius, start, end, colour):
    for i in range(61):
        a = math.radians(start + (end - start) * i / 60)
        dot(p, cx + radius * math.cos(a), cy - radius * math.sin(a), colour, 1.3)


def edit():
    p = canvas()
    line(p, 5, 18, 17, 6, YELLOW, 2.2)
    line(p, 17, 6, 19, 4, RED, 2.0)
    triangle(p, (3, 21), (4, 16), (8, 20), EDGE)
    return p


def delete():
    p = canvas()
    line(p, 5, 5, 18, 18, RED, 2.0)
    line(p, 18, 5, 5, 18, RED, 2.0)
    return p


def full_edit():
    p = canvas()
    for y in range(N):
        for x in range(N):
            if (x - 11.5) ** 2 + (y - 12) ** 2 <= 80:
                p[y][x] = (0xE8, 0xD8, 0xB0)
    for (x, y, c) in ((8, 8, RED), (14, 7, BLUE), (7, 14, GREEN), (15, 15, YELLOW)):
        dot(p, x, y, c, 2.0)
    return p


def mirror():
    p = canvas()
    triangle(p, (2, 12), (10, 5), (10, 19), BLUE)
    triangle(p, (21, 12), (13, 5), (13, 19), EDGE)
    return p


def flip():
    p = canvas()
    triangle(p, (12, 2), (5, 10), (19, 10), BLUE)
    triangle(p, (12, 21), (5, 13), (19, 13), EDGE)
    return p


def turn(left):
    p = canvas()
    if left:
        arc(p, 12, 13, 7, -60, 150, BLUE)
        triangle(p, (1, 8), (9, 6), (6, 14), BLUE)
    else:
        arc(p, 11, 13, 7, 30, 240, BLUE)
        triangle(p, (22, 8), (14, 6), (17, 14), BLUE)
    return p


def full_screen():
    p = canvas()
    for x in range(3, 21):
        for y in (4, 19):
            p[y][x] = EDGE
    for y in range(4, 20):
        for x in (3, 20):
            p[y][x] = EDGE
    for y in range(6, 18):
        for x in range(5, 19):
            p[y][x] = (0xBF, 0xD8, 0xF2)
    return p


def page_effects():
    """A landscape with a star: the effects page."""
    p = canvas()
    for y in range(5, 20):
        for x in range(2, 22):
            p[y][x] = (0xCF, 0xE3, 0xF7)
    triangle(p, (2, 19), (9, 9), (15, 19), GREEN)
    triangle(p, (10, 19), (16, 12), (21, 19), (0x2F, 0x7A, 0x40))
    for (x0, y0, x1, y1) in ((17, 2, 17, 10), (13, 6, 21, 6), (14, 3, 20, 9), (20, 3, 14, 9)):
        line(p, x0, y0, x1, y1, YELLOW, 0.9)
    return p


def page_signature():
    """A pen writing a line: the signature page."""
    p = canvas()
    for i in range(17):
        x = 2 + i
        dot(p, x, 19 + 1.5 * math.sin(i * 0.8), RED, 0.9)
    line(p, 9, 15, 19, 3, EDGE, 1.8)
    triangle(p, (7, 18), (8, 13), (11, 16), (0x20, 0x20, 0x20))
    return p


def page_colour():
    """Three overlapping discs of colour: the colour page."""
    p = canvas()
    for (cx, cy, c) in ((9, 9, RED), (15, 9, GREEN), (12, 15, BLUE)):
        for y in range(N):
            for x in range(N):
                if (x - cx) ** 2 + (y - cy) ** 2 <= 30:
                    p[y][x] = c
    return p


def write_ico(path, p):
    xor = b""
    for y in range(N - 1, -1, -1):
        for x in range(N):
            c = p[y][x]
            xor += bytes((c[2], c[1], c[0], 255)) if c else bytes((0, 0, 0, 0))
    stride = ((N + 31) // 32) * 4
    mask = b""
    for y in range(N - 1, -1, -1):
        row = 0
        bits = bytearray(stride)
        for x in range(N):
            if p[y][x] is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    header = struct.pack("<IiiHHIIiiII", 40, N, 2 * N, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    with open(path, "wb") as out:
        out.write(struct.pack("<HHH", 0, 1, 1))
        out.write(struct.pack("<BBBBHHII", N, N, 0, 0, 1, 32, len(image), 6 + 16))
        out.write(image)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    icons = {
        "PhotoEdit.ico": edit(), "PhotoDelete.ico": delete(), "PhotoFullEdit.ico": full_edit(),
        "PhotoMirror.ico": mirror(), "PhotoTurnLeft.ico": turn(True), "PhotoTurnRight.ico": turn(False),
        "PhotoFullScreen.ico": full_screen(), "PhotoFlip.ico": flip(),
        "EditPageTurn.ico": turn(False), "EditPageEffects.ico": page_effects(),
        "EditPageSignature.ico": page_signature(), "EditPageColour.ico": page_colour(),
    }
    for name, pixels in icons.items():
        write_ico(os.path.join(folder, name), pixels)


if __name__ == "__main__":
    main(sys.argv[1])
