#!/usr/bin/env bash
# A whole transfer on the command line: the simulator on a pseudo-terminal, the
# sender pointed at it, and the received image compared with the file. Installs
# what is missing and builds just these two programs first, without the window
# or the tests, in build-run/, which scripts/run.sh shares.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build-run"
"$root/scripts/deps.sh"
# A folder already configured, by run.sh with the window or by an earlier
# demo, keeps its options.
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTIRN_BUILD_TESTS=OFF -DTIRN_BUILD_UI=OFF >/dev/null
fi
cmake --build "$dir" --target tirn-send tirn-sim
bin="$dir/bin"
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
