#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly and without installer prompts.
# The caller's WINEPREFIX is used when set (scripts/test-windows.sh gives each
# run its own); otherwise Wine's default one.
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# The loader itself: the wine script around it warns on every start that no
# 32-bit Wine is installed, which a 64-bit program does not need.
for wine in /usr/lib/wine/wine64 /usr/bin/wine64; do
  if [ -x "$wine" ]; then exec "$wine" "$@"; fi
done
exec wine "$@"
