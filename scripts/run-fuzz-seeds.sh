#!/usr/bin/env bash
# Builds the fuzz tree (build/fuzz, clang with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs every fuzz target once over its
# seeds, so a target that no longer builds, or an input that once passed and
# now crashes, fails CI. It takes about a minute and a half, most of it the
# build.
#
# The seeds are made fresh under build/fuzz/seeds: sound containers from
# the seed writer, the pictures the image tests make at build time
# (tests/image/codecs, with cjpeg and ImageMagick), the slow inputs kept
# in tests/image/codecs/regression, packed DIBs cut from the bitmaps, and
# small FLV files. A longer run of one target, for example:
#   build/fuzz/fuzz/fuzz_image_gif build/fuzz/seeds/fuzz_image_gif -max_total_time=600
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=${JOBS:-$(nproc)}

if ! command -v clang++ >/dev/null; then
  echo "run-fuzz-seeds: clang++ is missing; scripts/setup.sh installs it" >&2
  exit 1
fi

if [ ! -f build/fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DVL_FUZZ=ON -DVL_BUILD_TESTS=OFF >/dev/null
fi
cmake --build build/fuzz -j "$jobs" --target fuzz_all

bin=build/fuzz/fuzz
seeds=build/fuzz/seeds
rm -rf "$seeds"
mkdir -p "$seeds/made/container-raw" "$seeds/made/container-plain"
"$bin/fuzz_container_seeds" "$seeds/made/container-raw" "$seeds/made/container-plain" >/dev/null
python3 tests/image/codecs/make_jpeg_fixtures.py "$seeds/made/jpeg"
# The native test tree's codec pictures serve when they are up to date (CI
# has just built it).
bash tests/image/codecs/codec_fixtures.sh "$seeds/made/codec" build/native/tests/image/fixtures
cp tests/image/codecs/regression/* "$seeds/made/codec/"
# Small FLV files: sound with pictures, and pictures alone (written here:
# ffmpeg is a run tool, and this runs beside the builds).
python3 fuzz/converters/make_flv_seeds.py "$seeds/made/flv"
mkdir -p "$seeds/made/dib"
for f in "$seeds"/made/codec/*.bmp; do
  tail -c +15 "$f" >"$seeds/made/dib/$(basename "$f" .bmp).dib"   # the 14-byte file header off
done

# Each target and the files it starts from. A target missing here fails the
# run, so a new one cannot go unguarded.
declare -A table=(
  [fuzz_container]="container-raw/*"
  [fuzz_container_plain]="container-plain/*"
  [fuzz_image_jpeg]="jpeg/*.jpg"
  [fuzz_image_jpeg_check]="jpeg/*.jpg"
  [fuzz_image_mjpeg]="jpeg/*.jpg"
  [fuzz_image_exif]="jpeg/*.jpg"
  [fuzz_image_gif]="codec/*.gif"
  [fuzz_image_bmp]="codec/*.bmp"
  [fuzz_image_ico]="codec/*.ico"
  [fuzz_image_tga]="codec/*.tga"
  [fuzz_image_pcx]="codec/*.pcx"
  [fuzz_image_wbmp]="codec/*.wbmp"
  [fuzz_image_wmf]="codec/*.wmf"
  [fuzz_image_dib]="dib/*"
  [fuzz_flv]="flv/*.flv"
)

status=0
count=0
for exe in "$bin"/fuzz_*; do
  name=$(basename "$exe")
  [ -x "$exe" ] && [ "$name" != fuzz_container_seeds ] || continue
  if [ -z "${table[$name]:-}" ]; then
    echo "run-fuzz-seeds: $name has no seeds in scripts/run-fuzz-seeds.sh" >&2
    status=1
    continue
  fi
  mkdir -p "$seeds/$name"
  # The glob is meant to expand here.
  # shellcheck disable=SC2086
  cp $seeds/made/${table[$name]} "$seeds/$name/"
  n=$(find "$seeds/$name" -type f | wc -l)
  log="$seeds/$name.log"
  start=${EPOCHREALTIME/./}
  # -runs=0: every seed once, no mutation, so the run is the same each time.
  # A crashing input is saved beside the log, not in the working folder.
  if "$exe" -runs=0 -timeout=60 -artifact_prefix="$seeds/$name-" "$seeds/$name" >"$log" 2>&1; then
    ms=$(((${EPOCHREALTIME/./} - start) / 1000))
    printf '%-22s %4d seeds  %6d ms  ok\n' "$name" "$n" "$ms"
  else
    printf '%-22s %4d seeds  FAILED\n' "$name" "$n"
    tail -n 40 "$log"
    status=1
  fi
  count=$((count + 1))
done
if [ "$count" -eq 0 ]; then
  echo "run-fuzz-seeds: no fuzz target was built" >&2
  status=1
fi
[ $status -eq 0 ] && echo "fuzz seeds: $count targets passed" || echo "fuzz seeds: FAILED"
exit $status
