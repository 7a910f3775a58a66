#!/usr/bin/env bash
# Builds the Debian package from a configured and built folder (default: build)
# and checks it as a user would get it: lintian finds no error; the programs,
# their manual pages, the desktop entry's icon, the READMEs and the Debian
# documents are in it, and every relative link of the installed documents
# leads to a file of the package; the desktop entry opens the files the program sends,
# whose kinds the mime package names by their endings, and is found by "COM"
# in either language; each page, English and Russian, renders cleanly, is in
# its language, is about its own program and points at the other two and at the
# README in its language, and tirn-send's have examples; the programs are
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
  has "usr/share/man/ru/man1/$p.1.gz" || fail "no Russian manual page for $p"
done
for f in usr/share/applications/tirn.desktop usr/share/mime/packages/tirn.xml usr/share/doc/tirn/copyright \
         usr/share/doc/tirn/changelog.Debian.gz usr/share/doc/tirn/README.md usr/share/doc/tirn/README.ru.md; do
  has "$f" || fail "no $f"
done

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"

# The READMEs' pictures and documents came with them, where their links lead.
links=$(scripts/check-links.sh "$tree") || fail "links of the installed documents that lead nowhere:"$'\n'"$links"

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

# Each language's pages, with help2man's section names in that language.
check_pages() {  # check_pages FOLDER NAME SYNOPSIS SEE_ALSO EXAMPLES README RUSSIAN
  local folder=$1 name=$2 synopsis=$3 see_also_head=$4 examples_head=$5 readme=$6 russian=$7 p page label
  for p in "${programs[@]}"; do
    page="$tree/usr/share/man/$folder/$p.1.gz"
    label="man $p ($folder)"
    [ -f "$page" ] || continue
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$label warns: $warnings"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
    # NAME and SYNOPSIS must be this program's: a page made from another
    # program's help, or from an empty one, fails here.
    grep -A1 "^$name\$" <<<"$text" | grep -qE "^ *$p +- " || fail "$label: $name is not about $p"
    grep -A1 "^$synopsis\$" <<<"$text" | grep -qE "^ *$p( |$)" || fail "$label: $synopsis is not $p's usage"
    # help2man in a C locale turns each non-ASCII character of the help into
    # '?', and takes UTF-8 it is given for Latin-1.
    if grep -q '???' <<<"$text"; then fail "$label: characters lost: $(grep -m1 '???' <<<"$text")"; fi
    if grep -qF 'Ð' <<<"$text"; then fail "$label: UTF-8 read as Latin-1: $(grep -m1 -F 'Ð' <<<"$text")"; fi
    # In its language: the help it was made from was the one in its locale,
    # not only the name line. Cyrillic letters begin with the bytes D0 or D1 in UTF-8.
    if $russian; then
      help=$(sed -n "/^$synopsis\$/,\$p" <<<"$text")
      LC_ALL=C grep -q $'[\xd0\xd1]' <<<"$help" || fail "$label is not in Russian"
    elif LC_ALL=C grep -q $'[\xd0\xd1]' <<<"$text"; then
      fail "$label has Russian in it: $(LC_ALL=C grep -m1 $'[\xd0\xd1]' <<<"$text")"
    fi
    # SEE ALSO names the other two programs, not this one.
    see_also=$(sed -n "/^$see_also_head\$/,/^[^ ]/p" <<<"$text")
    for other in "${programs[@]}"; do
      if [ "$other" = "$p" ]; then
        if grep -qF "$other(1)" <<<"$see_also"; then fail "$label: $see_also_head names $p itself"; fi
      else
        grep -qF "$other(1)" <<<"$see_also" || fail "$label: $see_also_head does not name $other"
      fi
    done
    grep -qF "$readme" <<<"$see_also" || fail "$label: $see_also_head does not point at $readme"
  done

  # What a first try looks like: a COM number, a device, a watch and the simulator.
  page="$tree/usr/share/man/$folder/tirn-send.1.gz"
  if [ -f "$page" ]; then
    examples=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | sed -n "/^$examples_head\$/,/^[^ ]/p")
    for example in 'tirn-send -p ' 'tirn-send -d ' 'tirn-send --watch ' 'tirn-sim '; do
      grep -qF -- "$example" <<<"$examples" || fail "man tirn-send ($folder): no example of '$example'"
    done
  fi
}
check_pages man1 NAME SYNOPSIS 'SEE ALSO' EXAMPLES README.md false
check_pages ru/man1 ИМЯ ОБЗОР 'СМОТРИТЕ ТАКЖЕ' ПРИМЕРЫ README.ru.md true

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

if ((status == 0)); then echo "package: lintian clean of errors, pages, icon, file kinds, READMEs and their links, stripped programs, depends and changelog in order"; fi
exit $status
