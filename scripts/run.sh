#!/usr/bin/env bash
# Installs what is missing, builds the three programs (not the test suite, so
# the first start is quick) and starts the window. Arguments go to the window:
# `--demo` runs a transfer against the built-in controller simulator. Without
# Qt, or without a display to show the window on, the command-line demo
# (scripts/demo-cli.sh) runs instead; it keeps nothing, --keep or not.
#
# The programs are built in build-run/, apart from build/ where scripts/test.sh
# builds with the tests on: each folder keeps its own options, so neither
# script reconfigures or rebuilds the other's. scripts/demo-cli.sh shares build-run/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
dir=build-run
configure() {
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRN_BUILD_TESTS=OFF "$@"
}

window=yes
if ! log=$(configure -DTIRN_BUILD_UI=ON 2>&1); then
  if ! grep -q 'Qt6' <<<"$log"; then
    echo "$log"
    exit 1
  fi
  echo "Qt 6 not found: no window, the command-line demo instead"
  window=no
  configure -DTIRN_BUILD_UI=OFF >/dev/null
fi

if [ "$window" = yes ]; then
  cmake --build "$dir" --target tirn tirn-send tirn-sim
  # Any arguments but the demo's (--help, --screenshot) are the window's to answer.
  demo_only=yes
  for arg in "$@"; do
    case $arg in --demo | --keep) ;; *) demo_only=no ;; esac
  done
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ] || [ "$demo_only" = no ]; then
    exec "$dir/bin/tirn" "$@"
  fi
  echo "No display to show the window on: the command-line demo instead"
fi
exec scripts/demo-cli.sh
