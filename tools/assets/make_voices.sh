#!/usr/bin/env bash
# Speaks the game's voice clips with espeak-ng and tidies them with sox.
# Usage: make_voices.sh OUTPUT_SOUNDS_DIR
# Every clip ends up 22050 Hz, mono, 16-bit PCM, trimmed of silence at both ends
# and normalised to -1 dBFS.
set -euo pipefail

out=${1:?usage: make_voices.sh OUTPUT_SOUNDS_DIR}
mkdir -p "$out/phrases" "$out/names"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

VOICE=en-us   # clear, neutral English
SPEED=150     # words per minute, a little slower than the default 175
PITCH=42      # 0..99, default 50: slightly lower and warmer

speak() {  # speak FILE TEXT
    local target=$1 text=$2 raw="$work/raw.wav"
    espeak-ng -v "$VOICE" -s "$SPEED" -p "$PITCH" -a 100 -w "$raw" -- "$text"
    # -R: repeatable output; -D: no dither, so a re-run gives the same bytes.
    # gain leaves headroom for the filter; highpass drops rumble; the silence
    # pair trims both ends (the clip is reversed in between); a few ms of fade
    # keep the cut edges from clicking.
    sox -R -D "$raw" -r 22050 -c 1 -b 16 -e signed-integer "$target" \
        gain -6 highpass 70 \
        silence 1 0.01 -48d reverse silence 1 0.01 -48d fade h 0.012 \
        reverse fade h 0.004 norm -1
}

phrases=(
    "Fifteen puzzle. Put the tiles in order."
    "Puzzle solved! Well done."
    "Memory. Repeat the pictures in the same order."
    "Numbers. Touch the numbers from the smallest."
    "Circles. Touch the circles that light up."
    "Pairs. Find every matching pair."
    "Well done!"
    "Time is up!"
)
names=("Pairs" "Memory" "Circles" "Numbers" "Fifteen")

for i in "${!phrases[@]}"; do
    speak "$out/phrases/$(printf 'phrase_%02d.wav' "$i")" "${phrases[$i]}"
done
for i in "${!names[@]}"; do
    speak "$out/names/$(printf 'name_%02d.wav' "$i")" "${names[$i]}"
done
speak "$out/name.wav" "Mindquarry"
