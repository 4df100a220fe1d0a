#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine to build, test and benchmark Vellumar.
#
# Run as root (or through sudo). Idempotent: every step leaves a stamp in
# .deps/stamps and is skipped the next time, so a second run takes seconds.
#
# What it does:
#   1. installs the Debian packages the build, the tests and the benchmarks use;
#   2. adds a deb-src entry for bookworm main in a sources file of its own and
#      fetches the sqlite3 and libjpeg-turbo source packages;
#   3. cross-builds SQLite (from its amalgamation) and libjpeg-turbo (static,
#      SIMD through nasm) for x86_64 MinGW and i686 MinGW;
#   4. cross-builds GoogleTest for x86_64 MinGW from /usr/src/googletest;
#   5. makes a template Wine prefix that each test run copies.
# Everything it builds lands under .deps/, which git ignores.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
deps="$top/.deps"
stamps="$deps/stamps"
mkdir -p "$stamps" "$deps/src"
jobs=$(nproc)

say() { printf '\n== %s\n' "$*" >&2; }
done_() { [ -f "$stamps/$1" ]; }
mark() { touch "$stamps/$1"; }

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# 1. Packages ---------------------------------------------------------------
packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev tcl nasm git
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine wine64 xvfb xauth x11-apps imagemagick fonts-wine
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  python3 googletest libgtest-dev libgmock-dev libsqlite3-dev libjpeg62-turbo-dev
  clang libclang-rt-14-dev fonts-dejavu-core
  sqlite3 libjpeg-turbo-progs libvips-tools
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing packages: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# 2. Source packages --------------------------------------------------------
srclist=/etc/apt/sources.list.d/vellumar-src.sources
if [ ! -f "$srclist" ]; then
  say "adding deb-src for bookworm main"
  $SUDO tee "$srclist" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -qq
fi

fetch_source() {   # $1 = source package, $2 = glob of the unpacked folder
  local dir
  dir=$(ls -d "$deps/src/"$2 2>/dev/null | head -n 1 || true)
  if [ -z "$dir" ]; then
    say "fetching source package $1"
    (cd "$deps/src" && apt-get source -qq "$1" >/dev/null)
    dir=$(ls -d "$deps/src/"$2 | head -n 1)
  fi
  echo "$dir"
}

# 3a. SQLite: amalgamation built natively, compiled with MinGW ---------------
sqlite_src=$(fetch_source sqlite3 'sqlite3-3*/')
if ! done_ sqlite-amalgamation; then
  say "building the SQLite amalgamation"
  rm -rf "$deps/build/sqlite-amal"
  mkdir -p "$deps/build/sqlite-amal"
  (cd "$deps/build/sqlite-amal" && "$sqlite_src/configure" --quiet >/dev/null && make -s sqlite3.c >/dev/null)
  mark sqlite-amalgamation
fi
for arch in x86_64 i686; do
  if ! done_ "sqlite-$arch"; then
    say "cross-building SQLite for $arch MinGW"
    prefix="$deps/$arch-w64-mingw32"
    mkdir -p "$prefix/lib" "$prefix/include"
    obj="$deps/build/sqlite-$arch.o"
    "$arch-w64-mingw32-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION \
      -c "$deps/build/sqlite-amal/sqlite3.c" -o "$obj"
    rm -f "$prefix/lib/libsqlite3.a"
    "$arch-w64-mingw32-ar" rcs "$prefix/lib/libsqlite3.a" "$obj"
    cp "$deps/build/sqlite-amal/sqlite3.h" "$deps/build/sqlite-amal/sqlite3ext.h" "$prefix/include/"
    mark "sqlite-$arch"
  fi
done

# 3b. libjpeg-turbo with SIMD ------------------------------------------------
jpeg_src=$(fetch_source libjpeg-turbo 'libjpeg-turbo-*/')
for arch in x86_64 i686; do
  if ! done_ "jpeg-$arch"; then
    say "cross-building libjpeg-turbo for $arch MinGW"
    prefix="$deps/$arch-w64-mingw32"
    bdir="$deps/build/jpeg-$arch"
    rm -rf "$bdir"
    cmake -S "$jpeg_src" -B "$bdir" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-$arch.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON -DWITH_TURBOJPEG=OFF \
      -DWITH_JPEG8=OFF -DREQUIRE_SIMD=ON >/dev/null
    cmake --build "$bdir" -j "$jobs" --target jpeg-static >/dev/null
    cp "$bdir/libjpeg.a" "$prefix/lib/"
    cp "$bdir/jconfig.h" "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" "$prefix/include/"
    mark "jpeg-$arch"
  fi
done

# 4. GoogleTest for Windows -------------------------------------------------
if ! done_ gtest-x86_64; then
  say "cross-building GoogleTest for x86_64 MinGW"
  prefix="$deps/x86_64-w64-mingw32"
  bdir="$deps/build/gtest-x86_64"
  rm -rf "$bdir"
  cmake -S /usr/src/googletest -B "$bdir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$bdir" -j "$jobs" >/dev/null
  cmake --install "$bdir" >/dev/null
  mark gtest-x86_64
fi

# 5. Template Wine prefix ---------------------------------------------------
if ! done_ wineprefix; then
  say "making the template Wine prefix"
  rm -rf "$deps/wineprefix"
  WINEPREFIX="$deps/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    timeout 300 wineboot -i >/dev/null 2>&1
  WINEPREFIX="$deps/wineprefix" timeout 60 wineserver -w || true
  mark wineprefix
fi

say "set-up complete"
