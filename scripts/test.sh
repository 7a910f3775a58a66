#!/usr/bin/env bash
# Installs what is missing, checks that every include points down the layers,
# then builds and runs the whole suite three times:
# a plain build (whose Debian package is then built and checked), AddressSanitizer
# with UBSan, and ThreadSanitizer over the threaded parts (the serial link with
# its receiver's hand-over, and end to end); then the fuzz smoke runs, the Windows build with its tests under
# Wine (scripts/test-windows.sh, the window's on a virtual display), and its installer.
# Any failure or sanitizer finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(nproc)
stage() { printf '\n=== %s ===\n' "$*"; }
build() {  # build DIR [cmake args...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

stage "layers"
scripts/check-layers.sh

stage "plain build"
build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build -j"$jobs" --output-on-failure --timeout 300

stage "Debian package"
scripts/check-package.sh build

stage "AddressSanitizer + UBSan"
build build-asan -DCMAKE_BUILD_TYPE=Debug -DTIRN_SANITIZE=address,undefined
ctest --test-dir build-asan -j"$jobs" --output-on-failure --timeout 600

stage "ThreadSanitizer (the serial link and its hand-over, end to end)"
build build-tsan -DCMAKE_BUILD_TYPE=Debug -DTIRN_SANITIZE=thread -DTIRN_BUILD_UI=OFF
# By the labels the tests carry; a selection that finds none is a failure.
ctest --test-dir build-tsan -j"$jobs" -L '^(serial|e2e)$' --no-tests=error --output-on-failure --timeout 600

stage "fuzz smoke (libFuzzer)"
# Only the fuzz targets: the plain build has built and run everything else.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRN_FUZZ=ON \
  -DTIRN_BUILD_UI=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target transfer_fuzz name_fuzz
ctest --test-dir build-fuzz -L fuzz --no-tests=error --output-on-failure --timeout 600

stage "Windows (mingw-w64, Wine)"
scripts/test-windows.sh

stage "Windows installer (NSIS, Wine)"
packaging/windows/check-installer.sh build-windows/tirn-*-win64-setup.exe build-windows/installer-stage
