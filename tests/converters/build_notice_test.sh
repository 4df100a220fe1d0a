#!/usr/bin/env bash
# The program tree's build says so when it leaves the program without
# ffmpeg.exe: a small project built with the tree's own
# cmake/ShippedConverters.cmake, a target standing for the program, as a
# cross build for x86_64 Windows. Without the converter in .deps the build
# still succeeds, and every build ends with the warning naming the command
# that makes it; with the converter there it is copied beside the program
# and nothing is said.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $1"
  [ $# -gt 1 ] && printf '%s\n' "$2"
  exit 1
}

mkdir -p "$work/project"
cat >"$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(notice NONE)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY \${CMAKE_BINARY_DIR}/bin)
include("$source_dir/cmake/ShippedConverters.cmake")
add_custom_target(program ALL COMMAND \${CMAKE_COMMAND} -E echo "program built")
# As the top-level list ends; a module without the check builds silently,
# which the checks below catch.
if(COMMAND vl_converters_notice)
  vl_converters_notice()
endif()
CMAKE
cmake -S "$work/project" -B "$work/build" -G Ninja -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
  >"$work/configure.log" 2>&1 || fail "the project does not configure" "$(cat "$work/configure.log")"

# The line number of the last line of $1 that matches $2 (0: none).
last_line() { printf '%s\n' "$1" | grep -n -- "$2" | tail -n 1 | cut -d: -f1 || true; }

for run in first second; do
  out=$(cmake --build "$work/build" 2>&1) || fail "the $run build without ffmpeg.exe failed" "$out"
  built=$(last_line "$out" "program built")
  missing=$(last_line "$out" "ffmpeg.exe is missing")
  command=$(last_line "$out" "make setup-converters")
  [ -n "$built" ] || fail "the $run build did not build the program" "$out"
  [ -n "$missing" ] && [ -n "$command" ] || fail "the $run build did not say that ffmpeg.exe is missing" "$out"
  [ "$missing" -gt "$built" ] || fail "the $run build said it before the program was built" "$out"
done

converter="$work/project/.deps/x86_64-w64-mingw32/bin/ffmpeg.exe"
mkdir -p "$(dirname "$converter")"
printf 'MZ a converter' >"$converter"
out=$(cmake --build "$work/build" 2>&1) || fail "the build with ffmpeg.exe failed" "$out"
cmp -s "$converter" "$work/build/bin/ffmpeg.exe" || fail "ffmpeg.exe was not copied beside the program" "$out"
if printf '%s\n' "$out" | grep -q "ffmpeg.exe is missing"; then
  fail "the build with ffmpeg.exe said it was missing" "$out"
fi
echo "passed"
