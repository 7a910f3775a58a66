#!/usr/bin/env bash
# A whole transfer on the command line: the simulator on a pseudo-terminal, the
# sender pointed at it, and the received image compared with the file.
set -euo pipefail
bin="$(cd "$(dirname "$0")/.." && pwd)/build/bin"
work="$(mktemp -d)"
trap 'kill "$sim" 2>/dev/null || true; rm -rf "$work"' EXIT
head -c 20000 /dev/urandom >"$work/demo.rom"
coproc SIM { exec "$bin/tirn-sim" --once -o "$work/received.bin"; }
sim=$SIM_PID
read -r device <&"${SIM[0]}"
echo "Controller simulator on $device"
"$bin/tirn-send" --device "$device" "$work/demo.rom"
wait "$sim" || true
cmp <(head -c 20224 <(cat "$work/demo.rom" /dev/zero)) "$work/received.bin" && echo "The controller received the file intact."
