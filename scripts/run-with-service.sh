#!/usr/bin/env bash
# Starts Vellumar (as `make run` does) against the loopback web service of
# the tests, for trying the web tabs: log in as demo / demo, synchronise,
# upload albums. The service holds a category with two albums of generated
# photos; the library's service addresses point at it for this run and are
# put back afterwards. The library must exist: run `make run` once first.
#   scripts/run-with-service.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export WINEDEBUG=-all
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY
prefix=${WINEPREFIX:-$HOME/.wine}
export WINEPREFIX="$prefix"
make -C "$top" build-win > /dev/null

folder=$(wine reg query 'HKCU\Software\Vellumar' /v VLDataBasePath 2>/dev/null |
         sed -n 's/.*REG_SZ[[:space:]]*//p' | tr -d '\r')
library=
[ -n "$folder" ] && library="$(winepath -u "$folder" 2>/dev/null)/VellumarXP.data"
if [ -z "$library" ] || [ ! -f "$library" ]; then
  echo "No library in $prefix yet: run make run once first." >&2
  exit 1
fi

work=$(mktemp -d /tmp/vl-try-service.XXXXXX)
service_pid=
restore() {
  # The addresses the library had before this run.
  [ -f "$work/addresses" ] && python3 - "$library" "$work/addresses" <<'PY'
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for uid, value in json.load(open(sys.argv[2])):
    db.execute("Update Config Set Value=? Where UID=?", (value, uid))
db.commit()
PY
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap restore EXIT

python3 "$top/tests/webservice/vlservice.py" --idle 86400 --parent-pid $$ > "$work/port" &
service_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
base="http://127.0.0.1:$(awk '{print $2}' "$work/port")"
curl -s "$base/_control/user?name=demo&pwd=demo" > /dev/null
uid() { sed -n 's/.*UID="\([0-9]*\)".*/\1/p'; }
category=$(curl -s "$base/_control/put?user=demo&kind=C&name=Holidays" | uid)
for album in Seaside Mountains; do
  auid=$(curl -s "$base/_control/put?user=demo&kind=A&name=$album&parent=$category" | uid)
  for i in 1 2 3 4 5 6; do
    convert -seed "$i$auid" -size 1600x1200 plasma: -quality 85 "$work/photo.jpg"
    curl -s --data-binary "@$work/photo.jpg" \
      "$base/_control/put?user=demo&kind=P&name=$album%20$i&parent=$auid" > /dev/null
  done
done

# Every address of the service's own host now names the loopback service;
# at start the program asks it for its links page, which sets the others.
python3 - "$library" "$work/addresses" "$base" <<'PY'
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
rows = db.execute("Select UID, Value From Config Where Value Like 'http://%'").fetchall()
json.dump(rows, open(sys.argv[2], "w"))
for uid, value in rows:
    rest = value.split("/", 3)[3] if value.count("/") >= 3 else ""
    db.execute("Update Config Set Value=? Where UID=?", (sys.argv[3] + ("/" + rest if rest else ""), uid))
db.commit()
PY
echo "Loopback service at $base: log in on a web tab as demo, password demo."
bash "$top/scripts/run.sh" "$@"
if [ -z "${DISPLAY:-}" ]; then
  echo "What the service received:"
  curl -s "$base/_control/received" | grep -o 'Method="[A-Z]*" Path="[^"]*"' | sort | uniq -c
fi
