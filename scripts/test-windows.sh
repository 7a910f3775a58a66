#!/usr/bin/env bash
# The Windows stage of scripts/test.sh, which also runs on its own: the cross
# build with its package check, its unit tests and the window's under Wine,
# then tirn-send.exe under Wine against Linux's tirn-sim (tests/wine). Each
# Wine prefix lives in a temporary folder for this run only.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-windows.sh --with-tests

# The simulator, and the driver of tirn-send.exe's tests, are Linux programs,
# from the plain build; the window's tests under Wine need the simulator too.
if [ ! -f build/build.ninja ]; then
  cmake --preset plain >/dev/null
fi
cmake --build build -j"$(nproc)" --target tirn-sim wine_tests

. scripts/wine-env.sh
prefixes=$(mktemp -d)
export WINEPREFIX=$prefixes/unit
trap 'WINEPREFIX=$prefixes/unit "$wineserver" -k 2>/dev/null || true; rm -rf "$prefixes"' EXIT
# Made once and kept up for the whole stage: making one takes seconds.
{ "$wineserver" -p && "$wine" wineboot --init; } >/dev/null 2>&1 </dev/null
ctest --preset windows
"$wineserver" -k || true

unset WINEPREFIX
TIRN_WINDOWS_BIN=$PWD/build-windows/bin ctest --test-dir build -L wine -V --timeout 900
