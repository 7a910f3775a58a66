#!/usr/bin/env bash
# Draws the program's icon, a Т whose stem runs into a 9-pin serial plug, from
# the picture below into a Windows .ico of 16, 32 and 48 pixels.
# Usage: make-icon.sh OUT.ico
set -euo pipefail
out=$1

art=(
"................................"
"..bbbbbbbbbbbbbbbbbbbbbbbbbbbb.."
".bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb."
".bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb."
".bbbwwwwwwwwwwwwwwwwwwwwwwwwbbb."
".bbbwwwwwwwwwwwwwwwwwwwwwwwwbbb."
".bbbwwwwwwwwwwwwwwwwwwwwwwwwbbb."
".bbbwwwwwwwwwwwwwwwwwwwwwwwwbbb."
".bbbbbbbbbbbbwwwwwwbbbbbbbbbbbb."
".bbbbbbbbbbbbwwwwwwbbbbbbbbbbbb."
".bbbbbbbbbbbbwwwwwwbbbbbbbbbbbb."
".bbbbbbbbbbbbwwwwwwbbbbbbbbbbbb."
".bbbbbbbbbbbbwwwwwwbbbbbbbbbbbb."
".bbbbbbbbbbbbwwwwwwbbbbbbbbbbbb."
".bbbbbbbbbbbbwwwwwwbbbbbbbbbbbb."
".bbbbbbbbbbbbwwwwwwbbbbbbbbbbbb."
".bbbbbbbbbbbbwwwwwwbbbbbbbbbbbb."
".bbbbbbbbbbbbwwwwwwbbbbbbbbbbbb."
".bbbbwwwwwwwwwwwwwwwwwwwwwwbbbb."
".bbbbwddddddddddddddddddddwbbbb."
".bbbbwdyyddyyddyyddyyddyydwbbbb."
".bbbbwdyyddyyddyyddyyddyydwbbbb."
".bbbbbwddddddddddddddddddwbbbbb."
".bbbbbwdddyyddyyddyyddyydwbbbbb."
".bbbbbbwddyyddyyddyyddyywbbbbbb."
".bbbbbbwddddddddddddddddwbbbbbb."
".bbbbbbbwwwwwwwwwwwwwwwwbbbbbbb."
".bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb."
".bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb."
".bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb."
"..bbbbbbbbbbbbbbbbbbbbbbbbbbbb.."
"................................"
)

# Blue, green, red, alpha of each letter.
declare -A bgra=([.]='\x00\x00\x00\x00' [b]='\xa8\x5f\x1f\xff' [w]='\xff\xff\xff\xff'
                 [d]='\x50\x2a\x0a\xff' [y]='\x4e\xc1\xf2\xff')

le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16)); }

# The picture at size n: nearest of the 32-pixel drawing; rows bottom up.
image() {
  local n=$1 x y
  le32 40; le32 "$n"; le32 $((n * 2)); le16 1; le16 32; le32 0; le32 0; le32 0; le32 0; le32 0; le32 0
  for ((y = n - 1; y >= 0; y--)); do
    local row=${art[y * 32 / n]} pixels=""
    for ((x = 0; x < n; x++)); do pixels+=${bgra[${row:x * 32 / n:1}]}; done
    printf "$pixels"
  done
  # The mask: all shown, the alpha decides; each row padded to 32 bits.
  local mask_row=$(( (n + 31) / 32 * 4 ))
  head -c $((mask_row * n)) /dev/zero
}

sizes=(16 32 48)
{
  le16 0; le16 1; le16 ${#sizes[@]}
  offset=$((6 + 16 * ${#sizes[@]}))
  for n in "${sizes[@]}"; do
    bytes=$((40 + n * n * 4 + (n + 31) / 32 * 4 * n))
    printf "\\x$(printf %02x "$n")\\x$(printf %02x "$n")\\x00\\x00"; le16 1; le16 32; le32 $bytes; le32 $offset
    offset=$((offset + bytes))
  done
  for n in "${sizes[@]}"; do image "$n"; done
} > "$out.tmp"
mv "$out.tmp" "$out"
