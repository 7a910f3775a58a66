#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the window and the package
# check need; only touches apt when something is missing, so it is cheap to run
# every time.
set -euo pipefail

install_missing() {  # install_missing [apt-get install options...] -- packages...
  local options=() missing=() p
  while [ "$1" != "--" ]; do options+=("$1"); shift; done
  shift
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}"
}

install_missing -- \
  build-essential cmake ninja-build pkg-config \
  libgtest-dev libgmock-dev \
  clang libclang-rt-14-dev \
  qt6-base-dev qt6-translations-l10n libgl-dev fonts-dejavu-core xvfb xauth \
  help2man lintian file man-db shared-mime-info gettext locales \
  python3-pyatspi at-spi2-core dbus-x11 dbus-daemon x11-utils

# The languages the tests speak: Wine takes the interface language from LANG
# only for a locale the system has. And terminals in another character set than
# UTF-8, which tirn-send writes in: two with Cyrillic, one without.
for made in ru_RU.UTF-8 en_US.UTF-8 ru_RU.KOI8-R ru_RU.CP1251 en_US.ISO-8859-1; do
  locale=${made%%.*} charmap=${made#*.}
  # locale -a lists KOI8-R as koi8r, UTF-8 as utf8.
  listed=$(tr -d -- - <<<"$charmap")
  if ! locale -a 2>/dev/null | grep -qix "$locale\.\($charmap\|$listed\)"; then
    echo "Making the locale $made"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo localedef -i "$locale" -f "$charmap" "$made"
  fi
done

# The Windows build and its tests: the cross compiler, googletest's sources to
# build for it, Wine to run the .exe files, zip for the package; Wine's own
# fonts for the window's tests on a virtual display, and NSIS for the installer.
# Their recommends (sound, more fonts, 32-bit Wine) are not needed.
install_missing --no-install-recommends -- \
  g++-mingw-w64-x86-64-posix googletest wine64 wine zip \
  fonts-wine xvfb nsis
