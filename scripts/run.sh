#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. Arguments go to the
# program: `--demo` runs a whole transfer against the built-in controller simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
if [ -x build/bin/tirn ]; then
  exec build/bin/tirn "$@"
fi
exec scripts/demo-cli.sh
