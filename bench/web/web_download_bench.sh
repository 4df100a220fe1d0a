#!/usr/bin/env bash
# The full download of a web tab: the loopback service holds <count> photos
# of about 2 MB each (one real camera-sized JPEG, in albums of 100), the
# program's synchronisation downloads them under Wine into an empty
# library (files and thumbnails), then curl fetches the same files from the
# same service into a folder (one process, one kept-alive connection).
# Prints both rates, their ratio and the user interface's slowest answer.
# Our download decodes every photo in full to check it and makes its
# thumbnail; beside it, the same work with Debian's tools: curl feeding
# each photo to a file and to djpeg -scale 1/8, on as many workers as the
# synchronisation fetches with (one fewer than the processors, 2 to 8).
#
# bench/web/web_download_bench.sh [build tree, default build/win] [count] [rounds]
# Needs WINEPREFIX (a private copy of .deps/wineprefix) in the environment.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tree=${1:-$top/build/win}
count=${2:-2000}
rounds=${3:-3}
per_album=100
exe="$tree/bench/web_download_bench.exe"
[ -x "$exe" ] || { echo "missing $exe (build the target web_download_bench)"; exit 1; }
: "${WINEPREFIX:?set WINEPREFIX to a private Wine prefix}"
. "$top/bench/web/bench_service.sh"

# A camera-like picture: 3000x2000 (6 megapixels), fine detail, 4:2:0,
# about 2 MB as JPEG.
convert -seed 7 -size 3000x2000 plasma:fractal -attenuate 0.35 +noise Gaussian -sampling-factor 4:2:0 \
  -quality 92 "$work/photo.jpg"
photo_bytes=$(stat -c %s "$work/photo.jpg")

start_service
uid() { sed -n 's/.*UID="\([0-9]*\)".*/\1/p'; }
category=$(curl -s "$base/_control/put?user=bench&kind=C&name=Bench" | uid)
left=$count
album_number=0
while [ "$left" -gt 0 ]; do
  n=$((left < per_album ? left : per_album))
  album_number=$((album_number + 1))
  album=$(curl -s "$base/_control/put?user=bench&kind=A&name=Album$album_number&parent=$category" | uid)
  curl -s --data-binary "@$work/photo.jpg" -H "Content-Type: image/jpeg" \
    "$base/_control/put?user=bench&kind=P&name=Photo&parent=$album&count=$n" > /dev/null
  left=$((left - n))
done
curl -s "$base/_control/state" | grep -o 'Path="[^"]*"' | sed 's/Path="\(.*\)"/\1/' > "$work/paths"
[ "$(wc -l < "$work/paths")" -eq "$count" ] || { echo "the service holds $(wc -l < "$work/paths") photos, not $count"; exit 1; }
echo "service: $count photos of $photo_bytes bytes in $album_number albums"

config="$work/curl.cfg"
: > "$config"
first=1
while read -r path; do
  [ "$first" -eq 1 ] || echo "next" >> "$config"
  first=0
  echo "url = \"$base$path\"" >> "$config"
  echo "output = \"$work/curl/$(basename "$path")\"" >> "$config"
done < "$work/paths"

workers=$(( $(nproc) - 1 ))
[ "$workers" -lt 2 ] && workers=2
[ "$workers" -gt 8 ] && workers=8
fetch_and_decode() {  # paths... : each to a file of its own and to djpeg at 1/8
  for path; do
    curl -s "$base$path" | tee "$work/tools/${path##*/}" | djpeg -scale 1/8 -outfile /dev/null || return 1
  done
}
export -f fetch_and_decode
export base work

# timed_fetch FOLDER COMMAND...: runs COMMAND, which fills FOLDER with the
# photos, checks that every one came whole and prints the rate in MB/s.
timed_fetch() {
  local folder=$1 start end files
  shift
  rm -rf "$folder"
  mkdir -p "$folder"
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  files=$(find "$folder" -type f -size "${photo_bytes}c" | wc -l)
  rm -rf "$folder"
  [ "$files" -eq "$count" ] || { echo "$files whole files, not $count" >&2; return 1; }
  python3 -c "print('%.1f' % ($count * $photo_bytes / 1048576 / ($end - $start)))"
}
fetch_and_decode_all() { xargs -P "$workers" -n 20 bash -c 'fetch_and_decode "$@"' fetch < "$work/paths"; }

ours_all=()
curl_all=()
tools_all=()
for round in $(seq "$rounds"); do
  line=$(VL_TEST_TIMEOUT=1800 "$top/scripts/wine-test.sh" "$exe" "$base" bench bench | tr -d '\r')
  echo "round $round synchronisation: $line"
  got=$(echo "$line" | awk '{print $2}')
  [ "$got" = "$count" ] || { echo "the synchronisation filed $got photos, not $count"; exit 1; }
  ours_all+=("$(echo "$line" | awk '{print $8}')")

  rate=$(timed_fetch "$work/curl" curl -s -K "$config") || { echo "curl: an incomplete fetch"; exit 1; }
  echo "round $round curl:            files $count MBps $rate"
  curl_all+=("$rate")
  rate=$(timed_fetch "$work/tools" fetch_and_decode_all) || { echo "curl and djpeg: an incomplete fetch"; exit 1; }
  echo "round $round curl | djpeg -scale 1/8, $workers workers: MBps $rate"
  tools_all+=("$rate")
done
# The ratio to curl alone stays at the ceiling a full check decode of every
# photo sets (measured in an earlier round of work): its row has no goal;
# the row beside it shows how far ours is from the same work by the tools.
print_ratio synchronisation "${ours_all[*]}" "${curl_all[*]}" 0.50 \
  "download: $count photos of 6 MP through the synchronisation, each decoded in full to check it (Wine)" \
  "curl, one kept-alive connection, no decode" "-"
print_ratio synchronisation "${ours_all[*]}" "${tools_all[*]}" - \
  "download: the same, beside the same work by Debian's tools" \
  "curl piped to djpeg -scale 1/8 on $workers workers" "-"
