#!/usr/bin/env python3
"""Writes small FLV files into the folder given, the FLV fuzz target's seeds:
an onMetaData tag, Sorenson H.263 pictures (key and inter frames, fixed and
custom sizes), MP3 sound tags, and one file of pictures alone.

Usage: make_flv_seeds.py FOLDER
"""
import os
import struct
import sys


def amf_string(text):
    data = text.encode()
    return struct.pack(">H", len(data)) + data


def amf_number(value):
    return b"\x00" + struct.pack(">d", value)


def metadata(pairs):
    body = b"\x02" + amf_string("onMetaData") + b"\x08" + struct.pack(">I", len(pairs))
    for key, value in pairs:
        body += amf_string(key) + amf_number(value)
    return body + b"\x00\x00\x09"


def bits(fields):
    """(value, width) pairs packed big-endian into bytes, zero-padded."""
    number, count = 0, 0
    for value, width in fields:
        number = (number << width) | (value & ((1 << width) - 1))
        count += width
    pad = (8 - count % 8) % 8
    return (number << pad).to_bytes((count + pad) // 8, "big")


def h263_picture(key, reference, size_code, custom=None):
    fields = [(1, 17), (0, 5), (reference, 8), (size_code, 3)]
    if custom:
        width, height = custom
        field = 8 if size_code == 0 else 16
        fields += [(width, field), (height, field)]
    fields += [(0 if key else 1, 2), (0, 1), (4, 5), (0, 1)]
    frame_type = 1 if key else 2
    return bytes([(frame_type << 4) | 2]) + bits(fields) + bytes(24)


def mp3_sound(frame):
    # MP3 (format 2), 22 kHz, 16-bit, mono; an MPEG-2 layer III frame head.
    return bytes([0x2A]) + b"\xff\xf3\x48\xc4" + bytes([frame & 0xFF]) + bytes(40)


def tag(kind, time_ms, payload):
    head = struct.pack(">B", kind) + len(payload).to_bytes(3, "big")
    head += (time_ms & 0xFFFFFF).to_bytes(3, "big") + bytes([(time_ms >> 24) & 0xFF]) + b"\x00\x00\x00"
    return head + payload + struct.pack(">I", 11 + len(payload))


def flv(tags, audio=True):
    flags = (4 if audio else 0) | 1
    return b"FLV\x01" + bytes([flags]) + struct.pack(">I", 9) + struct.pack(">I", 0) + b"".join(tags)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    tags = [tag(18, 0, metadata([("duration", 1.0), ("width", 64.0), ("height", 48.0)]))]
    for i in range(10):
        tags.append(tag(9, i * 100, h263_picture(i % 4 == 0, i, 0, (64, 48))))
        tags.append(tag(8, i * 100, mp3_sound(i)))
    with open(os.path.join(folder, "av.flv"), "wb") as out:
        out.write(flv(tags))
    tags = [tag(9, i * 200, h263_picture(i % 2 == 0, i, 1 if i % 3 else 5, (300, 20) if i % 3 else None))
            for i in range(5)]
    with open(os.path.join(folder, "video.flv"), "wb") as out:
        out.write(flv(tags, audio=False))


if __name__ == "__main__":
    main(sys.argv[1])
