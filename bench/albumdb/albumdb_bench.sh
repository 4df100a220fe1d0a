#!/usr/bin/env bash
# The album database benchmark beside the sqlite3 shell, in one run:
#   bench/albumdb/albumdb_bench.sh BENCH_ALBUMDB_EXE [REPEATS]
# Both run the same SQL text on the same file the same number of times; the
# shell's own start-up (an empty script) is subtracted from its time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../sqlite_shell_time.sh"
exe=$1
repeats=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$("$exe" "$work" "$repeats")
echo "$out" | grep -v '^sql-'
db="$work/VellumarXP.data"
list_sql=$(echo "$out" | sed -n 's/^sql-list //p')
count_sql=$(echo "$out" | sed -n 's/^sql-count //p')
ours_list=$(echo "$out" | sed -n 's/^list \([0-9.]*\) s.*/\1/p')
ours_count=$(echo "$out" | sed -n 's/^count \([0-9.]*\) s.*/\1/p')

for _ in $(seq "$repeats"); do echo "$list_sql;"; done >"$work/list.sql"
for _ in $(seq $((repeats * 10))); do echo "$count_sql;"; done >"$work/count.sql"
shell_list=$(sqlite_shell_seconds "$db" "$work/list.sql")
shell_count=$(sqlite_shell_seconds "$db" "$work/count.sql")
python3 - "$ours_list" "$shell_list" "$ours_count" "$shell_count" "$repeats" <<'PY'
import sys
ol, sl, oc, sc, n = map(float, sys.argv[1:])
print(f"{'query':<34}{'ours (ms/run)':>15}{'sqlite3 shell':>15}{'ratio':>8}")
print(f"{'one album, photos in order':<34}{ol/n*1e3:>15.4f}{sl/n*1e3:>15.4f}{ol/sl:>8.2f}")
print(f"{'albums of a category (count)':<34}{oc/(n*10)*1e3:>15.4f}{sc/(n*10)*1e3:>15.4f}{oc/sc:>8.2f}")
PY
