# Shared by the benchmarks that set a program's queries beside the sqlite3
# shell: source it, then
#   sqlite_shell_seconds DB SCRIPT   best of five wall times, in seconds,
#                                     of the shell running SCRIPT on DB,
#                                     less the shell's own start-up (the
#                                     best of five runs of an empty script)
# On a busy machine the start-up alone varies by tens of milliseconds from
# run to run: a best of three could keep a slow one and take off too much,
# which made the shell look up to twice as fast as it is. The scripts are
# made long enough (a second or so) that what remains is small.
sqlite_shell_best() {   # $1 = database, $2 = script file
  local best="" t0 t1
  for _ in 1 2 3 4 5; do
    t0=$(date +%s.%N)
    sqlite3 "$1" <"$2" >/dev/null
    t1=$(date +%s.%N)
    best=$(python3 -c "a='$best'; d=$t1-$t0; print(d if a=='' else min(float(a), d))")
  done
  echo "$best"
}

sqlite_shell_seconds() {   # $1 = database, $2 = script file
  local empty base total
  empty=$(mktemp)
  base=$(sqlite_shell_best "$1" "$empty")
  rm -f "$empty"
  total=$(sqlite_shell_best "$1" "$2")
  python3 -c "print(max($total - $base, 1e-9))"
}
