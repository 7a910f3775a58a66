#!/usr/bin/env bash
# The window ended by signals and by a trace's reader that goes away, on a
# virtual display of its own with the accessibility bus (ending.py clicks).
# Usage: ending.sh TIRN_BINARY
set -euo pipefail
unset DISPLAY
here=$(cd "$(dirname "$0")" && pwd)
tirn=$1
work=$(mktemp -d /tmp/tirn-ending-XXXXXX)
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
# The demo keeps its settings in its folder; the others are named by each case.
export TMPDIR=$work LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C.UTF-8
status=0
/usr/bin/python3 "$here/ending.py" "$tirn" "$work" || status=$?
exit $status
