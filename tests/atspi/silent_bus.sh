#!/usr/bin/env bash
# The window on a display of its own, with the screen reader's bridge on and a
# session bus that takes connections and never answers: it still starts, and
# says why the desktop's services are off.
# Usage: silent_bus.sh TIRN_BINARY
set -euo pipefail
unset DISPLAY
here=$(cd "$(dirname "$0")" && pwd)
tirn=$1
work=$(mktemp -d /tmp/tirn-silent-bus-XXXXXX)
xvfb="" bus=""
cleanup() {
  for pid in $xvfb $bus; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

. "$here/display.sh"
start_display "$work"
/usr/bin/python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(16)
time.sleep(600)' "$work/bus" &
bus=$!
for _ in $(seq 50); do [ -S "$work/bus" ] && break; sleep 0.1; done

# Under AddressSanitizer: libxkbcommon-x11 hands strndup key names that end
# without a NUL, which strict string checks take for an overflow.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
status=0
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus" \
  TIRN_SETTINGS=$work/tirn.conf LANGUAGE= LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8 \
  timeout 60 "$tirn" --screenshot "$work/shot.png" 2>"$work/tirn.log" || status=$?
if ((status != 0)) || [ ! -s "$work/shot.png" ]; then
  echo "silent_bus.sh: the window did not show (status $status)" >&2
  sed 's/^/tirn: /' "$work/tirn.log" >&2
  exit 1
fi
grep -q "does not answer" "$work/tirn.log" || { echo "silent_bus.sh: nothing said of the silent bus" >&2; cat "$work/tirn.log" >&2; exit 1; }
