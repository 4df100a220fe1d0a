#!/usr/bin/env bash
# The tab-switch queries of the library, natively and under Wine, beside
# the sqlite3 shell running the same SQL on the same file in the same run:
#   bench/library/library_bench.sh NATIVE_EXE [WINDOWS_EXE] [REPEATS]
# The per-query rows run each statement on its own (one lock per
# statement); "switch, one read" runs the whole switch as the frame does,
# under one read transaction, and decides the goal. Then the first screen's
# query (one album of 25,000 photos in order, read as the grid's fill reads
# it) without and with the order indexes, cold and warm.
# Under Wine, WINEPREFIX and DISPLAY must already be set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../sqlite_shell_time.sh"
native=$1
windows=${2:-}
repeats=${3:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A ours_native ours_wine sql
switch_native=0
switch_wine=0
run() {   # $1 = label, then the command
  local label=$1; shift
  local out
  out=$("$@" | tr -d '\r')
  echo "$out" | grep -E '^(build|runs)' | sed "s/^/$label: /"
  while read -r _ name secs; do
    if [ "$label" = native ]; then ours_native[$name]=$secs; else ours_wine[$name]=$secs; fi
  done < <(echo "$out" | grep '^query ')
  while read -r _ name text; do sql[$name]=$text; done < <(echo "$out" | grep '^sql ')
  echo "$out" | grep -E '^(first-screen|open-making)' | sed "s/^/$label /" >>"$work/first-screen"
  local one
  one=$(echo "$out" | awk '$1 == "switch" {print $3}')
  if [ "$label" = native ]; then switch_native=${one:-0}; else switch_wine=${one:-0}; fi
}
run native "$native" "$work" "$repeats"
if [ -n "$windows" ]; then
  run wine wine "$windows" "$(winepath -w "$work" 2>/dev/null)" "$repeats"
fi

db="$work/VellumarXP.data"
order=(branches categories default-category albums default-album photos)
rows=""
for name in "${order[@]}"; do
  # Ten times the statements, so the shell's start-up, which is taken
  # off, is small beside what is measured.
  for _ in $(seq $((repeats * 10))); do echo "${sql[$name]};"; done >"$work/$name.sql"
  shell=$(python3 -c "print($(sqlite_shell_seconds "$db" "$work/$name.sql") / ($repeats * 10))")
  rows+="$name ${ours_native[$name]} ${ours_wine[$name]:-0} $shell"$'\n'
done
# The whole switch under one read transaction, beside the shell running
# the same six statements in one transaction (ten times as many switches,
# as above).
for _ in $(seq $((repeats * 10))); do
  echo "BEGIN;"
  for name in "${order[@]}"; do echo "${sql[$name]};"; done
  echo "COMMIT;"
done >"$work/switch.sql"
switch_shell=$(python3 -c "print($(sqlite_shell_seconds "$db" "$work/switch.sql") / ($repeats * 10))")
python3 - "$rows" "$switch_native" "$switch_wine" "$switch_shell" <<'PY'
import sys
def row(what, ours, anchor_name, anchor, goal):
    print(f"BENCH-ROW|{what}|{ours * 1e3:.4f}|ms|{anchor_name}|{anchor * 1e3:.4f}|{goal}")
rows = [r.split() for r in sys.argv[1].strip().splitlines()]
print(f"{'query (ms per run)':<20}{'native':>10}{'wine':>10}{'shell':>10}{'native/shell':>14}{'wine/shell':>12}")
tn = tw = ts = 0.0
for name, n, w, s in rows:
    n, w, s = float(n), float(w), float(s)
    tn += n; tw += w; ts += s
    wr = f"{w/s:>12.2f}" if w else f"{'-':>12}"
    print(f"{name:<20}{n*1e3:>10.4f}{w*1e3:>10.4f}{s*1e3:>10.4f}{n/s:>14.2f}{wr}")
wr = f"{tw/ts:>12.2f}" if tw else f"{'-':>12}"
print(f"{'whole tab switch':<20}{tn*1e3:>10.4f}{tw*1e3:>10.4f}{ts*1e3:>10.4f}{tn/ts:>14.2f}{wr}")
sn, sw, ss = (float(x) for x in sys.argv[2:5])
if sn:
    wr = f"{sw/ss:>12.2f}" if sw else f"{'-':>12}"
    print(f"{'switch, one read':<20}{sn*1e3:>10.4f}{sw*1e3:>10.4f}{ss*1e3:>10.4f}{sn/ss:>14.2f}{wr}")
    tn, tw, ts = sn, sw, ss
photos = next(r for r in rows if r[0] == "photos")
row("album query: one album's 50 photos in order (native)", float(photos[1]), "sqlite3 shell", float(photos[3]), "<= 1.2")
# The goal is the native one. Under Wine every read transaction takes and
# drops the file's locks through four requests to the Wine server (about
# 0.2 ms here, against microseconds for the shell's own locks), so the Wine
# rows show where the program stands there, beside a native anchor, with
# the 50 ms of a whole switch as their goal.
if float(photos[2]):
    row("album query: one album's 50 photos in order (Wine)", float(photos[2]), "sqlite3 shell", float(photos[3]), "-")
row("tab switch: six queries, one read (native)", tn, "sqlite3 shell", ts, "<= 1.2")
if tw:
    row("tab switch: six queries, one read (Wine)", tw, "sqlite3 shell", ts, "ours <= 50")
print(f"goal: ratio <= 1.2 and whole tab switch <= 50 ms natively: "
      f"{'met' if tn/ts <= 1.2 and tn < 0.05 else 'NOT met'}"
      + (f"; under Wine, whole tab switch <= 50 ms: {'met' if tw < 0.05 else 'NOT met'}" if tw else ""))
PY

# The first screen's query, before and after the order indexes.
python3 - "$work/first-screen" <<'PY'
import sys
rows = [line.split() for line in open(sys.argv[1])]
print("first screen's query: one album of 25,000 in a library of 100,000 photos, read as the grid's fill reads it")
print(f"{'(ms, best of runs)':<30}{'cold, 1st row':>14}{'cold, all':>11}{'warm, 1st row':>15}{'warm, all':>11}")
for r in rows:
    if r[1] == "first-screen" and len(r) == 7:
        label = f"{r[0]} {r[2]}"
        cold = [float(x) * 1e3 for x in r[3:5]]
        warm = [float(x) * 1e3 for x in r[5:7]]
        cells = [f"{c:>14.2f}" if c else f"{'-':>14}" for c in cold[:1]] + \
                [f"{c:>11.2f}" if c else f"{'-':>11}" for c in cold[1:]]
        print(f"{label:<30}{cells[0]}{cells[1]}{warm[0]:>15.3f}{warm[1]:>11.2f}")
for r in rows:
    if r[1] == "first-screen" and r[2] == "program-call":
        print(f"{r[0]}: the program's own query call, warm, read in full: {float(r[3]) * 1e3:.2f} ms")
    if r[1] == "open-making-indexes":
        print(f"{r[0]}: the open that made the indexes (once per library): {float(r[2]) * 1e3:.0f} ms")
for label in ("native", "wine"):
    t = {r[2]: r for r in rows if r[0] == label and r[1] == "first-screen" and len(r) == 7}
    if "with-index" not in t:
        continue
    for kind, col in (("cold", 4), ("warm", 6)):
        after, before = float(t["with-index"][col]), float(t["without-index"][col])
        if after and before:
            print(f"BENCH-ROW|first screen's query, 25,000-photo album, {kind} ({label})|{after * 1e3:.2f}|ms|"
                  f"same without the order indexes|{before * 1e3:.2f}|-")
PY
