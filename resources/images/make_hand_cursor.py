#!/usr/bin/env python3
"""Draws the program's hand cursor, a 32 x 32 monochrome CUR file with its hot
spot at the tip of the pointing finger, into the path given as the only
argument: the pointer the picture buttons and clickable items show."""
import struct
import sys

# '#' black outline, 'o' white, anything else see-through.
HAND = [
    "     ##",
    "    #oo#",
    "    #oo#",
    "    #oo#",
    "    #oo#",
    "    #oo###",
    "    #oo#oo###",
    "    #oo#oo#oo##",
    " ## #oo#oo#oo#o#",
    "#oo##oooooooo#o#",
    "#ooo#oooooooooo#",
    " #oo#oooooooooo#",
    "  #ooooooooooo#",
    "  #ooooooooooo#",
    "   #oooooooooo#",
    "   #ooooooooo#",
    "    #oooooooo#",
    "    #oooooooo#",
    "    ##########",
]
N = 32
HOT_SPOT = (5, 0)


def rows_of(pick):
    """The 1-bit rows, bottom row first, 4 bytes each: bit set where pick."""
    out = bytearray()
    for y in reversed(range(N)):
        line = HAND[y] if y < len(HAND) else ""
        for byte in range(N // 8):
            value = 0
            for bit in range(8):
                x = byte * 8 + bit
                ch = line[x] if x < len(line) else " "
                if pick(ch):
                    value |= 0x80 >> bit
            out.append(value)
    return bytes(out)


def main():
    # Black where the XOR and AND bits are both 0, white with XOR 1, and
    # the screen left alone where AND is 1 and XOR 0.
    xor = rows_of(lambda ch: ch == "o")
    mask = rows_of(lambda ch: ch not in "#o")
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    header = struct.pack("<IiiHHIIiiII", 40, N, 2 * N, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    image = header + palette + xor + mask
    with open(sys.argv[1], "wb") as out:
        out.write(struct.pack("<HHH", 0, 2, 1))
        out.write(struct.pack("<BBBBHHII", N, N, 2, 0, HOT_SPOT[0], HOT_SPOT[1], len(image), 6 + 16))
        out.write(image)


if __name__ == "__main__":
    main()
