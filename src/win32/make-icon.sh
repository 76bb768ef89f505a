#!/bin/sh
# Wraps a PNG picture in an icon file (.ico) of one image, which Windows
# reads as it is: a 6-byte header, one 16-byte directory entry, the PNG.
#   make-icon.sh PICTURE.png OUTPUT.ico
set -eu
png=$1 out=$2
# Width and height (big-endian at bytes 16..23 of the PNG); an icon entry
# holds them in one byte each, 0 meaning 256.
width=$(od -An -tu1 -j 19 -N 1 "$png" | tr -d ' ')
height=$(od -An -tu1 -j 23 -N 1 "$png" | tr -d ' ')
size=$(wc -c <"$png" | tr -d ' ')
le() {  # LE BYTES VALUE: VALUE as BYTES little-endian bytes, as printf octal escapes
  n=$1 v=$2
  while [ "$n" -gt 0 ]; do
    printf '\\%03o' $((v & 255))
    v=$((v >> 8)) n=$((n - 1))
  done
}
{
  # Reserved, type 1 (icon), one image.
  printf "$(le 2 0)$(le 2 1)$(le 2 1)"
  # Width, height, no palette, reserved, 1 plane, 24 bits a pixel, data size, data offset (6 + 16).
  printf "$(le 1 "$width")$(le 1 "$height")$(le 1 0)$(le 1 0)$(le 2 1)$(le 2 24)$(le 4 "$size")$(le 4 22)"
  cat "$png"
} >"$out"
