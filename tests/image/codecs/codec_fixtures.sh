#!/usr/bin/env bash
# codec_fixtures.sh OUT [MADE]: puts the codec test pictures into OUT.
# ImageMagick takes most of a minute for them, so MADE, the fixtures folder
# of a tree that made them already (the native test tree's: CI and
# `make build` build it first), serves when its stamp is newer than the
# maker; otherwise they are made here.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
made=${2:-}
if [ -n "$made" ] && [ -d "$made/codecs" ] && [ "$made/stamp" -nt "$here/make_codec_fixtures.py" ]; then
  rm -rf "$out"
  mkdir -p "$(dirname "$out")"
  cp -r "$made/codecs" "$out"
else
  python3 "$here/make_codec_fixtures.py" "$out"
fi
