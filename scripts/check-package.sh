#!/usr/bin/env bash
# Builds the Debian package from a configured and built folder (default: build)
# and checks it as a user would get it: lintian finds no error; the programs,
# their manual pages, the desktop entry's icon and the Debian documents are in
# it; each page renders cleanly and is about its own program; the programs are
# stripped; the dependencies were computed; the changelog names this version.
# Prints each fault and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
programs=(tirn tirn-send tirn-sim)
status=0
fail() { echo "package: $*"; status=1; }

rm -f "$dir"/tirn_*.deb
if ! out=$(cd "$dir" && cpack -G DEB 2>&1); then
  echo "$out"
  exit 1
fi
debs=("$dir"/tirn_*.deb)
deb=${debs[0]}
echo "$deb"

lint_status=0
lint=$(lintian --tag-display-limit 0 --fail-on error "$deb" 2>&1) || lint_status=$?
grep -v 'running with root privileges' <<<"$lint" || true
((lint_status == 0)) || fail "lintian found errors (or could not run)"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
has() { grep -qxF "./$1" <<<"$contents"; }
for p in "${programs[@]}"; do
  has "usr/bin/$p" || fail "no usr/bin/$p"
  has "usr/share/man/man1/$p.1.gz" || fail "no manual page for $p"
done
for f in usr/share/applications/tirn.desktop usr/share/doc/tirn/copyright \
         usr/share/doc/tirn/changelog.Debian.gz; do
  has "$f" || fail "no $f"
done

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"

icon=$(sed -n 's/^Icon=//p' "$tree/usr/share/applications/tirn.desktop" 2>/dev/null || true)
if [ -z "$icon" ]; then
  fail "the desktop entry names no icon"
elif ! compgen -G "$tree/usr/share/icons/hicolor/*/apps/$icon.*" >/dev/null; then
  fail "the desktop entry names icon '$icon', which the package does not hold"
fi

for p in "${programs[@]}"; do
  bin="$tree/usr/bin/$p"
  [ -f "$bin" ] || continue
  file -b "$bin" | grep -q ', stripped' || fail "usr/bin/$p is not stripped: $(file -b "$bin")"
done

for p in "${programs[@]}"; do
  page="$tree/usr/share/man/man1/$p.1.gz"
  [ -f "$page" ] || continue
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $p warns: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
  # NAME and SYNOPSIS must be this program's: a page made from another
  # program's help, or from an empty one, fails here.
  grep -A1 '^NAME' <<<"$text" | grep -qE "^ *$p +- " || fail "man $p: NAME is not about $p"
  grep -A1 '^SYNOPSIS' <<<"$text" | grep -qE "^ *$p( |$)" || fail "man $p: SYNOPSIS is not $p's usage"
  # help2man in a C locale turns each non-ASCII character of the help into '?'.
  if grep -q '???' <<<"$text"; then fail "man $p: characters lost: $(grep -m1 '???' <<<"$text")"; fi
done

depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6' <<<"$depends" || fail "Depends was not computed: '$depends'"
if [ -f "$tree/usr/bin/tirn" ]; then
  grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks the window's Qt: '$depends'"
fi

version=$(dpkg-deb -f "$deb" Version)
newest=$(zcat "$tree/usr/share/doc/tirn/changelog.Debian.gz" 2>/dev/null | sed -n '1s/^tirn (\([^)]*\)).*/\1/p')
[ "$newest" = "$version" ] ||
  fail "the package is $version but packaging/changelog's newest entry is '$newest': add an entry"

if ((status == 0)); then echo "package: lintian clean of errors, pages, icon, stripped programs, depends and changelog in order"; fi
exit $status
