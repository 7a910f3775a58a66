#!/usr/bin/env bash
# Checks that every relative link of the Markdown files found under ROOT (a
# package's tree, an unpacked ZIP) leads to a file or folder that is there,
# inside ROOT: a README installed without the pictures and documents it links
# fails. Links with a scheme (https:, mailto:) and links within the page (#...)
# are left alone. Prints each broken link and fails when there is one.
# Usage: check-links.sh ROOT
set -euo pipefail
root=$(realpath "$1")
status=0
pages=0
while IFS= read -r -d '' page; do
  pages=$((pages + 1))
  folder=$(dirname "$page")
  # The target of each [text](target) and ![alt](target), without a title or a #fragment.
  while IFS= read -r target; do
    target=${target%% *}
    target=${target#<}
    target=${target%>}
    case $target in
      '' | \#* | *:*) continue ;;
    esac
    path=${target%%#*}
    resolved=$(realpath -m "$folder/$path")
    if [[ $resolved != "$root" && $resolved != "$root"/* ]]; then
      echo "${page#"$root"/}: $target leads out of ${root##*/}"
      status=1
    elif [ ! -e "$resolved" ]; then
      echo "${page#"$root"/}: $target is not there"
      status=1
    fi
  done < <(grep -oE '\]\([^)]+\)' "$page" | sed -E 's/^\]\((.*)\)$/\1/')
done < <(find "$root" -name '*.md' -print0)
((pages > 0)) || { echo "no Markdown files under $root"; exit 1; }
exit $status
