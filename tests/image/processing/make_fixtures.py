#!/usr/bin/env python3
"""Pictures for the image-operation tests, written by ImageMagick.

A 67 x 131 patterned picture and what ImageMagick makes of it for the
operations it shares exactly with ours (right-angle turns, flip, flop,
negate). Usage: make_fixtures.py OUTDIR
"""
import os
import subprocess
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
W, H = 67, 131
pix = bytearray()
for r in range(H):
    for x in range(W):
        pix += bytes(((x * 7 + 1) & 255, (r * 11 + 2) & 255, ((x ^ r) * 3) & 255))
src = os.path.join(out, "src.ppm")
with open(src, "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (W, H))
    f.write(pix)
convert = "/usr/bin/convert-im6.q16"
env = dict(os.environ, MAGICK_THREAD_LIMIT="1")
for name, args in [("rot90", ["-rotate", "90"]), ("rot270", ["-rotate", "-90"]), ("rot180", ["-rotate", "180"]),
                   ("flip", ["-flip"]), ("flop", ["-flop"]), ("negate", ["-negate"])]:
    subprocess.run([convert, src] + args + ["-depth", "8", os.path.join(out, name + ".ppm")], check=True, env=env)
