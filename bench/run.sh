#!/usr/bin/env bash
# Builds in release mode and prints the figures: tirn-send's and the Qt
# window's reaction to an ENQ against a one-thread floor, then whole transfers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTIRN_BUILD_TESTS=OFF >/dev/null
cmake --build build-release --target tirn-send tirn-sim tirn-bench tirn-reaction-bench tirn-floor-sender \
  tirn-window-sender
build-release/bin/tirn-reaction-bench build-release/bin
build-release/bin/tirn-bench build-release/bin "${1:-20}"
