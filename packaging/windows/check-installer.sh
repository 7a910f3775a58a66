#!/usr/bin/env bash
# Installs the Windows installer silently under Wine, in a prefix of its own,
# checks the programs, the Start-menu shortcut and the uninstaller's entry,
# then uninstalls silently and checks that all of it is gone.
# Usage: check-installer.sh SETUP.exe [STAGED-TREE]
set -euo pipefail
setup=$(realpath "$1")
staged=${2:-}
. "$(dirname "$0")/../../scripts/wine-env.sh"
WINEPREFIX=$(mktemp -d /tmp/tirn-setup-XXXXXX)
export WINEPREFIX
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
"$wine" wineboot --init >/dev/null 2>&1 </dev/null
"$wineserver" -w

c=$WINEPREFIX/drive_c
installed=("$c/Program Files/TIRN/bin/tirn.exe" "$c/Program Files/TIRN/bin/tirn-send.exe"
           "$c/Program Files/TIRN/README-Windows.txt" "$c/Program Files/TIRN/uninstall.exe"
           "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/TIRN/TIRN.lnk")
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TIRN'
status=0
fail() { echo "installer: $*"; status=1; }

"$wine" "$setup" /S </dev/null >/dev/null 2>&1
"$wineserver" -w
for f in "${installed[@]}"; do [ -f "$f" ] || fail "not installed: ${f#"$c"/}"; done
"$wine" reg query "$key" /v DisplayName >/dev/null 2>&1 </dev/null || fail "no uninstaller entry $key"
if [ -n "$staged" ]; then
  cmp -s "$c/Program Files/TIRN/bin/tirn.exe" "$staged/bin/tirn.exe" || fail "the installed tirn.exe is not the one built"
fi

# The uninstaller copies itself away and runs from there: wait for it too.
"$wine" "$c/Program Files/TIRN/uninstall.exe" /S </dev/null >/dev/null 2>&1
"$wineserver" -w
for f in "${installed[@]}"; do [ ! -e "$f" ] || fail "left behind: ${f#"$c"/}"; done
[ ! -e "$c/Program Files/TIRN" ] || fail "left behind: Program Files/TIRN"
[ ! -e "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/TIRN" ] || fail "left behind: the Start-menu folder"
if "$wine" reg query "$key" >/dev/null 2>&1 </dev/null; then fail "the uninstaller entry stays"; fi

((status == 0)) && echo "installer: installs tirn.exe, tirn-send.exe and the Start-menu shortcut silently, and uninstalls them"
exit $status
