#!/usr/bin/env bash
# Runs the window on a virtual display of its own with a session bus and the
# accessibility bus, as a desktop with a screen reader has them, and walks
# what the screen reader would hear (walk.py).
# Usage: walk.sh TIRN_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tirn=$1
. "$here/desktop.sh"
start_desktop atspi
# The window's settings in this run's folder, never the user's.
export TIRN_SETTINGS=$work/tirn.conf
# The names it checks are the window's Russian ones, whatever this machine's locale.
LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C.UTF-8 "$tirn" >"$work/tirn.log" 2>&1 &
window=$!
pids+=("$window")
status=0
/usr/bin/python3 "$here/walk.py" TIRN "$window" || status=$?
if ((status != 0)); then sed 's/^/tirn: /' "$work/tirn.log" >&2; fi
exit $status
