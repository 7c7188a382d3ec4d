# What the online tests share, sourced after `set -euo pipefail`: a scratch folder $dir (removed
# at exit, with every process whose id is in $pids), `await`, and `start_relay`.
#   source online_test_lib.sh NAME   (the scratch folder is /tmp/brawlora-NAME-XXXXXX)
dir=$(mktemp -d "/tmp/brawlora-$1-XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT

# Waits up to $3 tenths of a second (default 200) for a line matching $2 in file $1 and prints it.
await() {
  for _ in $(seq "${3:-200}"); do
    if grep -q "$2" "$1" 2>/dev/null; then grep -m1 "$2" "$1"; return 0; fi
    sleep 0.1
  done
  echo "FAIL: no \"$2\" in $1" >&2; cat "$1" >&2 || true; return 1
}

# Starts the relay $1 on a free loopback port, sets $port, and waits until it listens.
start_relay() {
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$1" --port "$port" --bind 127.0.0.1 2>"$dir/relay.log" &
  pids+=($!)
  await "$dir/relay.log" "listening" >/dev/null
}
