#!/usr/bin/env bash
# Recompresses one PNG losslessly and keeps it 8-bit RGBA, the form the game loads.
# zopflipng packs best but may turn a grey or opaque picture into another colour
# type; such a file is packed by optipng instead, with every reduction turned off.
set -euo pipefail
f=${1:?usage: squeeze_png.sh FILE.png}
tmp="$f.zopfli.png"
zopflipng -y --iterations=15 "$f" "$tmp" >/dev/null
# byte 25 of a PNG is the IHDR colour type: 6 is RGBA; byte 24 the bit depth
if [ "$(od -An -tu1 -j24 -N2 "$tmp" | tr -s ' ')" = " 8 6" ]; then
    mv "$tmp" "$f"
else
    rm -f "$tmp"
    optipng -quiet -o2 -nb -nc -np -strip all "$f"
fi
