#!/usr/bin/env bash
# Keeps the arrows pointing down: each layer includes only itself and the
# layers below it, the tools no face, and nothing but the faces a toolkit. Prints each
# include that breaks this and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# layer: the project folders its files may include from. app/ is three layers,
# each named with its folder.
declare -A allowed=(
  [serial]="serial win32"
  [protocol]="protocol"
  [transfer]="transfer protocol"
  [image]="image protocol win32"
  [app/session]="app/session transfer image protocol serial"
  [app/texts]="app/texts app/session transfer image protocol serial win32"
  [app/window]="app/window app/texts app/session transfer image protocol serial"
  # The command-line tools stand on the session and its texts, never on the window's rules or a face.
  [tools]="tools app/texts app/session transfer image protocol serial win32"
)

status=0
for layer in "${!allowed[@]}"; do
  while IFS= read -r hit; do
    file=${hit%%:*}
    target=$(sed -E 's/.*#include "(app\/[^"/]+|[^"/]+)\/.*/\1/' <<<"$hit")
    if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
      echo "$file: $layer/ may not include from $target/: ${hit#*:}"
      status=1
    fi
  done < <(grep -rnE '^\s*#\s*include\s+"[^"/]+/' "$layer" --include='*.h' --include='*.cpp' || true)

  # A toolkit only in the faces; the operating system's own API only in a platform's files.
  while IFS= read -r hit; do
    echo "${hit%%:*}: $layer/ may not include a toolkit: ${hit#*:}"
    status=1
  done < <(grep -rnE '^\s*#\s*include\s*<(Q[A-Za-z]*|qt[^>]*)>' "$layer" --include='*.h' --include='*.cpp' || true)
  while IFS= read -r hit; do
    echo "${hit%%:*}: the Windows API belongs in a file named *_win32 or in a win32/ folder: ${hit#*:}"
    status=1
  done < <(grep -rniE '^\s*#\s*include\s*<windows\.h>' "$layer" --include='*.h' --include='*.cpp' |
    grep -vE '/win32/|_win32\.(cpp|h):' || true)
done

if ((status == 0)); then echo "layers: every include points down"; fi
exit $status
