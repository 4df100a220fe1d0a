#!/usr/bin/env bash
# JPEG benchmark, side by side in one run: our decode vs djpeg (which writes
# to /dev/null) and vs tjbench (libjpeg-turbo's own benchmark, which decodes
# into a buffer it keeps), our encode vs cjpeg at the same quality, our
# thumbnail path vs vipsthumbnail, on 12-megapixel photos made by cjpeg at
# quality 92. Native, and under Wine when a Windows build is given.
#   bench/image/image_bench.sh NATIVE_BENCH_EXE [WINDOWS_BENCH_EXE]
set -euo pipefail
native=$1
win=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
n=4
python3 - "$work" "$n" <<'PY'
import sys, random
out, n = sys.argv[1], int(sys.argv[2])
W, H = 4000, 3000
for k in range(n):
    random.seed(k)
    # Smooth gradients with texture: photo-like entropy, not flat colour.
    row_noise = bytes(random.randrange(0, 24) for _ in range(W * 3 + 64))
    with open(f"{out}/src{k}.ppm", "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (W, H))
        for y in range(H):
            off = (y * 7 + k) % 64
            base = bytes(((x * 255 // W + y // 20 + k * 30) % 256) for x in range(W))
            line = bytearray(W * 3)
            line[0::3] = base
            line[1::3] = bytes((b + y * 255 // H) % 256 for b in base)
            line[2::3] = bytes(255 - b for b in base)
            for i in range(0, W * 3):
                line[i] = (line[i] + row_noise[off + i]) & 255
            f.write(line)
PY
files=()
for k in $(seq 0 $((n - 1))); do
  cjpeg -quality 92 -outfile "$work/photo$k.jpg" "$work/src$k.ppm"
  rm "$work/src$k.ppm"
  files+=("$work/photo$k.jpg")
done
djpeg -outfile "$work/ref.ppm" "${files[0]}"

best_of_3() {  # command... -> best wall time in ms
  local best=
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
    local ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}
each() { for f in "${files[@]}"; do "$@" "$f"; done; }
djpeg_all() { for f in "${files[@]}"; do djpeg -outfile /dev/null "$f"; done; }
cjpeg_all() { for f in "${files[@]}"; do djpeg -outfile "$f.ppm" "$f"; done; }
vips_all() { for f in "${files[@]}"; do vipsthumbnail -s 100x100 -o "$work/%s_v.jpg" "$f"; done; }

cjpeg_all
cjpeg_run() { for f in "${files[@]}"; do cjpeg -quality 92 -outfile "$work/c.jpg" "$f.ppm"; done; }

t_djpeg=$(best_of_3 djpeg_all)
t_cjpeg=$(best_of_3 cjpeg_run)
t_vips=$(best_of_3 vips_all)
# tjbench's decompression rate, as the time of one pass over the photos.
tj_all() {
  for f in "${files[@]}"; do
    tjbench "$f" -benchtime 3 -warmup 1 | sed -n 's/^Decompress.*Frame rate: *\([0-9.]*\) fps.*/\1/p'
  done | python3 -c "import sys; print('%.1f' % sum(1000 / float(l) for l in sys.stdin if l.strip()))"
}
t_tj=$(cd "$work" && tj_all)
ratio() { python3 -c "print(f'{$1/$2:.2f}')"; }
# One row of make bench's closing table (scripts/bench-table.py says the form).
row() { echo "BENCH-ROW|$1|$2|ms|$3|$4|${5:--}"; }

report() {  # label exe [runner]
  local label=$1; shift
  local dec enc th
  dec=$("$@" decode 92 "$work" "${files[@]}" | tr -d "\r")
  enc=$("$@" encode 92 "$work" "${files[@]}" | tr -d "\r")
  th=$("$@" thumb 92 "$work" "${files[@]}" | tr -d "\r")
  printf '%-8s decode %8.1f ms vs djpeg %6d ms  ratio %s\n' "$label" "$dec" "$t_djpeg" "$(ratio "$dec" "$t_djpeg")"
  printf '%-8s decode %8.1f ms vs tjbench %8.1f ms  ratio %s\n' "$label" "$dec" "$t_tj" "$(ratio "$dec" "$t_tj")"
  if [ "$label" = native ]; then
    reuse=$("$@" decode-reuse 92 "$work" "${files[@]}" | tr -d "\r")
    printf '%-8s decode into reused memory %8.1f ms vs tjbench %8.1f ms  ratio %s\n' "$label" "$reuse" "$t_tj" \
      "$(ratio "$reuse" "$t_tj")"
  fi
  printf '%-8s encode %8.1f ms vs cjpeg %6d ms  ratio %s\n' "$label" "$enc" "$t_cjpeg" "$(ratio "$enc" "$t_cjpeg")"
  printf '%-8s thumb  %8.1f ms vs vipsthumbnail %6d ms  ratio %s\n' "$label" "$th" "$t_vips" "$(ratio "$th" "$t_vips")"
  local side=native
  [ "$label" = native ] || side=Wine
  row "thumbnail of $n 12 MP JPEGs to 100x100 ($side)" "$th" vipsthumbnail "$t_vips"
  row "decode, fresh memory, $n 12 MP JPEGs ($side)" "$dec" djpeg "$t_djpeg"
  if [ "$label" = native ]; then
    row "decode into reused memory, $n 12 MP JPEGs (native)" "$reuse" tjbench "$t_tj"
  fi
  row "encode, $n 12 MP JPEGs at quality 92 ($side)" "$enc" cjpeg "$t_cjpeg"
}
echo "$n photos of 4000x3000 at quality 92; best of 3 passes"
report native "$native"
if [ -n "$win" ]; then
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  report wine wine "$win"
fi
