#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly and without installer prompts.
# The caller's WINEPREFIX is used when set (scripts/test-windows.sh gives each
# run its own); otherwise Wine's default one.
set -euo pipefail
. "$(dirname "$0")/../scripts/wine-env.sh"
exec "$wine" "$@"
