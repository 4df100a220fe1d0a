#!/usr/bin/env bash
# The import of a folder of 12-megapixel photos into an album, staging and
# filing, under Wine, beside what the same work costs with the public
# tools in the same run: cp of the files plus vipsthumbnail of the copies to
# 100x100, on as many workers (xargs -P) as our import stages on (one fewer
# than the processors). Both sides decode each photo at 1/8 of its size
# (vipsthumbnail's shrink on load, our scaled decode); ours would take a
# camera's embedded thumbnail instead, which these photos do not have.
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

bash "$here/../make_photos.sh" "$store" "$count"
# The measured folder holds exactly the first COUNT photos (hard links).
rm -rf "$photos"
mkdir -p "$photos"
for i in $(seq 0 $((count - 1))); do
  ln "$store/IMG_$(printf %04d "$i").jpg" "$photos/"
done
bytes=$(du -sbL "$photos" | cut -f1)
echo "photos: $count of 4000x3000 ($((bytes / count / 1024)) KB each on average) in $photos"

workers=$(( $(nproc) > 1 ? $(nproc) - 1 : 1 ))
# A worker of the baseline: copies its photos, then makes their thumbnails.
copy_and_thumb() {
  cp "$@" "$work/copy/"
  local copies=()
  for f; do copies+=("$work/copy/${f##*/}"); done
  VIPS_CONCURRENCY=1 vipsthumbnail --size 100x100 -o "$work/thumbs/%s.jpg" "${copies[@]}"
}
export -f copy_and_thumb
export work

# One run: the baseline (copy and thumbnails on $workers workers, ten
# photos to a batch), then ours under Wine in a library of its own. Prints
# "run SECONDS_COPY SECONDS_BASELINE SECONDS_OURS PEAK_MB"; the copy alone is
# timed first, on one thread, for where the time goes.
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
  mkdir -p "$work/copy" "$work/thumbs"
  start=$(date +%s.%N)
  cp "$photos"/*.jpg "$work/copy/"
  copy_end=$(date +%s.%N)
  rm -rf "$work/copy"
  sync
  mkdir -p "$work/copy"
  local base_start
  base_start=$(date +%s.%N)
  find "$photos" -name '*.jpg' | sort | xargs -P "$workers" -n 10 bash -c 'copy_and_thumb "$@"' worker
  end=$(date +%s.%N)
  local made
  made=$(find "$work/thumbs" -name '*.jpg' | wc -l)
  [ "$made" -eq "$count" ] || echo "the baseline made $made thumbnails, not $count" >&2
  rm -rf "$work/copy" "$work/thumbs"
  sync
  echo "run $(python3 -c "print($copy_end - $start, $end - $base_start)") $(ours "$photos")"
}

results=()
for r in $(seq 1 "$runs"); do
  echo "run $r of $runs (load $(cut -d' ' -f1-3 /proc/loadavg))"
  results+=("$(one_run)")
done
python3 - "$count" "$workers" "${results[@]}" <<'PY'
import statistics, sys
n = int(sys.argv[1])
workers = int(sys.argv[2])
del sys.argv[2]
rows = [[float(x) for x in line.split()[1:]] for line in sys.argv[2:]]
print(f"{'':<8}{'cp':>8}{f'cp+vips x{workers}':>14}{'ours':>8}{'ratio':>7}{'peak MB':>9}")
for i, (copy, base, total, peak) in enumerate(rows, 1):
    print(f"run {i:<4}{copy:>8.2f}{base:>14.2f}{total:>8.2f}{base / total:>7.2f}{peak:>9.1f}")
ratio = statistics.median(r[1] / r[2] for r in rows)
peak = max(r[3] for r in rows)
print(f"seconds for {n} photos; ratio = (cp + vipsthumbnail on {workers} workers) / ours under Wine, staging "
      f"and filing; cp alone on one thread for where the time goes")
print(f"median rate ratio ours/baseline: {ratio:.2f} (goal >= 1.0: {'met' if ratio >= 1.0 else 'NOT met'})")
print(f"largest peak memory of ours: {peak:.1f} MB (goal < 200 MB: {'met' if peak < 200 else 'NOT met'})")
# The closing table's rows (scripts/bench-table.py says the form): the
# median run's rates.
mid = sorted(rows, key=lambda r: r[1] / r[2])[len(rows) // 2]
print(f"BENCH-ROW|import: {n} 12 MP JPEGs copied, thumbnail from a 1/8 decode (the camera's embedded one when "
      f"there is one: none here), staged on {workers} threads and filed (Wine)|{n / mid[2]:.1f}|photos/s|"
      f"cp + vipsthumbnail (1/8 shrink on load) on {workers} workers|{n / mid[1]:.1f}|>= 1.0")
print(f"BENCH-ROW|import: largest peak memory of ours (Wine)|{peak:.1f}|MB|-|-|ours <= 200")
PY
