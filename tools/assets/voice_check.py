"""Listens to the spoken clips with a speech recogniser and scores how well it understood them.

    /usr/bin/python3 tools/assets/voice_check.py SOUNDS_DIR [--limit 0.30]

Each clip in voices.txt is resampled to the recogniser's 16 kHz and decoded
with pocketsphinx's en-us model. The script prints what it heard and the word
error rate (substitutions, deletions and insertions over the words meant) of
every clip, then the total. A clip holding a word the recogniser's dictionary
lacks (the game's own name) cannot be heard right, so it is shown but left out
of the total. Exit status 1 when the total is above the limit, 2 when a tool
or clip is missing.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
LINES = os.path.join(HERE, "voices.txt")
MODEL = "/usr/share/pocketsphinx/model/en-us"
DECODER = "pocketsphinx_continuous"


def read_lines(path):
    clips = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, text = line.split("\t", 1)
            clips.append((name, text))
    return clips


def words(text):
    return re.findall(r"[a-z']+", text.lower())


def edit_distance(ref, hyp):
    row = list(range(len(hyp) + 1))
    for i, r in enumerate(ref, 1):
        prev, row[0] = row[0], i
        for j, h in enumerate(hyp, 1):
            prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (r != h))
    return row[-1]


def known_words():
    known = set()
    with open(os.path.join(MODEL, "cmudict-en-us.dict"), encoding="utf-8", errors="replace") as f:
        for line in f:
            word = line.split(" ", 1)[0]
            known.add(re.sub(r"\(\d+\)$", "", word))
    return known


def hear(path, scratch):
    wav16 = os.path.join(scratch, path.replace(os.sep, "_") + ".16k.wav")
    subprocess.run(["sox", "-R", "-D", path, "-r", "16000", "-c", "1", "-b", "16", wav16, "norm", "-10", "pad", "0.5", "0.5"], check=True)
    out = subprocess.run(
        [DECODER, "-infile", wav16, "-hmm", os.path.join(MODEL, "en-us"),
         "-lm", os.path.join(MODEL, "en-us.lm.bin"), "-dict", os.path.join(MODEL, "cmudict-en-us.dict"),
         "-logfn", os.devnull],
        check=True, capture_output=True, text=True).stdout
    return " ".join(out.split())


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("sounds", help="folder holding phrases/, names/ and name.wav")
    ap.add_argument("--limit", type=float, default=0.30, help="highest total word error rate that passes")
    args = ap.parse_args()

    missing = [t for t in ("sox", DECODER) if shutil.which(t) is None]
    if missing or not os.path.isdir(MODEL):
        print("voice check: needs sox, pocketsphinx and pocketsphinx-en-us (apt-get install them)", file=sys.stderr)
        return 2
    clips = read_lines(LINES)
    absent = [n for n, _ in clips if not os.path.isfile(os.path.join(args.sounds, n))]
    if absent:
        print("voice check: missing clips: " + ", ".join(absent), file=sys.stderr)
        return 2

    known = known_words()
    with tempfile.TemporaryDirectory() as scratch, ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        heard = list(pool.map(lambda c: hear(os.path.join(args.sounds, c[0]), scratch), clips))

    errors = total = 0
    for (name, text), hyp in zip(clips, heard):
        ref = words(text)
        unknown = [w for w in ref if w not in known]
        wrong = edit_distance(ref, words(hyp))
        note = "not counted: the recogniser knows no '%s'" % " ".join(unknown) if unknown else ""
        if not unknown:
            errors += wrong
            total += len(ref)
        print("%-22s %2d/%-2d %4.0f%%  meant: %s | heard: %s  %s" % (
            name, wrong, len(ref), 100.0 * wrong / len(ref), text, hyp or "(nothing)", note))
    rate = errors / total if total else 1.0
    verdict = "pass" if rate <= args.limit else "FAIL"
    print("voice check: %d errors in %d words, %.1f%% (limit %.0f%%): %s" % (
        errors, total, 100.0 * rate, 100.0 * args.limit, verdict))
    return 0 if rate <= args.limit else 1


if __name__ == "__main__":
    sys.exit(main())
