#!/usr/bin/env bash
# Builds the benchmarks without sanitizers (build/bench, native) and in the
# Windows tree, and runs each beside the public tool it is measured against,
# natively and under Wine where the benchmark has a Wine side.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVL_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)"
cmake -S . -B build/benchwin -G Ninja -DCMAKE_BUILD_TYPE=Release -DVL_BUILD_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake >/dev/null
cmake --build build/benchwin -j "$(nproc)"
bin=build/bench/bench
win=build/benchwin/bench

. scripts/wine-session.sh
wine_session_begin "$top/build/benchrun"
trap wine_session_end EXIT

echo "== album database vs the sqlite3 shell"
bash bench/albumdb/albumdb_bench.sh "$bin/bench_albumdb"
echo "== library tab-switch queries vs the sqlite3 shell"
bash bench/library/library_bench.sh "$bin/bench_library" "$win/bench_library.exe"
echo "== thumbnail grid loader vs the image library's decode loop (Wine), three runs; load $(cut -d' ' -f1-3 /proc/loadavg)"
for run in 1 2 3; do
  wine "$win/bench_thumbnails.exe" 10000 || true
done
echo "== JPEG vs djpeg, cjpeg and vipsthumbnail"
bash bench/image/image_bench.sh "$bin/bench_image" "$win/bench_image.exe"
echo "== image operations vs ImageMagick and libvips"
bash bench/imageproc/imageproc_bench.sh "$bin/bench_imageproc" "$win/bench_imageproc.exe"
echo "== import of 12-megapixel photos vs cp and vipsthumbnail (Wine)"
bash bench/import/import_bench.sh "$win/bench_import.exe" 500
echo "== photo editor actions on a 12-megapixel photo vs ImageMagick (Wine)"
bash bench/edit/edit_bench.sh "$win/bench_editor.exe"
echo "== Motion-JPEG compression of a 60 s 640x480 clip vs ffmpeg (one thread)"
bash bench/video/video_bench.sh "$bin/bench_video_compress"
echo "== video effects and transitions, ms per 640x480 frame (native, then Wine)"
"$bin/bench_videofx" 60
wine "$win/bench_videofx.exe" 60 | tr -d '\r'
echo "== timeline render into Motion-JPEG vs ffmpeg (native, one thread)"
bash bench/editengine/render_bench.sh "$bin/bench_timeline_render"
echo "== GIF, BMP and TGA vs ImageMagick"
bash bench/imagecodecs/codec_bench.sh "$bin/bench_imagecodecs"
echo "== ciphers vs openssl"
"$bin/bench_crypt" 50
echo "== uploads through CHttpClient vs curl"
bash bench/web/web_bench.sh build/benchwin 200 2 3
echo "== full download of 2,000 photos through the synchronisation vs curl"
bash bench/web/web_download_bench.sh build/benchwin 2000 3
