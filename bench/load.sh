#!/usr/bin/env bash
# How long each window takes to start with a 256 KB image named on its command
# line and picture itself: the load's share is the difference from a start
# with no file. The Qt window offscreen; the Windows one under Wine when it is
# built (scripts/build-windows.sh). Usage: bench/load.sh [QT_BIN_DIR [WINDOWS_BIN_DIR]]
set -euo pipefail
cd "$(dirname "$0")/.."
qt=${1:-build/bin}
windows=${2:-build-windows/bin}
work=$(mktemp -d /tmp/tirn-load-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
head -c 262144 /dev/urandom >"$work/disk.edd"
export TIRN_SETTINGS=$work/tirn.conf LANG=C.UTF-8 LC_ALL=

best() {  # best of three runs' seconds of the command
  local best="" t
  for _ in 1 2 3; do
    local start
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t=$(awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { print a - b }')
    best=$(awk -v a="$t" -v b="${best:-$t}" 'BEGIN { print (a < b) ? a : b }')
  done
  echo "$best"
}

if [ -x "$qt/tirn" ]; then
  empty=$(QT_QPA_PLATFORM=offscreen best "$qt/tirn" --screenshot "$work/shot.png")
  image=$(QT_QPA_PLATFORM=offscreen best "$qt/tirn" --screenshot "$work/shot.png" "$work/disk.edd")
  printf 'Qt window, offscreen: start %.2f s, with a 256 KB image %.2f s: the load %.2f s\n' \
    "$empty" "$image" "$(awk -v a="$image" -v b="$empty" 'BEGIN { print a - b }')"
fi
if [ -f "$windows/tirn.exe" ]; then
  run=tests/win32ui/run-under-wine.sh
  # Wine's own start-up is the same in both and drops out of the difference.
  empty=$(best bash "$run" "$windows/tirn.exe" --screenshot "Z:$work/shot.png")
  image=$(best bash "$run" "$windows/tirn.exe" --screenshot "Z:$work/shot.png" "Z:$work/disk.edd")
  printf 'Windows window, Wine: start %.2f s, with a 256 KB image %.2f s: the load %.2f s\n' \
    "$empty" "$image" "$(awk -v a="$image" -v b="$empty" 'BEGIN { print a - b }')"
fi
