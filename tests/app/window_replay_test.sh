#!/usr/bin/env bash
# A match played in the window with real key presses (xdotool) is recorded, and its replay plays
# headless to the same end state: every checkpoint and the end hash agree.
#   window_replay_test.sh BRAWLORA
# Skipped (77) without a display or xdotool.
set -euo pipefail
app="$1"
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
  echo "skipped: needs a display (DISPLAY) and xdotool"
  exit 77
fi
export LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
dir=$(mktemp -d /tmp/brawlora-window-replay-XXXXXX)
trap 'rm -rf "$dir"' EXIT

"$app" --window --mode one-player --seed 3 --data-dir "$dir" --frames 400 >"$dir/window.out" 2>"$dir/window.err" &
pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --pid "$pid" --name Brawlora 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  kill "$pid" 2>/dev/null || true
  echo "FAIL: no window appeared"; exit 1
fi
# Keys go to the focused window as real key events (events sent to a window are marked
# synthetic, and SDL leaves those alone).
keys() { xdotool "$@" 2>/dev/null || true; }
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
# Run right, turn and fire the special with Space while still pushing, jump, run on.
keys keydown d; sleep 1.2; keys keyup d
keys keydown a; sleep 0.5; keys key space; sleep 0.6; keys keyup a
keys keydown w; sleep 0.3; keys keyup w
keys keydown d; sleep 1.0; keys key space; keys keyup d
wait "$pid"
line=$(tail -1 "$dir/window.out")
replay=$(printf '%s' "$line" | sed -n 's/.*"replay":"\([^"]*\)".*/\1/p')
if [ -z "$replay" ] || [ ! -f "$replay" ]; then
  echo "FAIL: the window wrote no replay: $line"; exit 1
fi
played=$("$app" --headless --replay "$replay" 2>"$dir/replay.err" | tail -1) || {
  echo "FAIL: the replay played differently: $played"; cat "$dir/replay.err" | tail -3; exit 1; }
case "$played" in
  *'"replay_check":"same"'*) ;;
  *) echo "FAIL: $played"; exit 1 ;;
esac
case "$played" in
  *'"difficulty":["human",'*) ;;
  *) echo "FAIL: player 1 was not the human seat: $played"; exit 1 ;;
esac
# The keys reached the fighter: its input changed at least at every press and release.
runs=$(printf '%s' "$played" | sed -n 's/.*"replay_input_runs":\[\([0-9]*\).*/\1/p')
if [ -z "$runs" ] || [ "$runs" -lt 8 ]; then
  echo "FAIL: the recording holds ${runs:-no} runs of player 1's input: $played"; exit 1
fi
echo "ok: $(stat -c %s "$replay") bytes; $played"
