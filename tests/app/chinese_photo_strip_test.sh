#!/usr/bin/env bash
# The photo view's tool strip on a Chinese system: Wine under the
# zh_CN.UTF-8 locale (code page 936), where the previous and next buttons
# carry their Chinese captions at their real widths, in a prefix and on a
# display of this run's own.
# Usage: chinese_photo_strip_test.sh <source folder> <test program> <working folder>
set -uo pipefail
top=$1 program=$2 work=$3
. "$top/scripts/chinese-session.sh"
chinese_session_begin "$work/chinese-photo-strip" || exit 1
cd "$work" || exit 1
VL_EXPECT_ANSI_CODE_PAGE=936 timeout 280 wine "$program" --gtest_brief=1 \
  --gtest_filter='BuiltInLanguages/PhotoStripLayoutTest.*'
