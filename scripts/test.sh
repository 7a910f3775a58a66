#!/usr/bin/env bash
# Installs what is missing, checks that every include points down the layers,
# then builds and runs the whole suite three times:
# a plain build (whose Debian package is then built and checked), AddressSanitizer
# with UBSan, and ThreadSanitizer over the threaded parts (the serial link with
# its reading thread, and end to end); then the fuzz smoke runs, the Windows build with its tests under
# Wine (scripts/test-windows.sh, the window's on a virtual display), and its installer.
# Any failure or sanitizer finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(nproc)
stage() { printf '\n=== %s ===\n' "$*"; }
# Each variant is a CMake preset (CMakePresets.json): `cmake --workflow --preset
# asan` builds and tests one by hand. This script adds what is no CMake step.
variant() {  # variant NAME: configure, build and test the preset NAME
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j"$jobs"
  ctest --preset "$1" -j"$jobs"
}
export QT_QPA_PLATFORM=offscreen

stage "layers"
scripts/check-layers.sh

stage "plain build"
variant plain

stage "Debian package"
scripts/check-package.sh build

stage "AddressSanitizer + UBSan"
variant asan

stage "ThreadSanitizer (the serial link and its reading thread, end to end)"
# By the labels the tests carry; a selection that finds none is a failure.
variant tsan

stage "fuzz smoke (libFuzzer)"
# Only the fuzz targets: the plain build has built and run everything else.
variant fuzz

stage "Windows (mingw-w64, Wine)"
scripts/test-windows.sh

stage "Windows installer (NSIS, Wine)"
packaging/windows/check-installer.sh build-windows/tirn-*-win64-setup.exe build-windows/installer-stage
