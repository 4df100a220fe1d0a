#!/usr/bin/env bash
# Puts the tests' own camera and scanner into a Wine prefix (WINEPREFIX,
# else ~/.wine), so the program's camera and scanner screens can be tried
# on a machine without either: the camera filter (build/win/tests/
# TestCamera.dll) is registered with regsvr32 and plays a generated clip,
# the scanner data source takes the place of Wine's SANE source in
# C:\windows\twain_64 (the original is kept as sane.ds.wine) and hands over
# a generated picture. "--remove" takes both out again. Needs `make
# build-win` first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix=${WINEPREFIX:-$HOME/.wine}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
tests=$top/build/win/tests
twain=$prefix/drive_c/windows/twain_64
key='HKCU\Software\Vellumar\TestDevices'

if [ "${1:-}" = "--remove" ]; then
  wine regsvr32 /s /u "$(winepath -w "$tests/TestCamera.dll")" || true
  if [ -f "$twain/sane.ds.wine" ]; then mv -f "$twain/sane.ds.wine" "$twain/sane.ds"; fi
  wine reg delete "$key" /f >/dev/null 2>&1 || true
  exit 0
fi

for f in TestCamera.dll TestScanner.ds; do
  [ -f "$tests/$f" ] || { echo "$tests/$f is missing: run make build-win first" >&2; exit 1; }
done
footage=$prefix/drive_c/vellumar-test-devices
mkdir -p "$footage"
python3 - "$footage" <<'PY'
import struct, sys, os
folder = sys.argv[1]
w, h, frames, rate = 320, 240, 20, 10
stride = (w * 3 + 3) & ~3
def frame(n):
    rows = bytearray()
    for y in range(h):  # bottom-up rows
        row = bytearray()
        for x in range(w):
            top, left = y >= h // 2, x < w // 2
            b, g, r = ((0, 0, 220) if left else (0, 200, 0)) if top else ((210, 0, 0) if left else (240, 240, 240))
            if abs(x - (n * w // frames)) < 6:  # a bar that moves across
                b, g, r = 0, 220, 240
            row += bytes((b, g, r))
        rows += row + b'\0' * (stride - w * 3)
    return bytes(rows)
size = stride * h
def chunk(tag, data):
    return tag + struct.pack('<I', len(data)) + data + (b'\0' if len(data) & 1 else b'')
avih = struct.pack('<14I', 1000000 // rate, size * rate, 0, 0x10, frames, 0, 1, size, w, h, 0, 0, 0, 0)
strh = b'vidsDIB ' + struct.pack('<IHHIIIIIIiI4h', 0, 0, 0, 0, 1, rate, 0, frames, size, -1, 0, 0, 0, w, h)
strf = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, size, 0, 0, 0, 0)
hdrl = b'hdrl' + chunk(b'avih', avih) + chunk(b'LIST', b'strl' + chunk(b'strh', strh) + chunk(b'strf', strf))
movi, index, offset = b'movi', b'', 4
for n in range(frames):
    c = chunk(b'00db', frame(n))
    index += b'00db' + struct.pack('<III', 0x10, offset, size)
    offset += len(c)
    movi += c
body = b'AVI ' + chunk(b'LIST', hdrl) + chunk(b'LIST', movi) + chunk(b'idx1', index)
open(os.path.join(folder, 'camera.avi'), 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
# The scanned page: a warm gradient.
sw, sh = 400, 300
sstride = (sw * 3 + 3) & ~3
bits = bytearray()
for y in range(sh):
    for x in range(sw):
        bits += bytes((60 + y * 120 // sh, 120 + x * 100 // sw, 230))
    bits += b'\0' * (sstride - sw * 3)
info = struct.pack('<IiiHHIIiiII', 40, sw, sh, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
open(os.path.join(folder, 'scan.bmp'), 'wb').write(
    b'BM' + struct.pack('<IHHI', 14 + 40 + len(bits), 0, 0, 54) + info + bytes(bits))
PY
winfolder=$(winepath -w "$footage")
wine reg add "$key" /v CameraFile /d "$winfolder\\camera.avi" /f >/dev/null
wine reg add "$key" /v ScannerFiles /d "$winfolder\\scan.bmp" /f >/dev/null
wine regsvr32 /s "$(winepath -w "$tests/TestCamera.dll")"
mkdir -p "$twain"
if [ -f "$twain/sane.ds" ] && [ ! -f "$twain/sane.ds.wine" ]; then mv "$twain/sane.ds" "$twain/sane.ds.wine"; fi
cp -f "$tests/TestScanner.ds" "$twain/sane.ds"
echo "test camera and scanner installed in $prefix"
