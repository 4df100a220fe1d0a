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

# print_ratio <our name> "<our rates>" "<curl rates>" <goal>: the medians (the
# machine may be busy, so single rounds are not compared) and their ratio.
print_ratio() {
  python3 - "$1" "$2" "$3" "$4" <<'PY'
import statistics, sys
ours = [float(x) for x in sys.argv[2].split()]
curl = [float(x) for x in sys.argv[3].split()]
o, c = statistics.median(ours), statistics.median(curl)
print("median MB/s: %s %.1f, curl %.1f; ratio %.2f (goal >= %s)" % (sys.argv[1], o, c, o / c, sys.argv[4]))
PY
}
