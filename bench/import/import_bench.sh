#!/usr/bin/env bash
# The import of a folder of 12-megapixel photos into an album, staging and
# filing, under Wine, beside what the same work costs with the public
# tools in the same run: cp of the files plus vipsthumbnail of them to
# 100x100 on one thread.
#   bench/import/import_bench.sh BENCH_IMPORT_EXE [COUNT]
# COUNT defaults to 500; the photos are made once with ImageMagick and kept
# in build/bench-import-photos (VL_BENCH_PHOTOS), the first COUNT of them
# are measured. VL_BENCH_RUNS runs (default 3) are made one after another;
# the summary takes the median ratio and the largest peak. WINEPREFIX and
# DISPLAY must be set.
set -euo pipefail
exe=$1
count=${2:-500}
runs=${VL_BENCH_RUNS:-3}
here=$(cd "$(dirname "$0")" && pwd)
store=${VL_BENCH_PHOTOS:-$here/../../build/bench-import-photos}
photos=$store/set-$count
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Varied content: four 4000x3000 scenes (plasma, noise, gradients), each
# photo one of them shifted, tinted, turned and marked with a rectangle of
# its own, so that no two encode alike. A photo already made is kept.
mkdir -p "$store/base"
for b in 0 1 2 3; do
  [ -f "$store/base/$b.mpc" ] && continue
  case $b in
    0) convert -size 1000x750 plasma:fractal -resize 4000x3000! "$store/base/0.mpc" ;;
    1) convert -size 4000x3000 gradient:navy-orange -attenuate 0.6 +noise Gaussian "$store/base/1.mpc" ;;
    2) convert -size 1000x750 plasma:green-blue -blur 0x2 -resize 4000x3000! "$store/base/2.mpc" ;;
    3) convert -size 4000x3000 radial-gradient:white-darkred -attenuate 0.3 +noise Poisson "$store/base/3.mpc" ;;
  esac
done
seq 0 $((count - 1)) | xargs -P 4 -I{} sh -c '
  i={}; b=$((i % 4)); out="'"$store"'/IMG_$(printf %04d $i).jpg"
  [ -s "$out" ] && exit 0
  x=$((200 + i * 131 % 3200)); y=$((200 + i * 71 % 2400))
  convert "'"$store"'/base/$b.mpc" -roll +$((i * 97 % 4000))+$((i * 61 % 3000)) \
    -modulate 100,$((80 + i % 40)),$((i * 7 % 200)) -rotate $((i % 2 * 180)) \
    -fill "rgb($((i * 37 % 256)),$((i * 91 % 256)),$((i * 53 % 256)))" \
    -draw "rectangle $x,$y $((x + 300 + i % 5 * 60)),$((y + 200 + i % 3 * 80))" \
    -quality 90 "jpg:$out.part" && mv "$out.part" "$out"'
# The measured folder holds exactly the first COUNT photos (hard links).
rm -rf "$photos"
mkdir -p "$photos"
for i in $(seq 0 $((count - 1))); do
  ln "$store/IMG_$(printf %04d "$i").jpg" "$photos/"
done
bytes=$(du -sbL "$photos" | cut -f1)
echo "photos: $count of 4000x3000 ($((bytes / count / 1024)) KB each on average) in $photos"

# One run: the baseline (copy, then thumbnails of the copies on one
# thread), then ours under Wine in a library of its own. Prints
# "run SECONDS_COPY SECONDS_BASELINE SECONDS_OURS PEAK_MB".
ours() {
  local set=$1 data out
  data=$(mktemp -d -p "$work")
  out=$(wine "$exe" "$(winepath -w "$set")" "$(winepath -w "$data")" | tr -d '\r')
  rm -rf "$data"
  echo "$out" | sed 's/^/  ours: /' >&2
  echo "$out" | awk '$1 == "total" {t = $2} $1 == "peak_mb" {p = $2} END {print t, p}'
}
one_run() {
  local start copy_end end
  rm -rf "$work/copy" "$work/thumbs"
  sync
  start=$(date +%s.%N)
  mkdir -p "$work/copy" "$work/thumbs"
  cp "$photos"/*.jpg "$work/copy/"
  copy_end=$(date +%s.%N)
  VIPS_CONCURRENCY=1 vipsthumbnail --size 100x100 -o "$work/thumbs/%s.jpg" "$work"/copy/*.jpg
  end=$(date +%s.%N)
  rm -rf "$work/copy" "$work/thumbs"
  sync
  echo "run $(python3 -c "print($copy_end - $start, $end - $start)") $(ours "$photos")"
}

results=()
for r in $(seq 1 "$runs"); do
  echo "run $r of $runs (load $(cut -d' ' -f1-3 /proc/loadavg))"
  results+=("$(one_run)")
done
python3 - "$count" "${results[@]}" <<'PY'
import statistics, sys
n = int(sys.argv[1])
rows = [[float(x) for x in line.split()[1:]] for line in sys.argv[2:]]
print(f"{'':<8}{'cp':>8}{'cp+vips':>9}{'ours':>8}{'ratio':>7}{'peak MB':>9}")
for i, (copy, base, total, peak) in enumerate(rows, 1):
    print(f"run {i:<4}{copy:>8.2f}{base:>9.2f}{total:>8.2f}{base / total:>7.2f}{peak:>9.1f}")
ratio = statistics.median(r[1] / r[2] for r in rows)
peak = max(r[3] for r in rows)
print(f"seconds for {n} photos; ratio = (cp + vipsthumbnail on one thread) / ours under Wine, staging and filing")
print(f"median rate ratio ours/baseline: {ratio:.2f} (goal >= 1.5: {'met' if ratio >= 1.5 else 'NOT met'})")
print(f"largest peak memory of ours: {peak:.1f} MB (goal < 200 MB: {'met' if peak < 200 else 'NOT met'})")
PY
