#!/usr/bin/env bash
# Runs a Windows program of the window's tests under Wine, in a prefix of its
# own and on a virtual display of its own, both made here and gone after.
# The prefix gets Wine's own fonts (Tahoma, and Marlett for the frame's
# buttons), as Windows has its fonts, and windows that no window manager
# handles: without one, Wine would wait for it on every window it hides.
# Usage: run-under-wine.sh PROGRAM.exe [arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/wine-env.sh"
WINEPREFIX=$(mktemp -d /tmp/tirn-wine-XXXXXX)
export WINEPREFIX
display=""
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  [ -n "$display" ] && kill "$display" 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
trap "exit 1" INT TERM

# A display number nobody uses: Xvfb says which it took once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WINEPREFIX/display" >/dev/null 2>&1 &
display=$!
for _ in $(seq 100); do
  [ -s "$WINEPREFIX/display" ] && break
  sleep 0.1
done
if [ ! -s "$WINEPREFIX/display" ]; then
  echo "run-under-wine.sh: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(cat "$WINEPREFIX/display")"
rm "$WINEPREFIX/display"

"$wine" wineboot --init >/dev/null 2>&1 </dev/null
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 </dev/null
# Read when the server starts again.
"$wineserver" -w
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
# Kept up for the run; its own notes (a pseudo-terminal's hang-up makes it
# list its objects) stay out of the tests' output.
"$wineserver" -p 2>/dev/null

"$wine" "$@"
