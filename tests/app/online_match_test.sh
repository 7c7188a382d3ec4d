#!/usr/bin/env bash
# Two headless clients play an online duel through the relay: straight, then with the joiner
# behind the fault proxy (100 ms round trip, ±20 ms jitter, 2 % stalls), then straight again on
# the first match's seed with both players in other looks (the joiner's unknown to the catalogs).
# Both sides must end with the same match line (but for the path of each side's replay) and the
# session's outcome "finished", wear the same looks, and the looks must not change the match.
#   online_match_test.sh BRAWLORA BRAWLORA_RELAY BRAWLORA_FAULT_PROXY
set -euo pipefail
app="$1" relay="$2" proxy="$3"
source "$(dirname "$0")/online_test_lib.sh" online
start_relay "$relay"
"$proxy" --listen 0 --to "127.0.0.1:$port" 2>"$dir/proxy.log" &
pids+=($!)
proxied=$(await "$dir/proxy.log" "fault proxy:" | sed 's/.*127\.0\.0\.1:\([0-9]*\) ->.*/\1/')

# duel NAME JOIN_PORT CREATOR_ARGS JOINER_ARGS: one match; each side's last line in $dir/NAME-{a,b}.out.
duel() {
  local name="$1" join_port="$2" creator
  # shellcheck disable=SC2086 # the arguments are lists of words
  "$app" --headless --online "ws://127.0.0.1:$port/" --create --seconds 8 --weapon-1 3 $3 \
    --data-dir "$dir/a-$name" >"$dir/$name-a.out" 2>"$dir/$name-a.err" &
  creator=$!
  code=$(await "$dir/$name-a.out" '"room"' | sed 's/.*"room":"\([A-Z0-9]*\)".*/\1/')
  # shellcheck disable=SC2086
  "$app" --headless --online "ws://127.0.0.1:$join_port/" --join "$code" --seconds 8 $4 \
    --data-dir "$dir/b-$name" >"$dir/$name-b.out" 2>"$dir/$name-b.err" || true
  wait "$creator" || true
}

duel direct "$port" "--seed 77" ""
duel faulty "$proxied" "" ""
duel dressed "$port" "--seed 77 --skin-1 7 --hair-1 -9999" "--skin-1 999 --hair-1 77"
python3 - "$dir" <<'PY'
import json, sys
def lines(name):
    a, b = (json.loads(open("%s/%s-%s.out" % (sys.argv[1], name, side)).read().strip().splitlines()[-1]) for side in "ab")
    print(name, json.dumps(a))
    for line in (a, b):
        line.pop("replay", None)
    if a.get("online") != "finished" or b.get("online") != "finished":
        sys.exit("FAIL: %s: the session did not finish: %s / %s" % (name, a.get("online_message"), b.get("online_message")))
    if a != b:
        sys.exit("FAIL: %s: the two lines differ:\n%s\n%s" % (name, json.dumps(a), json.dumps(b)))
    return a
look = lambda skin, hair: {"skin": skin, "hair": hair}
direct, faulty, dressed = lines("direct"), lines("faulty"), lines("dressed")
# A new record's choice on both sides; then what each asked for (-9999: no hair), the joiner's
# unknown skin and hair as a new record's player 2 wears them.
if direct["looks"] != [look(1, 0), look(1, 0)]:
    sys.exit("FAIL: the players of new records wear %s" % direct["looks"])
if dressed["looks"] != [look(7, -9999), look(2, 0)]:
    sys.exit("FAIL: the dressed players wear %s" % dressed["looks"])
direct.pop("looks"); dressed.pop("looks")
if direct != dressed:
    sys.exit("FAIL: the looks changed the match:\n%s\n%s" % (json.dumps(direct), json.dumps(dressed)))
PY
echo "all three: the same match line on both sides; other looks, the same match"
