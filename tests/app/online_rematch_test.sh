#!/usr/bin/env bash
# Two headless clients play a match and a rematch in the same room through the relay: each match
# ends with the same line on both sides (but for the path of each side's replay), the rematch on
# a new seed (another end state) with its own replay. Then a joiner that wants no rematch leaves
# after the first match: the creator, waiting for one, is told and ends with status 1.
#   online_rematch_test.sh BRAWLORA BRAWLORA_RELAY
set -euo pipefail
app="$1" relay="$2"
source "$(dirname "$0")/online_test_lib.sh" rematch
start_relay "$relay"

# duel NAME CREATOR_REMATCHES JOINER_REMATCHES: the two sides' output in $dir/NAME-{a,b}.{out,err},
# their exit statuses in $dir/NAME-{a,b}.status.
duel() {
  local name="$1" creator
  "$app" --headless --online "ws://127.0.0.1:$port/" --create --seconds 6 --rematches "$2" \
    --data-dir "$dir/a-$name" >"$dir/$name-a.out" 2>"$dir/$name-a.err" &
  creator=$!
  code=$(await "$dir/$name-a.out" '"room"' | sed 's/.*"room":"\([A-Z0-9]*\)".*/\1/')
  status=0
  "$app" --headless --online "ws://127.0.0.1:$port/" --join "$code" --seconds 6 --rematches "$3" \
    --data-dir "$dir/b-$name" >"$dir/$name-b.out" 2>"$dir/$name-b.err" || status=$?
  echo "$status" >"$dir/$name-b.status"
  status=0
  wait "$creator" || status=$?
  echo "$status" >"$dir/$name-a.status"
}

duel both 1 1
duel alone 1 0
python3 - "$dir" <<'PY'
import json, os, sys
d = sys.argv[1]
def matches(name, side):
    out = open("%s/%s-%s.out" % (d, name, side)).read().strip().splitlines()
    return [json.loads(l) for l in out if '"state_hash"' in l]
def status(name, side):
    return int(open("%s/%s-%s.status" % (d, name, side)).read())

a, b = matches("both", "a"), matches("both", "b")
if len(a) != 2 or len(b) != 2:
    sys.exit("FAIL: two matches on each side, not %d and %d:\n%s" % (len(a), len(b), open(d + "/both-a.err").read()[-2000:]))
for n, (x, y) in enumerate(zip(a, b)):
    print("match", n + 1, json.dumps(x))
    for line in (x, y):
        if not line.get("replay") or not os.path.exists(line["replay"]):
            sys.exit("FAIL: match %d recorded no replay: %s" % (n + 1, line.get("replay")))
    if n and a[0]["replay"] == a[1]["replay"]:
        sys.exit("FAIL: the rematch's replay took the first match's file")
    x, y = dict(x), dict(y)
    x.pop("replay"); y.pop("replay")
    if x.get("online") != "finished" or x != y:
        sys.exit("FAIL: match %d did not end alike:\n%s\n%s" % (n + 1, json.dumps(x), json.dumps(y)))
if a[0]["state_hash"] == a[1]["state_hash"] or a[0]["seed"] == a[1]["seed"]:
    sys.exit("FAIL: the rematch played the first match again (seed %s)" % a[1]["seed"])
if status("both", "a") or status("both", "b"):
    sys.exit("FAIL: the duel with a rematch exited with %d and %d" % (status("both", "a"), status("both", "b")))

# The joiner wanted one match: it ends well; the creator, left waiting, says so and fails.
a, b = matches("alone", "a"), matches("alone", "b")
err = open(d + "/alone-a.err").read()
if len(a) != 1 or len(b) != 1 or a[0]["state_hash"] != b[0]["state_hash"]:
    sys.exit("FAIL: the first match did not end alike: %s / %s" % (a, b))
if status("alone", "b") != 0 or status("alone", "a") != 1 or "no rematch: the other player left" not in err:
    sys.exit("FAIL: a rematch nobody answered: statuses %d / %d, %s" % (status("alone", "a"), status("alone", "b"), err[-500:]))
PY
echo "a match and its rematch alike on both sides, on a new seed; a rematch nobody answers fails"
