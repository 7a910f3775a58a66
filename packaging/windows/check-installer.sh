#!/usr/bin/env bash
# Installs the Windows installer silently under Wine, in a prefix of its own,
# checks the programs, the Start-menu shortcut, the uninstaller's entry, TIRN
# under "Open with" for the target's endings (the default of none) and in the
# user's "Send to", then uninstalls silently and checks that all of it is gone,
# and that another program's association of the same endings stays.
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
           "$c/Program Files/TIRN/README.md" "$c/Program Files/TIRN/README.ru.md"
           "$c/Program Files/TIRN/README-Windows.txt" "$c/Program Files/TIRN/README-Windows.ru.txt"
           "$c/Program Files/TIRN/docs/tirn-window-windows.en.png" "$c/Program Files/TIRN/docs/development.md"
           "$c/Program Files/TIRN/uninstall.exe"
           "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/TIRN/TIRN.lnk")
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TIRN'
classes='HKLM\Software\Classes'
endings=(.rom .r0m .edd .bin)
status=0
fail() { echo "installer: $*"; status=1; }
reg() { "$wine" reg "$@" </dev/null 2>/dev/null | tr -d '\r'; }
default_of() { reg query "$1" /ve | sed -n 's/^ *(Default) *REG_[A-Z_]* *//p'; }
# The user's "Send to" folder; Wine names the user after the Linux one.
sendto() { find "$c/users" -path '*/AppData/Roaming/Microsoft/Windows/SendTo/TIRN.lnk' 2>/dev/null; }
command='"C:\Program Files\TIRN\bin\tirn.exe" "%1"'

# Another program's association, which must survive both.
reg add "$classes\.bin" /ve /d Other.bin /f >/dev/null
reg add "$classes\.edd\OpenWithProgids" /v Other.edd /d "" /f >/dev/null
others() {
  [ "$(default_of "$classes\.bin")" = Other.bin ] || fail "$1 another program's default for .bin"
  reg query "$classes\.edd\OpenWithProgids" /v Other.edd >/dev/null || fail "$1 another program's \"Open with\" for .edd"
}

"$wine" "$setup" /S </dev/null >/dev/null 2>&1
"$wineserver" -w
for f in "${installed[@]}"; do [ -f "$f" ] || fail "not installed: ${f#"$c"/}"; done
"$wine" reg query "$key" /v DisplayName >/dev/null 2>&1 </dev/null || fail "no uninstaller entry $key"
if [ -n "$staged" ]; then
  cmp -s "$c/Program Files/TIRN/bin/tirn.exe" "$staged/bin/tirn.exe" || fail "the installed tirn.exe is not the one built"
fi
link=$(sendto)
if [ -z "$link" ]; then
  fail "no TIRN shortcut in the user's Send to folder"
elif ! strings "$link" | grep -qxF 'C:\Program Files\TIRN\bin\tirn.exe'; then
  fail "the Send to shortcut does not start tirn.exe"
fi
[ "$(default_of "$classes\Applications\tirn.exe\shell\open\command")" = "$command" ] ||
  fail "Applications\\tirn.exe does not open a file with tirn.exe"
[ "$(default_of "$classes\TIRN.File\shell\open\command")" = "$command" ] || fail "TIRN.File does not open a file with tirn.exe"
for e in "${endings[@]}"; do
  reg query "$classes\Applications\tirn.exe\SupportedTypes" /v "$e" >/dev/null || fail "tirn.exe does not support $e"
  reg query "$classes\\$e\OpenWithProgids" /v TIRN.File >/dev/null || fail "$e does not offer TIRN under Open with"
  [ "$(default_of "$classes\\$e")" != TIRN.File ] || fail "TIRN became the default for $e"
done
others "the installer took"

# The uninstaller copies itself away and runs from there: wait for it too.
"$wine" "$c/Program Files/TIRN/uninstall.exe" /S </dev/null >/dev/null 2>&1
"$wineserver" -w
for f in "${installed[@]}"; do [ ! -e "$f" ] || fail "left behind: ${f#"$c"/}"; done
[ ! -e "$c/Program Files/TIRN" ] || fail "left behind: Program Files/TIRN"
[ ! -e "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/TIRN" ] || fail "left behind: the Start-menu folder"
if "$wine" reg query "$key" >/dev/null 2>&1 </dev/null; then fail "the uninstaller entry stays"; fi
[ -z "$(sendto)" ] || fail "left behind: the Send to shortcut"
for k in Applications\\tirn.exe TIRN.File .rom .r0m; do
  if reg query "$classes\\$k" >/dev/null; then fail "left behind: $k"; fi
done
for e in "${endings[@]}"; do
  if reg query "$classes\\$e\OpenWithProgids" /v TIRN.File >/dev/null; then fail "left behind: TIRN under Open with for $e"; fi
done
others "the uninstaller took"

((status == 0)) && echo "installer: installs tirn.exe, tirn-send.exe, the Start-menu and Send to shortcuts and Open with silently, and uninstalls them"
exit $status
