#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the window and the package
# check need; only touches apt when something is missing, so it is cheap to run
# every time.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  qt6-base-dev libgl-dev fonts-dejavu-core xvfb xauth
  help2man lintian file man-db
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# The Windows build and its tests: the cross compiler, googletest's sources to
# build for it, Wine to run the .exe files, zip for the package. Their
# recommends (sound, fonts, 32-bit Wine) are not needed by console programs.
windows=(g++-mingw-w64-x86-64-posix googletest wine64 wine zip)
# The Win32 window's tests use Wine's own fonts on a virtual display; NSIS makes the installer.
windows+=(fonts-wine xvfb nsis)
missing=()
for p in "${windows[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
