#!/usr/bin/env bash
# The import of a folder of 12-megapixel photos into an album, staging and
# filing, under Wine, beside what the same work costs with the public
# tools in the same run: cp of the files plus vipsthumbnail of them to
# 100x100 on one thread.
#   bench/import/import_bench.sh BENCH_IMPORT_EXE [COUNT]
# COUNT defaults to 500; the photos are made once with ImageMagick and kept
# in build/bench-import-photos (VL_BENCH_PHOTOS), the first COUNT of them
# are measured. WINEPREFIX and DISPLAY must be set.
set -euo pipefail
exe=$1
count=${2:-500}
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

# The baseline: copy, then thumbnails of the copies on one thread.
sync
start=$(date +%s.%N)
mkdir -p "$work/copy" "$work/thumbs"
cp "$photos"/*.jpg "$work/copy/"
copy_end=$(date +%s.%N)
VIPS_CONCURRENCY=1 vipsthumbnail --size 100x100 -o "$work/thumbs/%s.jpg" "$work"/copy/*.jpg
end=$(date +%s.%N)
base_copy=$(python3 -c "print($copy_end - $start)")
base_total=$(python3 -c "print($end - $start)")

# Ours under Wine, in a library of its own.
mkdir -p "$work/data"
out=$(wine "$exe" "$(winepath -w "$photos")" "$(winepath -w "$work/data")" | tr -d '\r')
echo "$out" | sed 's/^/ours: /'
stage=$(echo "$out" | awk '$1 == "stage" {print $2}')
file=$(echo "$out" | awk '$1 == "file" {print $2}')
total=$(echo "$out" | awk '$1 == "total" {print $2}')
peak=$(echo "$out" | awk '$1 == "peak_mb" {print $2}')
python3 - "$count" "$base_copy" "$base_total" "$stage" "$file" "$total" "$peak" <<'PY'
import sys
n = int(sys.argv[1])
base_copy, base_total, stage, file, total, peak = (float(x) for x in sys.argv[2:8])
print(f"{'':<34}{'seconds':>10}{'photos/s':>10}")
print(f"{'baseline: cp':<34}{base_copy:>10.2f}")
print(f"{'baseline: cp + vipsthumbnail (1)':<34}{base_total:>10.2f}{n / base_total:>10.1f}")
print(f"{'ours: staging (copy + thumbnail)':<34}{stage:>10.2f}")
print(f"{'ours: filing':<34}{file:>10.2f}")
print(f"{'ours: import under Wine':<34}{total:>10.2f}{n / total:>10.1f}")
ratio = base_total / total
print(f"rate ratio ours/baseline: {ratio:.2f} (goal >= 1.2: {'met' if ratio >= 1.2 else 'NOT met'})")
print(f"peak memory of ours: {peak:.1f} MB (goal < 200 MB: {'met' if peak < 200 else 'NOT met'})")
PY
