#!/usr/bin/env bash
# Builds the Debian package from a configured and built folder (default: build)
# and checks it as a user would get it: lintian finds no error; the programs,
# their manual pages, the desktop entry's icon, the README and the Debian
# documents are in it; the desktop entry opens the files the program sends,
# whose kinds the mime package names by their endings, and is found by "COM"
# in either language; each page renders cleanly, is about its own program and
# points at the other two, and tirn-send's has examples; the programs are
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
for f in usr/share/applications/tirn.desktop usr/share/mime/packages/tirn.xml usr/share/doc/tirn/copyright \
         usr/share/doc/tirn/changelog.Debian.gz usr/share/doc/tirn/README.md usr/share/doc/tirn/README.ru.md; do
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

# The file manager's "Open with": the entry takes the file, and lists the
# package's own kinds by the names a database made from the package gives
# them, plus the octet stream that .bin and .com stay.
entry=$tree/usr/share/applications/tirn.desktop
grep -qx 'Exec=tirn %f' "$entry" 2>/dev/null || fail "the desktop entry does not run 'tirn %f'"
listed=$(sed -n 's/^MimeType=//p' "$entry" 2>/dev/null | tr ';' '\n')
# A search for "COM" finds the program in Russian too: the Cyrillic look-alike "СОМ" would not match.
for keys in Keywords 'Keywords[ru]'; do
  grep -F "$keys=" "$entry" 2>/dev/null | cut -d= -f2- | tr ';' '\n' | grep -q '^COM' ||
    fail "the desktop entry's $keys has no COM"
done
if grep -n 'СОМ' "$entry" 2>/dev/null; then fail "the desktop entry writes COM in Cyrillic letters"; fi
grep -qx 'application/octet-stream' <<<"$listed" || fail "the desktop entry does not list application/octet-stream"
if [ -f "$tree/usr/share/mime/packages/tirn.xml" ]; then
  mime=$(mktemp -d)
  mkdir "$mime/packages"
  cp "$tree/usr/share/mime/packages/tirn.xml" "$mime/packages/"
  update-mime-database "$mime" >/dev/null 2>&1 || fail "update-mime-database refuses usr/share/mime/packages/tirn.xml"
  for ending in rom r0m edd; do
    type=$(awk -F: -v g="*.$ending" '$3 == g {print $2}' "$mime/globs2" 2>/dev/null)
    if [ -z "$type" ]; then fail "the mime package does not know *.$ending"; continue; fi
    grep -qx "$type" <<<"$listed" || fail "the desktop entry does not list $type (*.$ending)"
    for lang in '' ' xml:lang="ru"'; do
      grep -q "<comment$lang>" "$mime/$type.xml" 2>/dev/null || fail "$type has no comment${lang:+ in ru}"
    done
  done
  for ending in bin com; do
    [ -z "$(awk -F: -v g="*.$ending" '$3 == g' "$mime/globs2")" ] || fail "the mime package claims *.$ending"
  done
  rm -rf "$mime"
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
  # SEE ALSO names the other two programs, not this one.
  see_also=$(sed -n '/^SEE ALSO/,/^[A-Z]/p' <<<"$text")
  for other in "${programs[@]}"; do
    if [ "$other" = "$p" ]; then
      if grep -qF "$other(1)" <<<"$see_also"; then fail "man $p: SEE ALSO names $p itself"; fi
    else
      grep -qF "$other(1)" <<<"$see_also" || fail "man $p: SEE ALSO does not name $other"
    fi
  done
  grep -qF 'README.md' <<<"$see_also" || fail "man $p: SEE ALSO does not point at the README"
done

# What a first try looks like: a COM number, a device, a watch and the simulator.
page="$tree/usr/share/man/man1/tirn-send.1.gz"
if [ -f "$page" ]; then
  examples=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | sed -n '/^EXAMPLES/,/^[A-Z]/p')
  for example in 'tirn-send -p ' 'tirn-send -d ' 'tirn-send --watch ' 'tirn-sim '; do
    grep -qF -- "$example" <<<"$examples" || fail "man tirn-send: no example of '$example'"
  done
fi

depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6' <<<"$depends" || fail "Depends was not computed: '$depends'"
if [ -f "$tree/usr/bin/tirn" ]; then
  grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks the window's Qt: '$depends'"
fi

# A folder where only the programs were built (scripts/run.sh's) is told what
# to run; a page missing is as good as never made, and the next build makes it again.
page=$(ls "$dir"/packaging/*.1.gz 2>/dev/null | head -n1 || true)
if [ -n "$page" ]; then
  mv "$page" "$page.away"
  out=$(cmake --install "$dir" --prefix "$tree/partial" 2>&1) && fail "cmake --install took a build without $page"
  mv "$page.away" "$page"
  out=$(tr -s ' \n' ' ' <<<"$out")  # as CMake wraps it
  grep -qF "is not built yet" <<<"$out" && grep -qF "cmake --build" <<<"$out" ||
    fail "an unfinished build is not told what to run: $out"
fi

version=$(dpkg-deb -f "$deb" Version)
newest=$(zcat "$tree/usr/share/doc/tirn/changelog.Debian.gz" 2>/dev/null | sed -n '1s/^tirn (\([^)]*\)).*/\1/p')
[ "$newest" = "$version" ] ||
  fail "the package is $version but packaging/changelog's newest entry is '$newest': add an entry"

if ((status == 0)); then echo "package: lintian clean of errors, pages, icon, file kinds, README, stripped programs, depends and changelog in order"; fi
exit $status
