#!/usr/bin/env bash
# Two headless clients play an online duel through the relay: straight, then with the joiner
# behind the fault proxy (100 ms round trip, ±20 ms jitter, 2 % stalls). Both must end with the
# same match line (but for the path of each side's replay) and the session's outcome "finished".
#   online_match_test.sh BRAWLORA BRAWLORA_RELAY BRAWLORA_FAULT_PROXY
set -euo pipefail
app="$1" relay="$2" proxy="$3"
dir=$(mktemp -d /tmp/brawlora-online-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT

# Waits up to 20 s for a line matching $2 in file $1 and prints it.
await() {
  for _ in $(seq 200); do
    if grep -q "$2" "$1" 2>/dev/null; then grep -m1 "$2" "$1"; return 0; fi
    sleep 0.1
  done
  echo "FAIL: no \"$2\" in $1" >&2; cat "$1" >&2 || true; return 1
}

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$relay" --port "$port" --bind 127.0.0.1 2>"$dir/relay.log" &
pids+=($!)
await "$dir/relay.log" "listening" >/dev/null
"$proxy" --listen 0 --to "127.0.0.1:$port" 2>"$dir/proxy.log" &
pids+=($!)
proxied=$(await "$dir/proxy.log" "fault proxy:" | sed 's/.*127\.0\.0\.1:\([0-9]*\) ->.*/\1/')

for route in direct faulty; do
  join_port=$port
  [ "$route" = faulty ] && join_port=$proxied
  "$app" --headless --online "ws://127.0.0.1:$port/" --create --seconds 8 --weapon-1 3 \
    --data-dir "$dir/a-$route" >"$dir/a-$route.out" 2>"$dir/a-$route.err" &
  creator=$!
  code=$(await "$dir/a-$route.out" '"room"' | sed 's/.*"room":"\([A-Z0-9]*\)".*/\1/')
  "$app" --headless --online "ws://127.0.0.1:$join_port/" --join "$code" --seconds 8 \
    --data-dir "$dir/b-$route" >"$dir/b-$route.out" 2>"$dir/b-$route.err" || true
  wait "$creator" || true
  python3 - "$dir/a-$route.out" "$dir/b-$route.out" "$route" <<'PY'
import json, sys
a, b = (json.loads(open(p).read().strip().splitlines()[-1]) for p in sys.argv[1:3])
print(sys.argv[3], json.dumps(a))
for line in (a, b):
    line.pop("replay", None)
if a.get("online") != "finished" or b.get("online") != "finished":
    sys.exit("FAIL: the session did not finish: %s / %s" % (a.get("online_message"), b.get("online_message")))
if a != b:
    sys.exit("FAIL: the two lines differ:\n%s\n%s" % (json.dumps(a), json.dumps(b)))
PY
done
echo "both routes: the same match line on both sides"
