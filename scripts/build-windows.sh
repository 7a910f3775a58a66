#!/usr/bin/env bash
# Builds tirn for 64-bit Windows with mingw-w64 and packs it as
# build-windows/tirn-<version>-win64.zip and the installer
# build-windows/tirn-<version>-win64-setup.exe, installing what is missing first.
# Fails when a program in the package would need a DLL that Windows lacks, or
# a README links what the package lacks.
#   scripts/build-windows.sh               the package
#   scripts/build-windows.sh --with-tests  also the tests that run under Wine
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

tests=OFF
[ "${1:-}" = --with-tests ] && tests=ON
dir=build-windows
# The preset's RelWithDebInfo, whose -O2 the Linux build uses too: GCC 12's -O3
# (Release) sees string overlaps that are not there (-Wrestrict).
cmake --preset windows -DTIRN_BUILD_TESTS=$tests >/dev/null
cmake --build --preset windows -j"$(nproc)"
# Only this build's package and installer are left to be found by their pattern.
rm -f "$dir"/tirn-*-win64.zip "$dir"/tirn-*-win64-setup.exe
(cd "$dir" && cpack -G ZIP >/dev/null)
zip=$(ls "$dir"/tirn-*-win64.zip)

# What every Windows 10 and 11 has (the programs ask for no older one);
# anything else would have to ship beside the .exe.
# The window adds drawing, the common controls and dialogs, visual styles and
# the names it gives screen readers.
system='^(kernel32|msvcrt|shell32|user32|advapi32|ws2_32|ole32|oleaut32|oleacc|setupapi|ntdll|gdi32|comctl32|comdlg32|uxtheme|api-ms-win-.*)\.dll$'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
status=0
while IFS= read -r exe; do
  while read -r dll; do
    if ! grep -qiE "$system" <<<"$dll"; then
      echo "${exe#"$work"/}: needs $dll, which Windows does not have"
      status=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$work" -iname '*.exe')
if ((status != 0)); then exit 1; fi
if find "$work" -iname '*.dll' | grep -q .; then
  echo "$zip holds DLLs: $(find "$work" -iname '*.dll' -printf '%f ')"
  exit 1
fi
# The READMEs' pictures and documents are in it, where their links lead.
scripts/check-links.sh "$work"
echo "$zip: $(unzip -Z1 "$zip" | tr '\n' ' ')"
echo "every program needs only DLLs that Windows has, and the READMEs' links lead to what the ZIP holds"

# The installer beside the zip: the same programs in Program Files, with a
# Start-menu shortcut and an uninstaller.
version=${zip##*/tirn-}
version=${version%-win64.zip}
# makensis reads paths from the script's folder: these are absolute.
stage=$PWD/$dir/installer-stage
rm -rf "$stage"
cmake --install "$dir" --prefix "$stage" --strip >/dev/null
setup=$PWD/$dir/tirn-$version-win64-setup.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DICON="$PWD/$dir/ui/win32/tirn.ico" -DOUTFILE="$setup" \
  packaging/windows/tirn.nsi
echo "$setup"
