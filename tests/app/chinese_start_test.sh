#!/usr/bin/env bash
# The program's first start on a Chinese system: Wine under the zh_CN.UTF-8
# locale (code page 936) in a prefix and on a display of this run's own,
# with the fonts the set-up gives the prefixes. The start-up test checks
# the code page and that the settings and the album list take the Chinese
# language file; the screen is saved as screenshots/first-tab-chinese.png
# under the working folder.
# Usage: chinese_start_test.sh <source folder> <test program> <working folder>
set -uo pipefail
top=$1 program=$2 work=$3
. "$top/scripts/chinese-session.sh"
chinese_session_begin "$work/chinese-start" || exit 1
cd "$work" || exit 1
mkdir -p screenshots
ready=screenshots/first-tab-chinese.ready
shot=$work/screenshots/first-tab-chinese.png
rm -f "$ready" "$shot"
VL_EXPECT_ANSI_CODE_PAGE=936 VL_SCREEN_READY_FILE="${ready//\//\\}" timeout 200 wine "$program" --gtest_brief=1 \
  --gtest_filter='ProgramStartTest.FirstTabShowsItsAlbumInTheSystemsLanguageWithThumbnailsInRows' &
test_pid=$!
# The screen as the program shows it, once the test says it is painted.
while kill -0 "$test_pid" 2>/dev/null; do
  if [ -f "$ready" ]; then
    xwd -root -silent -display "$DISPLAY" | convert-im6.q16 xwd:- "$shot" && echo "screenshot: $shot"
    rm -f "$ready"
  fi
  sleep 0.2
done
wait "$test_pid"
status=$?
if [ $status -eq 0 ] && [ ! -f "$shot" ]; then
  echo "the test gave no moment for the screenshot" >&2
  status=1
fi
exit $status
