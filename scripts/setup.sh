#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine to build, test and benchmark Vellumar.
#
# Run as root (or through sudo). Idempotent: every step leaves a stamp in
# .deps/stamps and is skipped the next time, so a second run takes seconds.
# The stamps of the source-package builds hold the version they were built
# from; a change of the pinned version below rebuilds them.
# `setup.sh --check` changes nothing (and needs no root): it exits 0 when
# the set-up is complete and current, 1 when this script has work to do.
# A part's name after the options does that part only (and checks only it):
#   packages   step 1's build tools: all the native tree needs;
#   libraries  steps 1-4 (with the build tools): all the Windows trees need
#              to build;
#   prefix     step 1's run tools, steps 5 and 6: all the Windows tests,
#              `make run` and the benchmarks need beyond the build;
#   converters steps 1 and 2's build tools and source packages, step 7:
#              the ffmpeg.exe the program ships (the Windows build does
#              not need it; its tests and `make run` do).
# CI runs the parts side by side with the builds: the run tools (Wine,
# Chromium, the yardsticks; most of the download) install while the
# libraries and the trees build, and the converters build beside them.
#
# What it does:
#   1. installs the Debian packages the build, the tests and the benchmarks use;
#   2. adds a deb-src entry for bookworm main in a sources file of its own and
#      fetches the sqlite3, libjpeg-turbo, lame and ffmpeg source packages, at
#      the versions pinned below;
#   3. cross-builds SQLite (from its amalgamation) and libjpeg-turbo (static,
#      SIMD through nasm) for x86_64 MinGW, and their headers for i686 MinGW
#      (the i686 tree is a compile check that links nothing);
#   4. cross-builds GoogleTest for x86_64 MinGW from /usr/src/googletest;
#   5. generates the Chinese locale (zh_CN.UTF-8), under which Wine runs
#      programs with the Chinese code page 936;
#   6. makes a template Wine prefix that each test run copies, with the
#      fonts set up (scripts/wine-fonts.sh);
#   7. cross-builds LAME (static) and then FFmpeg's ffmpeg.exe for x86_64
#      MinGW: one static program that needs only system DLLs, with the
#      decoders and demuxers of the clips the program imports, records and
#      edits, and the FLV1, Motion-JPEG, MPEG-1 video, MP2 and MP3 (LAME)
#      encoders, the FLV, image2 and MPEG-1 system stream muxers the
#      program's conversions write.
# Everything it builds lands under .deps/, which git ignores.
set -euo pipefail

# The source packages built into .deps, as Debian 12 has them: a build is
# the same on every machine, and a new version is taken on purpose (change
# the pin; the next run fetches it and rebuilds what came from it).
SQLITE_VERSION=3.40.1-2+deb12u2
JPEG_VERSION=1:2.1.5-2
# SQLite's Windows build reads and writes each page at an offset it passes
# in the call (an OVERLAPPED structure), and Wine then asks its server about
# a completion port after every page; seeking first costs no request. A
# library's stamp holds the source's version and this choice, so a change of
# either builds it again.
SQLITE_WIN_FLAGS="-DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_WIN32_NO_OVERLAPPED"
SQLITE_CROSS="$SQLITE_VERSION+no-overlapped"
FFMPEG_VERSION=7:5.1.9-0+deb12u1
LAME_VERSION=3.100-6
# LAME's encoding library alone goes into ffmpeg.exe (its decoder half and
# the lame program go unused). It is compiled without its configure script,
# whose chain of small compiler runs took two minutes beside a busy build
# (and left the library unoptimised): these are the answers that script
# gives for MinGW, which its sources read.
LAME_CFLAGS="-O2 -DSTDC_HEADERS -DHAVE_ERRNO_H -DHAVE_FCNTL_H -DHAVE_STDINT_H -DHAVE_INTTYPES_H -DHAVE_XMMINTRIN_H -DTAKEHIRO_IEEE754_HACK -DUSE_FAST_LOG -Dieee754_float32_t=float"
# What ffmpeg.exe holds. FFmpeg's configure runs serially, and each
# component it knows costs it time: it starts from nothing and enables only
# what the program asks of it. The decoders and demuxers read every clip
# the video import takes (*.avi, *.mpg: Motion-JPEG and PCM as the program
# records and edits them, the usual AVI video and sound codecs, MPEG-1/2
# program and elementary streams with MPEG audio, AC-3 or LPCM) and the
# .flv the conversion wrote, whose first frame becomes the clip's picture.
# The encoders and muxers write the .flv of the web upload, its picture,
# and an edited MPEG clip again as MPEG (MPEG-1 video and MP2 sound in an
# MPEG-1 system stream). The filters are those the ffmpeg tool inserts to
# convert pixel format, size and sample rate, and to cut (-t). LAME is LGPL
# as FFmpeg is without --enable-gpl: no GPL part goes in. -static takes
# libgcc and the C runtime's extras into the program; threads are Windows'
# own. windows.h is most of the time of thirty of configure's checks and of
# many a small source's compile; in its lean form it still declares all
# FFmpeg uses (the configuration comes out the same), and configure takes a
# sixth less time.
ffmpeg_decoders=(
  mjpeg mpeg1video mpeg2video mpeg4 msmpeg4v1 msmpeg4v2 msmpeg4v3 h263 h264
  cinepak msvideo1 msrle rawvideo dvvideo huffyuv flv
  pcm_u8 pcm_s16le pcm_s16be pcm_s24le pcm_s32le pcm_f32le pcm_alaw pcm_mulaw pcm_dvd
  adpcm_ms adpcm_ima_wav mp1 mp1float mp2 mp2float mp3 mp3float ac3 aac gsm gsm_ms
)
# shellcheck disable=SC2054 # FFmpeg's lists are comma-separated
FFMPEG_CONFIGURE=(
  --enable-cross-compile --target-os=mingw32 --arch=x86_64
  --cross-prefix=x86_64-w64-mingw32- --cc=x86_64-w64-mingw32-gcc-posix
  --disable-everything --disable-autodetect --disable-doc --disable-network --disable-debug
  --disable-shared --enable-static --disable-ffplay --disable-ffprobe
  --disable-avdevice --disable-postproc --enable-w32threads --enable-libmp3lame
  --extra-cflags=-DWIN32_LEAN_AND_MEAN
  --enable-protocol=file,pipe
  --enable-demuxer=avi,mpegps,mpegvideo,flv
  --enable-muxer=flv,image2,mpeg1system
  "--enable-decoder=$(IFS=,; echo "${ffmpeg_decoders[*]}")"
  --enable-encoder=flv,mjpeg,libmp3lame,mpeg1video,mp2
  --enable-parser=mpegvideo,mpegaudio,mpeg4video,h263,h264,mjpeg,ac3,aac,gsm,dvd_nav
  --enable-filter=format,aformat,scale,aresample,null,anull,trim,atrim,hflip,vflip,transpose
)
# A converter's stamp holds its version and configuration, FFmpeg's LAME's
# too: a change of any of them builds it again.
LAME_STAMP="$LAME_VERSION $LAME_CFLAGS"
FFMPEG_STAMP="$FFMPEG_VERSION ${FFMPEG_CONFIGURE[*]} lame $LAME_STAMP"

top=$(cd "$(dirname "$0")/.." && pwd)
deps="$top/.deps"
stamps="$deps/stamps"
jobs=$(nproc)

say() { printf '\n== %s\n' "$*" >&2; }
# done_ NAME [VERSION]: the step has run (from that source package version,
# when given).
done_() { [ -f "$stamps/$1" ] && [ "$(cat "$stamps/$1")" = "${2:-}" ]; }
mark() { printf '%s' "${2:-}" >"$stamps/$1"; }

# What the builds need: compilers, build tools, the native libraries'
# headers, what fetches and builds the source packages, and every tool a
# build runs. The native tree makes its test pictures with cjpeg, djpeg and
# ImageMagick; the Windows tree draws the program's button and tab pictures
# with ImageMagick, its captions in DejaVu and, for the Chinese pictures,
# WenQuanYi (without that font they silently carry the English captions).
tool_packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev tcl nasm git
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  python3 googletest libgtest-dev libgmock-dev libsqlite3-dev libjpeg62-turbo-dev
  clang libclang-rt-14-dev
  libjpeg-turbo-progs imagemagick fonts-dejavu-core fonts-wqy-microhei
)
# What the programs, the tests and the benchmarks need to run: Wine and a
# display, fonts, the GStreamer plugins behind Wine's DirectShow, Chromium
# for the page templates, and the yardsticks. Wine's DirectShow decodes
# through GStreamer: -libav has the video decoders (MPEG-1/2, MPEG-4, DivX 3,
# Motion-JPEG), -bad the MPEG program stream splitter; MP3 and MPEG audio are
# in -good already.
run_packages=(
  wine wine64 xvfb xauth x11-apps imagemagick fonts-wine
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-plugins-bad
  fonts-dejavu-core fonts-wqy-microhei locales
  sqlite3 libjpeg-turbo-progs libvips-tools ffmpeg
  chromium
)
# The run tools above that the builds run too (tool_packages) stay in this
# list: the prefix part alone still has all a run needs.
# missing_of PACKAGE...: those not installed, one a line. One query for all
# of them: the check runs before every build.
missing_of() {
  dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>&1 |
    awk -v want="$*" '/ install ok installed$/ { have[$1] = 1 }
      END { n = split(want, w, " "); for (i = 1; i <= n; i++) if (!have[w[i]]) print w[i] }'
}

# The steps built from a source package: step, package, pinned version.
versioned=(
  "sqlite-amalgamation sqlite3 $SQLITE_VERSION"
  "sqlite-x86_64 sqlite3 $SQLITE_CROSS"
  "sqlite-i686 sqlite3 $SQLITE_CROSS"
  "jpeg-x86_64 libjpeg-turbo $JPEG_VERSION"
  "jpeg-i686 libjpeg-turbo $JPEG_VERSION"
)
# The description file apt-get source leaves beside the unpacked source.
src_dsc() { echo "$deps/src/${1}_${2#*:}.dsc"; }   # $1 = package, $2 = version
# A stamp from before the versions were recorded is empty; that step was
# built from the one source package fetched then, still in src/. Is it the
# pinned one? ($1 = step, $2 = package, $3 = version)
unversioned_current() { [ -f "$stamps/$1" ] && [ ! -s "$stamps/$1" ] && [ -f "$(src_dsc "$2" "$3")" ]; }

# The template prefix's version: raise it when the prefix must be made
# again (its fonts: scripts/wine-fonts.sh).
. "$top/scripts/wine-fonts.sh"
WINEPREFIX_VERSION=fonts-$wine_fonts_version
chinese_locale() { locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; }
# Where the program's tests and the Windows build find the converter.
ffmpeg_exe="$deps/x86_64-w64-mingw32/bin/ffmpeg.exe"

check=false
if [ "${1:-}" = "--check" ]; then
  check=true
  shift
fi
part=${1:-all}
case $part in
  all | packages | libraries | prefix | converters) ;;
  *) echo "usage: $0 [--check] [packages|libraries|prefix|converters]" >&2; exit 2 ;;
esac
# wants STEP-KIND: the part asked for includes it.
wants() { [ "$part" = all ] || [ "$part" = "$1" ]; }
# The build tools come with every part but the prefix; the run tools with
# the prefix.
wanted=()
if [ "$part" != prefix ]; then wanted+=("${tool_packages[@]}"); fi
if wants prefix; then wanted+=("${run_packages[@]}"); fi
mapfile -t missing < <(missing_of "${wanted[@]}")

if $check; then
  [ ${#missing[@]} -eq 0 ] || exit 1
  if wants prefix; then
    chinese_locale || exit 1
    done_ wineprefix "$WINEPREFIX_VERSION" || exit 1
  fi
  if wants libraries; then
    for step in gtest-x86_64; do done_ "$step" || exit 1; done
    for v in "${versioned[@]}"; do
      read -r step pkg version <<<"$v"
      done_ "$step" "$version" || unversioned_current "$step" "$pkg" "$version" || exit 1
    done
  fi
  if wants converters; then
    done_ lame-x86_64 "$LAME_STAMP" && done_ ffmpeg-x86_64 "$FFMPEG_STAMP" && [ -f "$ffmpeg_exe" ] || exit 1
  fi
  exit 0
fi
mkdir -p "$stamps" "$deps/src"
for v in "${versioned[@]}"; do
  read -r step pkg version <<<"$v"
  if unversioned_current "$step" "$pkg" "$version"; then mark "$step" "$version"; fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# 1. Packages ---------------------------------------------------------------
# The deb-src entry for step 2 goes in before apt reads its lists, so that
# one update serves both. CI runs the parts side by side: each part holds
# a lock file of ours for its whole use of apt (apt-get does not wait for
# another's lock, it fails), and a part that finds the lists updated within
# the hour, after the deb-src entry went in, does not update them again
# under the other's feet.
srclist=/etc/apt/sources.list.d/vellumar-src.sources
add_src_list() {
  say "adding deb-src for bookworm main"
  $SUDO tee "$srclist" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
}
apt_lock() { exec 9>"$deps/apt.lock"; flock 9; }
apt_unlock() { flock -u 9; exec 9>&-; }
apt_update() {   # with apt's lock held
  local now last listed=0
  now=$(date +%s)
  last=$(cat "$stamps/apt-lists" 2>/dev/null || echo 0)
  if [ -f "$srclist" ]; then listed=$(stat -c %Y "$srclist"); fi
  if [ $((now - last)) -lt 3600 ] && [ "$last" -ge "$listed" ]; then return 0; fi
  $SUDO apt-get update -qq
  printf '%s' "$now" >"$stamps/apt-lists"
}
if [ ${#missing[@]} -gt 0 ]; then
  apt_lock
  if [ "$part" != prefix ] && [ ! -f "$srclist" ]; then add_src_list; fi
  apt_update
  # Another part may have installed some of them while this one waited.
  mapfile -t missing < <(missing_of "${missing[@]}")
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing packages: ${missing[*]}"
    # dpkg syncs each file it unpacks, for a machine that may lose power
    # mid-install; on a fresh machine that was a good part of the step.
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
      -o Dpkg::Options::=--force-unsafe-io "${missing[@]}"
  fi
  apt_unlock
fi

[ "$part" = packages ] && exit 0

# 2. Source packages --------------------------------------------------------
if { wants libraries || wants converters; } && [ ! -f "$srclist" ]; then
  apt_lock
  [ -f "$srclist" ] || add_src_list
  apt_update
  apt_unlock
fi

fetch_source() {   # $1 = source package, $2 = version; prints the unpacked folder
  local pkg=$1 version=$2 upstream dir
  upstream=${version#*:}
  upstream=${upstream%-*}
  dir="$deps/src/$pkg-$upstream"
  if [ ! -f "$(src_dsc "$pkg" "$version")" ] || [ ! -d "$dir" ]; then
    say "fetching source package $pkg $version"
    rm -rf "${deps:?}/src/$pkg"-[0-9]* "$deps/src/$pkg"_*
    if ! (cd "$deps/src" && apt_lock && apt-get source -qq "$pkg=$version" >/dev/null); then
      echo "setup: the source package $pkg $version cannot be fetched; Debian offers:" >&2
      apt-cache showsrc "$pkg" | sed -n 's/^Version: /  /p' >&2
      echo "setup: pin one of them in scripts/setup.sh" >&2
      exit 1
    fi
    [ -d "$dir" ] || { echo "setup: $pkg $version did not unpack to $dir" >&2; exit 1; }
  fi
  echo "$dir"
}

# The builds below and the template prefix do not need one another: they
# run side by side, each step's output in a log of its own, shown when the
# step fails. On a small machine most of the gain is the prefix, which
# mostly waits, and SQLite's two single-source compiles.
steps_log="$deps/build/logs"
mkdir -p "$steps_log"
step_pids=()
step_names=()
in_background() {   # in_background NAME FUNCTION: runs the function as a job
  local name=$1
  shift
  ( set -e; "$@" ) >"$steps_log/$name.log" 2>&1 &
  step_pids+=($!)
  step_names+=("$name")
}
wait_for_steps() {
  local i failed=0
  for i in "${!step_pids[@]}"; do
    if ! wait "${step_pids[$i]}"; then
      echo "setup: ${step_names[$i]} failed; its output ($steps_log/${step_names[$i]}.log):" >&2
      tail -n 40 "$steps_log/${step_names[$i]}.log" >&2
      failed=1
    fi
  done
  step_pids=()
  step_names=()
  return $failed
}

# The source packages are fetched one after the other (apt's lock).
if wants libraries; then
  sqlite_src=$(fetch_source sqlite3 "$SQLITE_VERSION")
  jpeg_src=$(fetch_source libjpeg-turbo "$JPEG_VERSION")
fi
converters_due=false
if wants converters && { ! done_ lame-x86_64 "$LAME_STAMP" || ! done_ ffmpeg-x86_64 "$FFMPEG_STAMP" ||
   [ ! -f "$ffmpeg_exe" ]; }; then
  converters_due=true
  lame_src=$(fetch_source lame "$LAME_VERSION")
  ffmpeg_src=$(fetch_source ffmpeg "$FFMPEG_VERSION")
fi

# 3a. SQLite: amalgamation built natively, compiled with MinGW ---------------
sqlite_cross() {   # $1 = arch
  local arch=$1 prefix obj
  say "cross-building SQLite for $arch MinGW"
  prefix="$deps/$arch-w64-mingw32"
  mkdir -p "$prefix/lib" "$prefix/include"
  # The i686 tree compiles the portable libraries and links nothing: it
  # needs the headers only, and SQLite's one source is a minute and a half
  # of a small machine's set-up.
  if [ "$arch" != i686 ]; then
    obj="$deps/build/sqlite-$arch.o"
    # shellcheck disable=SC2086
    "$arch-w64-mingw32-gcc-posix" -O2 $SQLITE_WIN_FLAGS -c "$deps/build/sqlite-amal/sqlite3.c" -o "$obj"
    rm -f "$prefix/lib/libsqlite3.a"
    "$arch-w64-mingw32-ar" rcs "$prefix/lib/libsqlite3.a" "$obj"
  fi
  cp "$deps/build/sqlite-amal/sqlite3.h" "$deps/build/sqlite-amal/sqlite3ext.h" "$prefix/include/"
  mark "sqlite-$arch" "$SQLITE_CROSS"
}
sqlite_all() {
  if ! done_ sqlite-amalgamation "$SQLITE_VERSION"; then
    say "building the SQLite amalgamation"
    rm -rf "$deps/build/sqlite-amal"
    mkdir -p "$deps/build/sqlite-amal"
    # SQLite's own make file for a plain gcc build makes the amalgamation
    # without the configure script, whose hundreds of small compiler runs
    # took over a minute beside a busy build (the file is the same).
    (cd "$deps/build/sqlite-amal" &&
      make -s -f "$sqlite_src/Makefile.linux-gcc" TOP="$sqlite_src" TCLSH_CMD=tclsh sqlite3.c >/dev/null)
    mark sqlite-amalgamation "$SQLITE_VERSION"
  fi
  local arch pids=() status=0 pid
  for arch in x86_64 i686; do
    if ! done_ "sqlite-$arch" "$SQLITE_CROSS"; then
      sqlite_cross "$arch" &
      pids+=($!)
    fi
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  return $status
}

# 3b. libjpeg-turbo with SIMD ------------------------------------------------
jpeg_cross() {   # $1 = arch
  local arch=$1 prefix bdir
  say "cross-building libjpeg-turbo for $arch MinGW"
  prefix="$deps/$arch-w64-mingw32"
  bdir="$deps/build/jpeg-$arch"
  rm -rf "$bdir"
  mkdir -p "$prefix/lib" "$prefix/include"
  cmake -S "$jpeg_src" -B "$bdir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_JPEG8=OFF -DREQUIRE_SIMD=ON >/dev/null
  # The i686 tree links nothing (see sqlite_cross): the configured headers
  # serve it.
  if [ "$arch" != i686 ]; then
    cmake --build "$bdir" -j "$jobs" --target jpeg-static >/dev/null
    cp "$bdir/libjpeg.a" "$prefix/lib/"
  fi
  cp "$bdir/jconfig.h" "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" "$prefix/include/"
  mark "jpeg-$arch" "$JPEG_VERSION"
}

# 4. GoogleTest for Windows -------------------------------------------------
gtest_cross() {
  say "cross-building GoogleTest for x86_64 MinGW"
  local prefix="$deps/x86_64-w64-mingw32" bdir="$deps/build/gtest-x86_64"
  rm -rf "$bdir"
  cmake -S /usr/src/googletest -B "$bdir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$bdir" -j "$jobs" >/dev/null
  cmake --install "$bdir" >/dev/null
  mark gtest-x86_64
}

# 7. The converters ---------------------------------------------------------
# timed WHAT COMMAND...: runs it and says how long it took (the log tells
# where a slow set-up spent its time).
timed() {
  local what=$1 t0=$SECONDS
  shift
  "$@"
  say "$what: $((SECONDS - t0)) s"
}
lame_cross() {
  local prefix="$deps/x86_64-w64-mingw32" bdir="$deps/build/lame-x86_64"
  say "cross-building LAME for x86_64 MinGW"
  rm -rf "$bdir"
  mkdir -p "$bdir" "$prefix/lib" "$prefix/include/lame"
  # The sources its make file compiles into the library, one compiler each.
  # shellcheck disable=SC2016
  timed "LAME compile" xargs -P "$jobs" -n 1 sh -c \
    'x86_64-w64-mingw32-gcc-posix $0 -I"$1/include" -I"$1/libmp3lame" -c "$3" -o "$2/$(basename "$3" .c).o"' \
    "$LAME_CFLAGS" "$lame_src" "$bdir" < <(printf '%s\n' "$lame_src"/libmp3lame/*.c "$lame_src"/libmp3lame/vector/*.c)
  rm -f "$prefix/lib/libmp3lame.a"
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libmp3lame.a" "$bdir"/*.o
  cp "$lame_src/include/lame.h" "$prefix/include/lame/"
  mark lame-x86_64 "$LAME_STAMP"
}
ffmpeg_cross() {
  local prefix="$deps/x86_64-w64-mingw32" bdir="$deps/build/ffmpeg-x86_64"
  say "cross-building FFmpeg's ffmpeg.exe for x86_64 MinGW"
  rm -rf "$bdir"
  mkdir -p "$bdir" "$prefix/bin"
  cd "$bdir"
  timed "FFmpeg configure" "$ffmpeg_src/configure" "${FFMPEG_CONFIGURE[@]}" \
    --extra-cflags="-I$prefix/include" --extra-ldflags="-L$prefix/lib -static" >configure.out
  timed "FFmpeg make" make -j "$jobs" ffmpeg.exe >/dev/null
  # The Windows build copies it into the program folder whenever it sees
  # it: it appears whole.
  cp ffmpeg.exe "$ffmpeg_exe.tmp"
  mv -f "$ffmpeg_exe.tmp" "$ffmpeg_exe"
  mark ffmpeg-x86_64 "$FFMPEG_STAMP"
}
converters_cross() {   # LAME first: FFmpeg's configure looks for it
  if ! done_ lame-x86_64 "$LAME_STAMP"; then lame_cross; fi
  ffmpeg_cross
}

# 6. Template Wine prefix ---------------------------------------------------
make_prefix() {
  say "making the template Wine prefix"
  rm -rf "$deps/wineprefix"
  WINEPREFIX="$deps/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    timeout 300 wineboot -i >/dev/null 2>&1
  WINEPREFIX="$deps/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml=" wine_prefix_fonts "$deps/wineprefix"
  echo "$wine_fonts_version" >"$deps/wineprefix/.vellumar-fonts"
  WINEPREFIX="$deps/wineprefix" timeout 60 wineserver -w || true
  mark wineprefix "$WINEPREFIX_VERSION"
}

if wants libraries; then
  if ! done_ sqlite-amalgamation "$SQLITE_VERSION" || ! done_ sqlite-x86_64 "$SQLITE_CROSS" ||
     ! done_ sqlite-i686 "$SQLITE_CROSS"; then
    in_background sqlite sqlite_all
  fi
  for arch in x86_64 i686; do
    if ! done_ "jpeg-$arch" "$JPEG_VERSION"; then in_background "jpeg-$arch" jpeg_cross "$arch"; fi
  done
  if ! done_ gtest-x86_64; then in_background gtest gtest_cross; fi
fi
if wants prefix && ! done_ wineprefix "$WINEPREFIX_VERSION"; then in_background wineprefix make_prefix; fi
if $converters_due; then in_background converters converters_cross; fi
if [ ${#step_pids[@]} -gt 0 ]; then
  say "building ${step_names[*]} side by side (logs in $steps_log)"
fi

# 5. Chinese locale ---------------------------------------------------------
if wants prefix && ! chinese_locale; then
  say "generating the zh_CN.UTF-8 locale"
  $SUDO localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

wait_for_steps || exit 1

if [ "$part" = all ]; then say "set-up complete"; else say "set-up complete: $part"; fi
