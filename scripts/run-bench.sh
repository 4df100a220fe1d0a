#!/usr/bin/env bash
# Builds the benchmarks without sanitizers (build/bench) and runs each one
# beside the public tool it is measured against.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVL_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)"
bin=build/bench/bench

echo "== album database vs the sqlite3 shell"
bash bench/albumdb/albumdb_bench.sh "$bin/bench_albumdb"
if [ -x "$bin/bench_image" ]; then
  echo "== JPEG vs djpeg, cjpeg and vipsthumbnail"
  bash bench/image/image_bench.sh "$bin/bench_image"
fi
if [ -x "$bin/bench_crypt" ]; then
  echo "== ciphers vs openssl"
  "$bin/bench_crypt"
fi
