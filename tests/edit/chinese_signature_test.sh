#!/usr/bin/env bash
# The photo editor's signature text on a Chinese system: Wine under the
# zh_CN.UTF-8 locale (code page 936) in a prefix and on a display of this
# run's own, with the fonts the set-up gives the prefixes.
# Usage: chinese_signature_test.sh <source folder> <test program> <working folder>
set -uo pipefail
top=$1 program=$2 work=$3
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  echo "the zh_CN.UTF-8 locale is missing: run scripts/setup.sh" >&2
  exit 1
fi
if ! fc-list :lang=zh family | grep -q .; then
  echo "no CJK font is installed: run scripts/setup.sh" >&2
  exit 1
fi
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
. "$top/scripts/wine-session.sh"
. "$top/scripts/wine-fonts.sh"
dir="$work/chinese-signature"
wine_session_begin "$dir" || exit 1
trap 'wine_session_end; rm -rf "$dir"' EXIT
wine_prefix_fonts "$WINEPREFIX"
cd "$work" || exit 1
VL_EXPECT_ANSI_CODE_PAGE=936 timeout 200 wine "$program" --gtest_brief=1 \
  --gtest_filter='PhotoEditorTest.ChineseSignatureTextIsStampedReadably'
