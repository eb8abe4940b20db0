#!/usr/bin/env bash
# Speaks the game's voice clips with Festival's HTS voice and tidies them with sox.
# Usage: make_voices.sh OUTPUT_SOUNDS_DIR
# The clips and their words are listed in voices.txt. Every clip ends up
# 22050 Hz, mono, 16-bit PCM, trimmed of silence at both ends and normalised to
# -1 dBFS. voice_check.sh tells how well a recogniser understands them.
set -euo pipefail

out=${1:?usage: make_voices.sh OUTPUT_SOUNDS_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The US English HTS voice (festvox-us-slt-hts): a recogniser gets about one
# word in five wrong, against more than one in one for espeak-ng's en-us. Its
# own pace and pitch are kept: slowed down it is heard worse, not better.
VOICE='(voice_cmu_us_slt_arctic_hts)'

speak() {  # speak FILE TEXT
    local target=$1 raw="$work/raw.wav"
    mkdir -p "$(dirname "$target")"
    printf '%s\n' "$2" >"$work/text.txt"
    text2wave -eval "$VOICE" -o "$raw" "$work/text.txt"
    # -R: repeatable output; -D: no dither, so a re-run gives the same bytes.
    # gain leaves headroom for the filter; highpass drops rumble; the silence
    # pair trims both ends (the clip is reversed in between); a few ms of fade
    # keep the cut edges from clicking.
    sox -R -D "$raw" -r 22050 -c 1 -b 16 -e signed-integer "$target" \
        gain -6 highpass 70 \
        silence 1 0.01 -48d reverse silence 1 0.01 -48d fade h 0.012 \
        reverse fade h 0.004 norm -1
}

while IFS=$'\t' read -r name text; do
    case $name in '' | '#'*) continue ;; esac
    speak "$out/$name" "$text"
done <"$here/voices.txt"
