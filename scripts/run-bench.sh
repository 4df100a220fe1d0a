#!/usr/bin/env bash
# Builds the benchmarks without sanitizers (build/bench, native) and in the
# Windows tree, and runs each beside the public tool it is measured against,
# natively and under Wine where the benchmark has a Wine side. Ends with one
# table of every benchmark's rows (scripts/bench-table.py), from the run's
# whole output, which stays in build/bench/bench.log.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
mkdir -p build/bench
log=build/bench/bench.log
exec > >(tee "$log") 2>&1
echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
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
bash bench/albumdb/albumdb_bench.sh "$bin/bench_albumdb" || echo "benchmark failed: bench/albumdb/albumdb_bench.sh"
echo "== library tab-switch queries vs the sqlite3 shell"
bash bench/library/library_bench.sh "$bin/bench_library" "$win/bench_library.exe" || echo "benchmark failed: bench/library/library_bench.sh"
echo "== thumbnail grid loader vs the image library's decode loop (Wine), three runs; load $(cut -d' ' -f1-3 /proc/loadavg)"
for run in 1 2 3; do
  wine "$win/bench_thumbnails.exe" 10000 | tr -d '\r' || echo "benchmark failed: bench_thumbnails"
done
echo "== JPEG vs djpeg, cjpeg and vipsthumbnail"
bash bench/image/image_bench.sh "$bin/bench_image" "$win/bench_image.exe" || echo "benchmark failed: bench/image/image_bench.sh"
echo "== image operations vs ImageMagick and libvips"
bash bench/imageproc/imageproc_bench.sh "$bin/bench_imageproc" "$win/bench_imageproc.exe" || echo "benchmark failed: bench/imageproc/imageproc_bench.sh"
echo "== import of 12-megapixel photos vs cp and vipsthumbnail (Wine)"
bash bench/import/import_bench.sh "$win/bench_import.exe" 500 || echo "benchmark failed: bench/import/import_bench.sh"
echo "== a 10 s camera recording at 640x480 with sound: size against uncompressed, frames and sound (Wine)"
wine "$win/bench_camera_record.exe" "$(winepath -w build/benchwin/tests/TestCamera.dll)" \
  "$(winepath -w "$top/build/benchrun/camera.avi")" 10 | tr -d '\r' || echo "benchmark failed: bench_camera_record"
echo "== photo editor actions on a 12-megapixel photo vs ImageMagick (Wine)"
bash bench/edit/edit_bench.sh "$win/bench_editor.exe" || echo "benchmark failed: bench/edit/edit_bench.sh"
echo "== the slide show's next 12-megapixel picture on a 1280x1024 screen vs vipsthumbnail (Wine)"
bash bench/show/show_bench.sh "$win/bench_show.exe" 24 || echo "benchmark failed: bench/show/show_bench.sh"
echo "== Motion-JPEG compression of a 60 s 640x480 clip vs ffmpeg (one thread)"
bash bench/video/video_bench.sh "$bin/bench_video_compress" || echo "benchmark failed: bench/video/video_bench.sh"
echo "== video effects and transitions, ms per 640x480 frame (native, then Wine)"
"$bin/bench_videofx" 60 || echo "benchmark failed: bench_videofx"
wine "$win/bench_videofx.exe" 60 | tr -d '\r' || echo "benchmark failed: bench_videofx.exe"
echo "== timeline render into Motion-JPEG vs ffmpeg (native, one thread)"
bash bench/editengine/render_bench.sh "$bin/bench_timeline_render" || echo "benchmark failed: bench/editengine/render_bench.sh"
echo "== a 60 s 640x480 MPEG-1 clip read frame by frame and rendered to Motion-JPEG vs ffmpeg (one thread, Wine)"
bash bench/media/media_bench.sh "$win/bench_media.exe" || echo "benchmark failed: bench/media/media_bench.sh"
echo "== GIF, BMP and TGA vs ImageMagick"
bash bench/imagecodecs/codec_bench.sh "$bin/bench_imagecodecs" || echo "benchmark failed: bench/imagecodecs/codec_bench.sh"
echo "== ciphers vs openssl"
"$bin/bench_crypt" 50 || echo "benchmark failed: bench_crypt"
echo "== uploads through CHttpClient vs curl"
bash bench/web/web_bench.sh build/benchwin 200 2 3 || echo "benchmark failed: bench/web/web_bench.sh"
echo "== full download of 2,000 photos through the synchronisation vs curl"
bash bench/web/web_download_bench.sh build/benchwin 2000 3 || echo "benchmark failed: bench/web/web_download_bench.sh"
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
python3 scripts/bench-table.py "$log"
