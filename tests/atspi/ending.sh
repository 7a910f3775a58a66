#!/usr/bin/env bash
# The window ended by signals and by a trace's reader that goes away, on a
# virtual display of its own with the accessibility bus (ending.py clicks).
# Usage: ending.sh TIRN_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tirn=$1
. "$here/desktop.sh"
start_desktop ending
# The demo keeps its settings in its folder; the others are named by each case.
export TMPDIR=$work LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C.UTF-8
status=0
/usr/bin/python3 "$here/ending.py" "$tirn" "$work" || status=$?
exit $status
