#!/usr/bin/env bash
# Builds the Debian package from the repository, a fresh clone included:
# installs what is missing, builds everything the package holds (the programs,
# their manual pages, the changelog) in build-run/, which scripts/run.sh
# shares, makes the package there and says where it is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
dir=build-run
# The window is part of the package: without Qt this stops with CMake's reason.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRN_BUILD_TESTS=OFF -DTIRN_BUILD_UI=ON >/dev/null
cmake --build "$dir"
rm -f "$dir"/tirn_*.deb
if ! out=$(cd "$dir" && cpack -G DEB 2>&1); then
  echo "$out" >&2
  exit 1
fi
debs=("$PWD/$dir"/tirn_*.deb)
echo "The package: ${debs[0]}"
echo "Install it with: sudo apt install ${debs[0]}"
