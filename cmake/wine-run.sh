#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly and without installer prompts.
# The caller's WINEPREFIX is used when set (scripts/test.sh gives each run its
# own); otherwise Wine's default one.
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if command -v wine >/dev/null; then
  exec wine "$@"
fi
exec /usr/lib/wine/wine64 "$@"
