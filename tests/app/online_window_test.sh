#!/usr/bin/env bash
# The online duel in the window, against a headless client through the relay: the window creates
# the room and shows its code, the headless side joins, both play a short match and end with the
# same state hash. Then the window joins a code that names no room: it says so and exits with 1.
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
echo "ok"
