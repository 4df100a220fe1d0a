#!/usr/bin/env bash
# The photo editor's signature text, the dialog it is typed in, and the
# editor's button row and labels on a Chinese system: Wine under the
# zh_CN.UTF-8 locale (code page 936) in a prefix and on a display of this
# run's own, with the fonts the set-up gives the prefixes.
# Usage: chinese_editor_test.sh <source folder> <test program> <working folder>
set -uo pipefail
top=$1 program=$2 work=$3
. "$top/scripts/chinese-session.sh"
chinese_session_begin "$work/chinese-editor" || exit 1
cd "$work" || exit 1
VL_EXPECT_ANSI_CODE_PAGE=936 timeout 200 wine "$program" --gtest_brief=1 \
  --gtest_filter='PhotoEditorTest.ChineseSignatureTextIsStampedReadably:PhotoEditorTest.ButtonRowLabels*:PhotoEditorTest.SignatureDialogShowsItsPicturesAndTitleWholeInBothLanguages'
