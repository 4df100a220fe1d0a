#!/usr/bin/env bash
# The full-screen slide show's step to the next picture on a 1280x1024
# screen, under Wine, beside the same work done by Debian's tools, one
# picture at a time.
#   ours: the screen saver's show (bench_show.exe): the photo's row, its
#         enciphered container deciphered, the plain copy written for the
#         show, decoded whole, fitted to the screen (bilinear) and painted;
#   vipsthumbnail --size 1280x1024 on one thread: the plain JPEG decoded with
#         shrink on load, fitted (lanczos) and written as a PPM, one process
#         a picture, less the tool's own start-up (its run on a 64x48 JPEG,
#         the median of five, measured beside it: loading its modules takes
#         longer than many a picture).
# Per picture: the median and the worst step of each side.
#   bench/show/show_bench.sh BENCH_SHOW_EXE [COUNT]
# COUNT (24 by default) 12-megapixel photos are made once by
# bench/make_photos.sh into build/bench-import-photos (VL_BENCH_PHOTOS), the
# store the import benchmark uses. WINEPREFIX and DISPLAY must be set; the
# display is 1280x1024 (scripts/wine-session.sh).
set -euo pipefail
exe=$1
count=${2:-24}
here=$(cd "$(dirname "$0")" && pwd)
store=${VL_BENCH_PHOTOS:-$here/../../build/bench-import-photos}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$here/../make_photos.sh" "$store" "$count"
mkdir -p "$work/photos" "$work/data" "$work/out"
for i in $(seq 0 $((count - 1))); do
  ln "$store/IMG_$(printf %04d "$i").jpg" "$work/photos/" 2>/dev/null ||
    cp "$store/IMG_$(printf %04d "$i").jpg" "$work/photos/"
done
bytes=$(du -sbL "$work/photos" | cut -f1)
echo "photos: $count of 4000x3000 ($((bytes / count / 1024)) KB each on average)"

# The anchor: each picture on its own, read once before so that both sides
# find the files in the cache; times in microseconds.
cat "$work/photos"/*.jpg >/dev/null
thumb() {
  local t0 t1
  t0=$(date +%s%N)
  VIPS_CONCURRENCY=1 vipsthumbnail --size 1280x1024 -o "$work/out/%s.ppm" "$1"
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000 ))
}
convert -size 64x48 xc:gray "$work/tiny.jpg"
startup_us=()
for i in 1 2 3 4 5; do
  startup_us+=("$(thumb "$work/tiny.jpg")")
done
vips_us=()
for f in "$work/photos"/*.jpg; do
  vips_us+=("$(thumb "$f")")
done
made=$(find "$work/out" -name 'IMG_*.ppm' | wc -l)
[ "$made" -eq "$count" ] || { echo "vipsthumbnail made $made pictures, not $count" >&2; exit 1; }

out=$(wine "$exe" "$(winepath -w "$work/photos")" "$(winepath -w "$work/data")" "$count" | tr -d '\r')
echo "$out" | sed 's/^/  ours: /'

python3 - "$count" "${startup_us[*]}" "$out" "${vips_us[@]}" <<'PY'
import statistics, sys
count = int(sys.argv[1])
startup = statistics.median(int(v) / 1000 for v in sys.argv[2].split())
ours = {}
for line in sys.argv[3].splitlines():
    parts = line.split()
    if len(parts) == 3:
        ours[parts[0]] = (float(parts[1]), float(parts[2]))
vips = [int(v) / 1000 - startup for v in sys.argv[4:]]
vips_median, vips_worst = statistics.median(vips), max(vips)
step_median, step_worst = ours["step"]
print(f"ms per next picture, {count} photos   median   worst")
print(f"ours (Wine), whole step          {step_median:8.1f} {step_worst:7.1f}")
print(f"  of it the Photo request        {ours['request'][0]:8.1f} {ours['request'][1]:7.1f}"
      "   (row, container deciphered, copy written)")
print(f"  decode of the photo alone      {ours['decode'][0]:8.1f} {ours['decode'][1]:7.1f}"
      "   (the image library, whole size, separate loop)")
print(f"  one fade frame painted         {ours['fade_frame'][0]:8.1f} {ours['fade_frame'][1]:7.1f}"
      "   (every 40 ms while the picture fades in)")
print(f"vipsthumbnail, start-up out      {vips_median:8.1f} {vips_worst:7.1f}")
print(f"  its start-up, taken out        {startup:8.1f}          (a 64x48 JPEG, median of 5)")
print(f"ratio ours/vipsthumbnail: median {step_median / vips_median:.2f}, worst {step_worst / vips_worst:.2f}")
what = "slide show next picture: 12 MP photo, container deciphered and copied, whole decode, fit to 1280x1024, painted"
anchor = "vipsthumbnail --size 1280x1024, shrink on load, one thread, start-up out"
print(f"BENCH-ROW|{what}; median of {count} (Wine)|{step_median:.1f}|ms|{anchor}|{vips_median:.1f}|-")
print(f"BENCH-ROW|slide show next picture: worst of {count}, as above (Wine)|{step_worst:.1f}|ms|{anchor}|{vips_worst:.1f}|-")
PY
