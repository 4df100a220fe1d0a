# Sourced by the web benchmarks (after setting `top`): a work folder that is
# removed at the end, the loopback service started on demand, and the
# medians compared.
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY
work=$(mktemp -d /tmp/vl-web-bench.XXXXXX)
service_pid=
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# start_service [service options]: starts the service, sets `base` and adds
# the user bench (password bench).
start_service() {
  python3 "$top/tests/webservice/vlservice.py" "$@" --parent-pid $$ > "$work/port" &
  service_pid=$!
  for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
  base="http://127.0.0.1:$(awk '{print $2}' "$work/port")"
  curl -s "$base/_control/user?name=bench&pwd=bench" > /dev/null
}

# print_ratio <our name> "<our rates>" "<curl rates>" <goal> [<what> [<anchor>
# [<table goal>]]]: the medians (the machine may be busy, so single rounds
# are not compared) and their ratio; with <what>, also the row of make
# bench's closing table (scripts/bench-table.py says the form), against
# <anchor> (default curl) with <table goal> (default ">= <goal>").
print_ratio() {
  python3 - "$1" "$2" "$3" "$4" "${5:-}" "${6:-curl}" "${7:->= $4}" <<'PY'
import statistics, sys
ours = [float(x) for x in sys.argv[2].split()]
curl = [float(x) for x in sys.argv[3].split()]
o, c = statistics.median(ours), statistics.median(curl)
goal = "no goal" if sys.argv[4] == "-" else "goal >= " + sys.argv[4]
print("median MB/s: %s %.1f, %s %.1f; ratio %.2f (%s)" % (sys.argv[1], o, sys.argv[6], c, o / c, goal))
if sys.argv[5]:
    print("BENCH-ROW|%s|%.1f|MB/s|%s|%.1f|%s" % (sys.argv[5], o, sys.argv[6], c, sys.argv[7]))
PY
}
