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

chmod 700 "$work"
export XDG_RUNTIME_DIR=$work
eval "$(dbus-launch --sh-syntax)"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
# Qt asks for the accessibility bus once, as it starts: it must be there by then.
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
  sleep 0.1
done
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
# The window's settings in this run's folder, never the user's.
export TIRN_SETTINGS=$work/tirn.conf
unset QT_ACCESSIBILITY_OFF
# Under AddressSanitizer: libxkbcommon-x11 hands strndup key names that end
# without a NUL, which strict string checks take for an overflow.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
# The names it checks are the original's: the window speaks Russian whatever this machine's locale.
LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C.UTF-8 "$tirn" >"$work/tirn.log" 2>&1 &
window=$!
pids+=("$window")
status=0
/usr/bin/python3 "$here/walk.py" TIRN "$window" || status=$?
if ((status != 0)); then sed 's/^/tirn: /' "$work/tirn.log" >&2; fi
exit $status
