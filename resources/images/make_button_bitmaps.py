#!/usr/bin/env python3
"""Draws the picture buttons' bitmaps named in a list into a folder:

    make_button_bitmaps.py <output folder> <list>

Each line of the list: the file, its size (WxH), the face colour and what
it shows: a picture named below, or else a short text drawn as it stands.
A picture is a rounded face on magenta, the buttons' transparent colour;
the face is drawn without smoothing, so no edge pixel mixes with the
magenta and shows as a coloured seam on the screen, and the picture on it
with smoothing, cut to the face. Pictures are drawn in a 24 x 24 box
centred on the face, (0, 0) in its middle, y downwards; on the low buttons
the box is taller than the face.
"""
import math
import os
import subprocess
import sys

CONVERT = os.environ.get("CONVERT", "convert-im6.q16")
# Texts beyond ASCII (the Chinese labels) take the CJK font the set-up
# installs.
CJK_FONT = os.environ.get("CJK_FONT", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")
CJK_POINTS = 13
INK = "#1f3f6b"
EDGE = "#5b7fae"
RED = "#c83232"
GREEN = "#2f8f46"
YELLOW = "#f2c94c"
WHITE = "#ffffff"


def pts(points):
    return " ".join("%.2f,%.2f" % p for p in points)


def arc_points(cx, cy, r, start, end, steps=24):
    """Points of a circle arc, angles in degrees, counter-clockwise on the
    screen for start < end (y grows downwards, so the sine is negated)."""
    out = []
    for i in range(steps + 1):
        a = math.radians(start + (end - start) * i / steps)
        out.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    return out


def arrow_head(tip, direction, size=4.5, colour=INK):
    """A filled triangle whose point is tip, pointing along direction."""
    dx, dy = direction
    n = math.hypot(dx, dy) or 1
    dx, dy = dx / n, dy / n
    back = (tip[0] - dx * size, tip[1] - dy * size)
    left = (back[0] - dy * size * 0.7, back[1] + dx * size * 0.7)
    right = (back[0] + dy * size * 0.7, back[1] - dx * size * 0.7)
    return "stroke none fill '%s' polygon %s " % (colour, pts([tip, left, right]))


def polyline(points, colour=INK, width=2.2):
    return "fill none stroke '%s' stroke-width %.1f stroke-linecap round stroke-linejoin round polyline %s " % (
        colour, width, pts(points))


def turn(clockwise):
    """A card with a curved arrow round it: turning by a quarter."""
    ops = "stroke '%s' stroke-width 1 fill '%s' rectangle -4,-3 4,6 " % (EDGE, WHITE)
    if clockwise:
        arc = arc_points(0, 1, 8.5, 200, -20)
    else:
        arc = arc_points(0, 1, 8.5, -20, 200)
    body = arc[:-3]
    ops += polyline(body)
    end = arc[-1]
    before = arc[-4]
    ops += arrow_head(end, (end[0] - before[0], end[1] - before[1]), 5.5)
    return ops


def flip(vertical):
    """Two triangles mirrored about a dashed axis."""
    ops = ""
    if vertical:
        ops += "stroke none fill '%s' polygon -7,-2 7,-2 0,-10 " % INK
        ops += "stroke '%s' stroke-width 1.4 fill '%s' polygon -7,2 7,2 0,10 " % (INK, WHITE)
        ops += "stroke '%s' stroke-width 1.2 stroke-dasharray 2,2 line -11,0 11,0 " % RED
    else:
        ops += "stroke none fill '%s' polygon -2,-7 -2,7 -10,0 " % INK
        ops += "stroke '%s' stroke-width 1.4 fill '%s' polygon 2,-7 2,7 10,0 " % (INK, WHITE)
        ops += "stroke '%s' stroke-width 1.2 stroke-dasharray 2,2 line 0,-11 0,11 " % RED
    return ops


def sign(plus, x=7, y=-7, colour=INK):
    ops = "stroke '%s' stroke-width 2 stroke-linecap butt line %d,%d %d,%d " % (colour, x - 4, y, x + 4, y)
    if plus:
        ops += "line %d,%d %d,%d " % (x, y - 4, x, y + 4)
    return ops


def gamma(plus):
    """Axes and a tone curve, bent up for more gamma, down for less."""
    ops = polyline([(-9, -9), (-9, 9), (9, 9)], EDGE, 1.4)
    if plus:
        curve = [(-9 + 18 * t, 9 - 18 * t ** 0.45) for t in [i / 16 for i in range(17)]]
    else:
        curve = [(-9 + 18 * t, 9 - 18 * t ** 2.2) for t in [i / 16 for i in range(17)]]
    ops += polyline(curve, INK, 2)
    return ops + sign(plus, 6, -6, RED if plus else INK)


def contrast(plus):
    """A circle half black, half white."""
    ops = "stroke '%s' stroke-width 1.4 fill '%s' circle -3,3 -3,11 " % (INK, WHITE)
    ops += "stroke none fill '%s' path 'M -3,-5 A 8,8 0 0,0 -3,11 Z' " % INK
    return ops + sign(plus, 7, -7)


def light(plus):
    """A sun: bright with a plus, dim with a minus."""
    face = YELLOW if plus else "#9a9a9a"
    rim = "#c7901a" if plus else "#5a5a5a"
    ops = "stroke '%s' stroke-width 1.2 fill '%s' circle -2,2 -2,7 " % (rim, face)
    for i in range(8):
        a = math.radians(i * 45)
        ops += "stroke '%s' stroke-width 1.6 line %.1f,%.1f %.1f,%.1f " % (
            rim, -2 + 7.5 * math.cos(a), 2 + 7.5 * math.sin(a), -2 + 10 * math.cos(a), 2 + 10 * math.sin(a))
    return ops + sign(plus, 7, -7)


def auto_fix():
    """A magic wand with sparkles."""
    ops = "stroke '%s' stroke-width 3 stroke-linecap round line -8,9 4,-3 " % INK
    ops += "stroke '%s' stroke-width 3 line 4,-3 6,-5 " % YELLOW
    for (x, y, r) in [(8, -8, 3.5), (-3, -8, 2.5), (9, 2, 2.5)]:
        ops += "stroke '%s' stroke-width 1.3 line %.1f,%.1f %.1f,%.1f line %.1f,%.1f %.1f,%.1f " % (
            "#d08a00", x - r, y, x + r, y, x, y - r, x, y + r)
    return ops


def red_eye():
    """An eye with a red pupil."""
    ops = "stroke '%s' stroke-width 1.6 fill '%s' path 'M -11,0 Q 0,-10 11,0 Q 0,10 -11,0 Z' " % (INK, WHITE)
    ops += "stroke none fill '%s' circle 0,0 0,5 " % RED
    ops += "fill '#400000' circle 0,0 0,2.2 fill '%s' circle 1.5,-1.5 1.5,-0.6 " % WHITE
    return ops


def crop():
    """The two crop marks."""
    return (polyline([(-5, -11), (-5, 5), (11, 5)], INK, 2.4) +
            polyline([(-11, -5), (5, -5), (5, 11)], EDGE, 2.4))


def scene(sky, hill, sun, frame=EDGE, relief=False):
    """A small landscape: the tints and effects show on it."""
    ops = "stroke '%s' stroke-width 1 fill '%s' rectangle -11,-8 11,9 " % (frame, sky)
    if relief:
        ops += "stroke none fill '#ffffff' polygon -10,8 -3,-2 2,3 6,-1 10,4 10,8 "
        ops += "fill '#555555' polygon -9,9 -2,-1 3,4 7,0 11,5 11,9 "
    ops += "stroke none fill '%s' polygon -10,8 -3,-1 2,4 6,0 10,5 10,8 " % hill
    ops += "fill '%s' circle 5,-4 5,-1.5 " % sun
    return ops


def signature_text():
    """Handwriting on a line: the upright serif face slanted, as the set-up
    installs no italic one."""
    ops = "push graphic-context skewX -14 stroke none fill '%s' font DejaVu-Serif font-size 15 text -9,4 'Ab' " \
        "pop graphic-context " % INK
    curve = [(-10 + 20 * t, 8 + 1.5 * math.sin(t * 12)) for t in [i / 20 for i in range(21)]]
    return ops + polyline(curve, RED, 1.4)


def signature_picture():
    """A picture with a signature in its corner."""
    ops = scene("#cfe3f7", "#6aa56a", YELLOW)
    curve = [(-1 + 10 * t, 5 - 2.5 * math.sin(t * 14)) for t in [i / 20 for i in range(21)]]
    return ops + polyline(curve, RED, 1.3)


def font_choice():
    ops = "stroke none fill '%s' font DejaVu-Serif-Bold font-size 20 text -11,8 'A' " % INK
    return ops + "fill '%s' font DejaVu-Sans font-size 12 text 3,8 'a' " % RED


def disk():
    """A floppy disk: saving."""
    ops = "stroke '%s' stroke-width 1 fill '%s' path 'M -9,-9 L 6,-9 L 9,-6 L 9,9 L -9,9 Z' " % (INK, "#3d6fb0")
    ops += "stroke none fill '%s' rectangle -5,-9 4,-3 " % "#dfe8f4"
    ops += "fill '%s' rectangle 1,-8 3,-4 " % INK
    ops += "fill '%s' rectangle -6,1 6,9 " % WHITE
    ops += "stroke '%s' stroke-width 1 line -4,4 4,4 line -4,6.5 4,6.5 " % EDGE
    return ops


def cross(colour=RED):
    return "stroke '%s' stroke-width 3 stroke-linecap round line -6,-6 6,6 line 6,-6 -6,6 " % colour


def check(colour=GREEN):
    return polyline([(-8, 0), (-3, 6), (8, -7)], colour, 3.2)


def trash():
    """A waste bin: deleting."""
    ops = "stroke '%s' stroke-width 1.2 fill '%s' path 'M -7,-5 L 7,-5 L 5.5,10 L -5.5,10 Z' " % (INK, "#e6e9ef")
    ops += "stroke '%s' stroke-width 1.2 line -2.5,-2 -2,7.5 line 2.5,-2 2,7.5 line 0,-2 0,7.5 " % EDGE
    ops += "stroke none fill '%s' rectangle -9,-8 9,-6 rectangle -3,-10 3,-8 " % INK
    ops += "stroke '%s' stroke-width 2 line 4,-1 12,7 line 12,-1 4,7 " % RED
    return ops


def record():
    return "stroke '%s' stroke-width 1.2 fill '%s' circle 0,0 0,8 " % ("#7a1010", RED)


def stop():
    return "stroke none fill '%s' rectangle -7,-7 7,7 " % INK


def step(forward):
    """A triangle and a bar: to the next or the previous picture."""
    if forward:
        return "stroke none fill '%s' polygon -6,-8 -6,8 6,0 rectangle 6,-8 8.5,8 " % INK
    return "stroke none fill '%s' polygon 6,-8 6,8 -6,0 rectangle -8.5,-8 -6,8 " % INK


def camera():
    """A camera and the drop-down mark of the device menu."""
    ops = "stroke '%s' stroke-width 1.2 fill '%s' roundrectangle -11,-5 5,8 2,2 " % (INK, "#3d6fb0")
    ops += "stroke none fill '%s' rectangle -7,-8 -1,-5 " % INK
    ops += "stroke '%s' stroke-width 1.2 fill '%s' circle -3,1.5 -3,6 " % (WHITE, "#1a2c48")
    ops += "stroke none fill '%s' polygon 6,1 12,1 9,5 " % INK
    return ops


def import_into():
    """An arrow into a tray: taking pictures into the library."""
    ops = polyline([(-10, 3), (-10, 10), (10, 10), (10, 3)], EDGE, 2)
    ops += "stroke '%s' stroke-width 3 line 0,-11 0,1 " % GREEN
    return ops + arrow_head((0, 7), (0, 1), 6, GREEN)


def help_mark():
    ops = "stroke '%s' stroke-width 1.4 fill '%s' circle 0,0 0,10 " % (INK, "#3d6fb0")
    return ops + "stroke none fill '%s' font DejaVu-Sans-Bold font-size 15 text -4.5,6 '?' " % WHITE


def undo(forward):
    """A half turn arrow: back (undo) or forward (redo)."""
    arc = arc_points(0, 3, 8, 220, 0) if forward else arc_points(0, 3, 8, -40, 180)
    ops = polyline(arc[:-3], INK, 2.4)
    return ops + arrow_head(arc[-1], (arc[-1][0] - arc[-4][0], arc[-1][1] - arc[-4][1]), 5.5)


def apply_mark():
    """A picture with a check: keeps the edits so far."""
    return scene("#cfe3f7", "#6aa56a", YELLOW) + polyline([(-4, 3), (0, 7), (9, -6)], GREEN, 3)


def leave():
    """A door with an arrow out of it: leaving the editor."""
    ops = "stroke '%s' stroke-width 1.2 fill '%s' rectangle -9,-10 3,10 " % (INK, "#c9a36a")
    ops += "stroke none fill '%s' circle 0,0 0,1.2 " % INK
    ops += "stroke '%s' stroke-width 2.6 line -1,0 8,0 " % RED
    return ops + arrow_head((12, 0), (1, 0), 5, RED)


def open_picture():
    """A folder with a picture: choosing the signature picture."""
    ops = "stroke '%s' stroke-width 1 fill '%s' path 'M -11,-7 L -4,-7 L -2,-5 L 11,-5 L 11,9 L -11,9 Z' " % (
        INK, "#f0c75a")
    return ops + "fill '%s' rectangle -5,-2 8,6 fill '%s' polygon -4,5 0,1 3,3 5,1 7,5 " % (WHITE, "#6aa56a")


def play():
    return "stroke none fill '%s' polygon -6,-8 -6,8 8,0 " % GREEN


def pause():
    return "stroke none fill '%s' rectangle -7,-8 -2,8 rectangle 2,-8 7,8 " % INK


def film(label=None):
    """A strip of film, with a number on it for the first or second clip."""
    ops = "stroke '%s' stroke-width 1 fill '%s' rectangle -11,-8 11,8 " % (INK, "#3a3a3a")
    for x in (-9, -5, -1, 3, 7):
        ops += "stroke none fill '%s' rectangle %d,-7 %d,-5 rectangle %d,5 %d,7 " % (WHITE, x, x + 2, x, x + 2)
    if label:
        ops += "stroke none fill '%s' font DejaVu-Sans-Bold font-size 10 text -3.5,4 '%s' " % (YELLOW, label)
    return ops


def preview():
    """A strip of film with a play mark on it: the whole edit."""
    return film() + "stroke none fill '%s' polygon -3,-4 -3,4 4,0 " % GREEN


def position_mark(end):
    """A bracket on a time line: where a cut starts or ends."""
    ops = "stroke '%s' stroke-width 2 line -10,6 10,6 " % EDGE
    if end:
        ops += polyline([(-1, -9), (4, -9), (4, 9), (-1, 9)], RED, 2.6)
        return ops + arrow_head((2, -1), (1, 0), 5, INK) + "stroke '%s' stroke-width 2 line -9,-1 -2,-1 " % INK
    ops += polyline([(1, -9), (-4, -9), (-4, 9), (1, 9)], GREEN, 2.6)
    return ops + arrow_head((9, -1), (1, 0), 5, INK) + "stroke '%s' stroke-width 2 line -1,-1 5,-1 " % INK


def browse():
    """An open folder: choosing a file."""
    ops = "stroke '%s' stroke-width 1 fill '%s' path 'M -11,-7 L -4,-7 L -2,-5 L 9,-5 L 9,8 L -11,8 Z' " % (
        INK, "#d9a93a")
    return ops + "stroke '%s' stroke-width 1 fill '%s' polygon -8,-1 12,-1 9,8 -11,8 " % (INK, "#f0c75a")


def change_picture():
    """A picture with two arrows round it: another signature picture."""
    ops = "stroke '%s' stroke-width 1 fill '%s' rectangle -5,-4 5,5 " % (EDGE, "#cfe3f7")
    top = arc_points(0, 0, 10, 160, 20, 12)
    bottom = arc_points(0, 0, 10, -20, -160, 12)
    ops += polyline(top[:-2], INK, 2) + arrow_head(top[-1], (top[-1][0] - top[-3][0], top[-1][1] - top[-3][1]), 4.5)
    ops += polyline(bottom[:-2], INK, 2)
    return ops + arrow_head(bottom[-1], (bottom[-1][0] - bottom[-3][0], bottom[-1][1] - bottom[-3][1]), 4.5)


PICTURES = {
    "turn-right": lambda: turn(True),
    "turn-left": lambda: turn(False),
    "flip": lambda: flip(True),
    "mirror": lambda: flip(False),
    "red-eye": red_eye,
    "crop": crop,
    "gamma-up": lambda: gamma(True),
    "gamma-down": lambda: gamma(False),
    "contrast-up": lambda: contrast(True),
    "contrast-down": lambda: contrast(False),
    "light-up": lambda: light(True),
    "light-down": lambda: light(False),
    "auto-fix": auto_fix,
    "tint-blue": lambda: scene("#9ec0ff", "#2a55c8", "#d8e6ff"),
    "tint-green": lambda: scene("#b8f0b8", "#2f9a2f", "#e8ffe8"),
    "tint-pink": lambda: scene("#ffd0e2", "#d8709a", "#fff0f6"),
    "tint-red": lambda: scene("#ffb0b0", "#c02020", "#ffe6e6"),
    "monochrome": lambda: scene("#d8d8d8", "#505050", "#ffffff"),
    "old-photo": lambda: scene("#ecd9b0", "#8a6a3a", "#fff4dc", "#8a6a3a"),
    "negative": lambda: scene("#30200a", "#95cf95", "#2a2a8a", "#f0f0f0"),
    "relief": lambda: scene("#b4b4b4", "#b4b4b4", "#b4b4b4", "#777777", relief=True),
    "signature-text": signature_text,
    "signature-picture": signature_picture,
    "font": font_choice,
    "save": disk,
    "close": lambda: cross(INK),
    "cancel": lambda: cross(RED),
    "ok": lambda: check(GREEN),
    "delete": trash,
    "record": record,
    "stop": stop,
    "next": lambda: step(True),
    "previous": lambda: step(False),
    "device": camera,
    "import": import_into,
    "help": help_mark,
    "undo": lambda: undo(False),
    "redo": lambda: undo(True),
    "apply": apply_mark,
    "exit": leave,
    "open-picture": open_picture,
    "change-picture": change_picture,
    "play": play,
    "pause": pause,
    "preview": preview,
    "first-video": lambda: film("1"),
    "second-video": lambda: film("2"),
    "mark-start": lambda: position_mark(False),
    "mark-end": lambda: position_mark(True),
    "browse": browse,
}


def draw(path, width, height, face, what):
    size = "%dx%d" % (width, height)
    face_shape = "roundrectangle 1,1 %d,%d 5,5" % (width - 2, height - 2)
    args = [CONVERT, "-size", size, "+antialias", "xc:#ff00ff",
            "-fill", face, "-stroke", EDGE, "-draw", face_shape]
    # The picture goes on a layer of its own that is laid on the face only:
    # a smoothed pixel beyond the face would mix with the magenta and be
    # drawn as a pinkish seam, as the pictures of the low buttons did along
    # their bottom row.
    args += ["(", "-size", size, "xc:none", "-antialias"]
    if what in PICTURES:
        args += ["-draw", "translate %.1f,%.1f %s" % (width / 2.0, height / 2.0, PICTURES[what]())]
    else:
        text = WHITE if face.lower() in ("#505a6e",) else "black"
        font = "DejaVu-Sans"
        points = 10
        if not what.isascii():
            # Chinese characters at the Latin labels' 10 pixels lose their
            # strokes: they take most of the face's height instead.
            points = CJK_POINTS
            if os.path.isfile(CJK_FONT):
                font = CJK_FONT
            else:
                print("make_button_bitmaps.py: no CJK font at %s for %s" % (CJK_FONT, path), file=sys.stderr)
        # No outline: the face's edge colour would smear every stroke.
        args += ["-fill", text, "-stroke", "none", "-font", font, "-pointsize", str(points), "-gravity", "center",
                 "-annotate", "+0+0", what]
    args += [")", "(", "-size", size, "xc:black", "+antialias", "-fill", "white", "-stroke", "white",
             "-draw", face_shape, ")", "-compose", "over", "-composite"]
    args += ["-type", "TrueColor", "BMP3:" + path]
    subprocess.run(args, check=True)


def main(out, listing):
    os.makedirs(out, exist_ok=True)
    for line in open(listing, encoding="utf-8"):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split()
        if len(fields) < 4:
            sys.exit("make_button_bitmaps.py: %s: a line needs file, size, face and picture: %r" % (listing, line))
        name, size, face = fields[:3]
        width, height = (int(v) for v in size.split("x"))
        draw(os.path.join(out, name), width, height, face, " ".join(fields[3:]))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_button_bitmaps.py <output folder> <list>")
    sys.exit(main(sys.argv[1], sys.argv[2]))
