#!/usr/bin/env bash
# Uploads 200 photos of 2 MB each to the loopback web service through
# CHttpClient under Wine, then posts the same files to the same service with
# curl (one process, one kept-alive connection), and prints both rates and
# their ratio.
#
# bench/web/web_bench.sh [build tree, default build/win] [count] [MB each] [rounds]
# Needs WINEPREFIX (a private copy of .deps/wineprefix) in the environment.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tree=${1:-$top/build/win}
count=${2:-200}
size_mb=${3:-2}
rounds=${4:-3}
exe="$tree/bench/web_upload_bench.exe"
[ -x "$exe" ] || { echo "missing $exe (build the target web_upload_bench)"; exit 1; }
: "${WINEPREFIX:?set WINEPREFIX to a private Wine prefix}"
. "$top/bench/web/bench_service.sh"

for i in $(seq 0 $((count - 1))); do
  head -c $((size_mb * 1048576)) /dev/urandom > "$work/$(printf 'photo%03d.jpg' "$i")"
done

start_service --discard

winfolder="Z:$(echo "$work" | tr / '\\')"
# Alternating rounds; the machine may be busy, so the medians are compared.
ours_all=()
curl_all=()
for round in $(seq "$rounds"); do
  line=$(VL_TEST_TIMEOUT=900 "$top/scripts/wine-test.sh" "$exe" "$base" "$winfolder" "$count" | tr -d '\r')
  echo "round $round CHttpClient: $line"
  ours_all+=("$(echo "$line" | awk '{print $6}')")
  album=$(echo "$line" | awk '{print $8}')
  token=$(echo "$line" | awk '{print $10}')
  cookie=$(echo "$line" | awk '{print $12}')

  xml="<Synch Token=\\\"$token\\\"><Action Name=\\\"A\\\" Entity=\\\"P\\\" AUID=\\\"$album\\\"><P Name=\\\"\\\" Notes=\\\"\\\" Date=\\\"\\\" Place=\\\"\\\" Keywords=\\\"\\\" Persons=\\\"\\\" ImageType=\\\"JPG\\\"/></Action></Synch>"
  config="$work/curl.cfg"
  : > "$config"
  for i in $(seq 0 $((count - 1))); do
    [ "$i" -gt 0 ] && echo "next" >> "$config"
    {
      echo "url = \"$base/synch.aspx\""
      echo "header = \"VLXML: $xml\""
      echo "header = \"${cookie%%=*}: ${cookie#*=}\""
      echo "cookie = \"$cookie\""
      echo "header = \"Expect:\""
      echo "data-binary = \"@$work/$(printf 'photo%03d.jpg' "$i")\""
      echo "output = \"/dev/null\""
    } >> "$config"
  done
  before=$(curl -s "$base/_control/state" | grep -o '<P ' | wc -l)
  start=$(date +%s.%N)
  curl -s -K "$config"
  end=$(date +%s.%N)
  after=$(curl -s "$base/_control/state" | grep -o '<P ' | wc -l)
  if [ $((after - before)) -ne "$count" ]; then
    echo "curl stored $((after - before)) photos, not $count: an upload failed"
    exit 1
  fi
  rate=$(python3 -c "print('%.1f' % ($count * $size_mb / ($end - $start)))")
  echo "round $round curl:        bytes $((count * size_mb * 1048576)) seconds $(python3 -c "print('%.3f' % ($end - $start))") MBps $rate"
  curl_all+=("$rate")
done
print_ratio CHttpClient "${ours_all[*]}" "${curl_all[*]}" 0.80 \
  "uploads: $count photos of $size_mb MB to the loopback service through CHttpClient (Wine)" \
  "curl, one kept-alive connection"
