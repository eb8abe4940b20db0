#!/usr/bin/env bash
# Regenerates every picture, sound, voice and font file in assets/.
#
#   bash tools/make_assets.sh
#   bash tools/make_assets.sh --check-voices   # only hear the committed voices
#
# The build never runs this: its results are committed. The tools it needs
# (espeak-ng, sox, Pillow, numpy and fonttools for Debian's own python3,
# zopflipng and optipng, the DejaVu and Noto CJK fonts) are installed with apt-get when missing. The output
# is built in a scratch folder, checked, and only then swapped into assets/, so a
# failed run leaves the committed files as they were. Seeds are fixed: a re-run
# gives the same bytes.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
assets="$repo/assets"
helpers="$here/assets"
# Debian's interpreter, where python3-pil and python3-numpy install; the
# python3 first on PATH may be another one without them.
PY=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1  # leave no caches in tools/
DEJAVU=/usr/share/fonts/truetype/dejavu
NOTO_CJK=/usr/share/fonts/opentype/noto

missing_packages() {
    local need=()
    command -v text2wave >/dev/null 2>&1 || need+=(festival)
    [ -d /usr/share/festival/voices/us/cmu_us_slt_arctic_hts ] || need+=(festvox-us-slt-hts)
    command -v sox >/dev/null 2>&1 || need+=(sox)
    command -v zopflipng >/dev/null 2>&1 || need+=(zopfli)
    command -v optipng >/dev/null 2>&1 || need+=(optipng)
    if [ -x "$PY" ]; then
        "$PY" -c 'import PIL' >/dev/null 2>&1 || need+=(python3-pil)
        "$PY" -c 'import numpy' >/dev/null 2>&1 || need+=(python3-numpy)
        "$PY" -c 'import fontTools.subset' >/dev/null 2>&1 || need+=(python3-fonttools)
    else
        need+=(python3 python3-pil python3-numpy python3-fonttools)
    fi
    [ -f "$DEJAVU/DejaVuSans.ttf" ] && [ -f "$DEJAVU/DejaVuSans-Bold.ttf" ] || need+=(fonts-dejavu-core)
    [ -f "$NOTO_CJK/NotoSansCJK-Regular.ttc" ] && [ -f "$NOTO_CJK/NotoSansCJK-Bold.ttc" ] || need+=(fonts-noto-cjk)
    echo "${need[@]}"
}

# A speech recogniser scores the committed voice clips; apart from the rest so
# that making the assets never needs it.
case "${1:-}" in
    --check-voices) exec bash "$helpers/voice_check.sh" "$assets/sounds" ;;
    "") ;;
    *) echo "usage: make_assets.sh [--check-voices]" >&2; exit 2 ;;
esac

packages=$(missing_packages)
if [ -n "$packages" ]; then
    echo "make_assets: installing $packages"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q
    # shellcheck disable=SC2086  # the list is meant to split into words
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $packages
fi

mkdir -p "$assets"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "make_assets: pictures"
(cd "$helpers" && "$PY" make_images.py "$scratch")

echo "make_assets: squeezing pictures"
# lossless; transparent pixels keep their bled edge colours
find "$scratch" -name '*.png' -print0 |
    xargs -0 -P "$(nproc)" -n 1 bash "$helpers/squeeze_png.sh"

echo "make_assets: effects"
(cd "$helpers" && "$PY" make_effects.py "$scratch/sounds")

echo "make_assets: voices"
bash "$helpers/make_voices.sh" "$scratch/sounds"

echo "make_assets: fonts"
mkdir -p "$scratch/fonts"
cp "$DEJAVU/DejaVuSans.ttf" "$DEJAVU/DejaVuSans-Bold.ttf" "$scratch/fonts/"
licence=""
for f in /usr/share/doc/fonts-dejavu-core/copyright /usr/share/doc/fonts-dejavu/copyright \
         /usr/share/fonts/truetype/dejavu/LICENSE; do
    if [ -f "$f" ]; then licence=$f; break; fi
done
if [ -z "$licence" ]; then
    echo "make_assets: the DejaVu licence text was not found" >&2
    exit 1
fi
cp "$licence" "$scratch/fonts/LICENSE-DejaVu.txt"
# The Chinese texts draw from a cut of Noto Sans CJK holding just their characters.
"$PY" "$helpers/make_fallback_font.py" "$repo/rating/rating_texts.cpp" "$scratch/fonts/DejaVuSans.ttf" "$scratch/fonts" >/dev/null
# Its copyright holder and licence, without the packaging's own stanzas.
sed -n -e '/^Files: \*$/,/^$/p' -e '/^License: SIL-1.1$/,/^$/p' /usr/share/doc/fonts-noto-cjk/copyright \
    >"$scratch/fonts/LICENSE-NotoSansCJK.txt"

echo "make_assets: checking"
"$PY" "$helpers/check.py" "$scratch"

# swap the fresh folders in; README.md and anything else in assets/ stay
for part in sprites Resources sounds fonts; do
    rm -rf "${assets:?}/$part"
    mv "$scratch/$part" "$assets/$part"
done
echo "make_assets: done, results in $assets"
