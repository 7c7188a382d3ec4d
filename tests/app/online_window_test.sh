#!/usr/bin/env bash
# The online duel in the window, against a headless client through the relay: the window creates
# the room and shows its code, the headless side joins, both play a short match and end with the
# same state hash. Then the window joins a code that names no room: it says so and exits with 1;
# a window's CANCEL on the waiting screen leaves the room; and a match whose other side vanished
# ends in a forfeit whose CLOSE ends the window. Last, the window taps REMATCH after a match and
# plays the next one in the same room with a headless side that asked for one rematch.
#   online_window_test.sh BRAWLORA BRAWLORA_RELAY
# Skipped (77) without a display or xdotool.
set -euo pipefail
app="$1" relay="$2"
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
  echo "skipped: needs a display (DISPLAY) and xdotool"
  exit 77
fi
export LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
source "$(dirname "$0")/online_test_lib.sh" online-window
start_relay "$relay"

"$app" --window --online "ws://127.0.0.1:$port/" --create --seconds 8 --data-dir "$dir/window" \
  >"$dir/window.out" 2>"$dir/window.err" &
win=$!
pids+=($win)
code=$(await "$dir/window.out" '"room"' | sed 's/.*"room":"\([A-Z0-9]*\)".*/\1/')
window=$(xdotool search --pid "$win" 2>/dev/null | tail -1 || true)
[ -n "$window" ] || { echo "FAIL: no window appeared"; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
"$app" --headless --online "ws://127.0.0.1:$port/" --join "$code" --seconds 8 --data-dir "$dir/headless" \
  >"$dir/headless.out" 2>"$dir/headless.err" &
pids+=($!)
# The window's player tries to pause (a pause on one side only would part the two matches),
# then runs right for a while: its stick goes to the other side as well.
sleep 3
xdotool key Escape 2>/dev/null || true
xdotool keydown d 2>/dev/null || true; sleep 1.5; xdotool keyup d 2>/dev/null || true
headless=$(await "$dir/headless.out" '"state_hash"' 900)
# The window plays on (the end screen) until it is closed.
kill -TERM "$win"
windowLine=$(await "$dir/window.out" '"online"' 100)
echo "headless: $headless"
echo "window:   $windowLine"
hash() { printf '%s' "$1" | sed -n 's/.*"state_hash":"\([0-9a-f]*\)".*/\1/p'; }
[ -n "$(hash "$headless")" ] && [ "$(hash "$headless")" = "$(hash "$windowLine")" ] || { echo "FAIL: the end hashes differ"; exit 1; }
printf '%s' "$headless" | grep -q '"online":"finished"' || { echo "FAIL: the headless side did not finish alike"; exit 1; }
printf '%s' "$windowLine" | grep -q '"online":"finished"' || { echo "FAIL: the window did not finish alike"; exit 1; }

# A code no room has: the window says so, and exits with 1.
status=0
timeout 30 "$app" --window --online "ws://127.0.0.1:$port/" --join ABCDEF --data-dir "$dir/window" \
  >"$dir/bad.out" 2>"$dir/bad.err" || status=$?
[ "$status" = 1 ] || { echo "FAIL: a join of an unknown code exited with $status"; cat "$dir/bad.err"; exit 1; }
grep -q "no room has this code" "$dir/bad.err" || { echo "FAIL: no message for the unknown code"; cat "$dir/bad.err"; exit 1; }

# A window of the duel creating a room, 1280x720 ($1: the name of its output files, then more
# arguments); sets win.
open_window() {
  "$app" --window --online "ws://127.0.0.1:$port/" --create --width 1280 --height 720 --data-dir "$dir/window" "${@:2}" \
    >"$dir/$1.out" 2>"$dir/$1.err" &
  win=$!
  pids+=($win)
}
# Clicks the window's button $1 reference units (of the canvas's 1080) below the middle, then
# waits up to 10 s for the window to end; sets status.
click_and_wait() {
  local window
  window=$(xdotool search --pid "$win" 2>/dev/null | tail -1 || true)
  [ -n "$window" ] || { echo "FAIL: no window to click"; exit 1; }
  read -r w h < <(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  xdotool mousemove --window "$window" $((w / 2)) $((h / 2 + h * $1 / 1080)) click 1
  status=0
  for _ in $(seq 100); do kill -0 "$win" 2>/dev/null || break; sleep 0.1; done
  wait "$win" || status=$?
}

# CANCEL on the waiting screen (the desktop has no COPY/SHARE beside it, so it sits in the
# middle) leaves the room: the window ends with 1 and says it left.
open_window cancel
await "$dir/cancel.out" '"room"' >/dev/null
sleep 0.5
click_and_wait 330
[ "$status" = 1 ] || { echo "FAIL: CANCEL ended the window with $status"; cat "$dir/cancel.err"; exit 1; }
grep -q "you left" "$dir/cancel.err" || { echo "FAIL: no word that the room was left"; cat "$dir/cancel.err"; exit 1; }

# The other side vanishes mid-match: after the reconnect window the window says it won by
# forfeit and offers CLOSE, which ends it.
open_window forfeit
code=$(await "$dir/forfeit.out" '"room"' | sed 's/.*"room":"\([A-Z0-9]*\)".*/\1/')
"$app" --headless --online "ws://127.0.0.1:$port/" --join "$code" --seconds 60 --data-dir "$dir/gone" \
  >"$dir/gone.out" 2>"$dir/gone.err" &
gone=$!
pids+=($gone)
sleep 3
kill -KILL "$gone"
sleep 13 # the 10 s reconnect window, and a moment
click_and_wait 160
grep -q '"online":"opponent-forfeit"' "$dir/forfeit.out" && [ "$status" = 1 ] ||
  { echo "FAIL: the forfeit did not end with CLOSE (status $status)"; cat "$dir/forfeit.out" "$dir/forfeit.err"; exit 1; }
# REMATCH (beside CLOSE, once both ended alike): the next match in the room, on a new seed, ends
# with the same state on both sides.
open_window rematch --seconds 5
code=$(await "$dir/rematch.out" '"room"' | sed 's/.*"room":"\([A-Z0-9]*\)".*/\1/')
"$app" --headless --online "ws://127.0.0.1:$port/" --join "$code" --seconds 5 --rematches 1 --data-dir "$dir/again" \
  >"$dir/again.out" 2>"$dir/again.err" &
pids+=($!)
await "$dir/again.out" '"state_hash"' 900 >/dev/null
sleep 1.5 # the window's end comes up with REMATCH
window=$(xdotool search --pid "$win" 2>/dev/null | tail -1 || true)
xdotool mousemove --window "$window" $((1280 / 2 + 300 * 720 / 1080)) $((720 / 2 + 160 * 720 / 1080)) click 1
for _ in $(seq 300); do [ "$(grep -c '"state_hash"' "$dir/again.out")" -ge 2 ] && break; sleep 0.1; done
second=$(grep '"state_hash"' "$dir/again.out" | sed -n 2p)
[ -n "$second" ] || { echo "FAIL: no rematch after REMATCH"; cat "$dir/again.err" | grep -v '^\[info' | tail -5; exit 1; }
kill -TERM "$win"
windowLine=$(await "$dir/rematch.out" '"online"' 100)
echo "rematch headless: $second"
echo "rematch window:   $windowLine"
[ "$(hash "$second")" = "$(hash "$windowLine")" ] || { echo "FAIL: the rematch's end hashes differ"; exit 1; }
[ "$(hash "$second")" != "$(hash "$(grep '"state_hash"' "$dir/again.out" | head -1)")" ] ||
  { echo "FAIL: the rematch played the first match again"; exit 1; }
echo "ok"
