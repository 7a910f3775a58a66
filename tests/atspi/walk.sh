#!/usr/bin/env bash
# Runs the window on a virtual display of its own with a session bus and the
# accessibility bus, as a desktop with a screen reader has them, and walks
# what the screen reader would hear (walk.py).
# Usage: walk.sh TIRN_BINARY
set -euo pipefail
unset DISPLAY
here=$(cd "$(dirname "$0")" && pwd)
tirn=$1
work=$(mktemp -d /tmp/tirn-atspi-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

. "$here/display.sh"
xvfb=""
start_display "$work" || { [ -n "$xvfb" ] && pids+=("$xvfb"); exit 1; }
pids+=("$xvfb")

. "$here/buses.sh"
start_buses "$work"
# The window's settings in this run's folder, never the user's.
export TIRN_SETTINGS=$work/tirn.conf
# The names it checks are the original's: the window speaks Russian whatever this machine's locale.
LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C.UTF-8 "$tirn" >"$work/tirn.log" 2>&1 &
window=$!
pids+=("$window")
status=0
/usr/bin/python3 "$here/walk.py" TIRN "$window" || status=$?
if ((status != 0)); then sed 's/^/tirn: /' "$work/tirn.log" >&2; fi
exit $status
