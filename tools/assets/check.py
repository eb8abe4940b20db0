"""Checks the generated assets folder against the names and formats the game codes against.

Usage: check.py ASSETS_DIR    (exit status 1 and a list of problems when something is off)
"""
import os
import sys
import wave

import numpy as np
from PIL import Image

MAX_TOTAL_BYTES = 4 * 1024 * 1024

PICTURES = {
    "sprites/logo.png": (512, 512),
    "sprites/icon.png": (256, 256),
    "sprites/white.png": (8, 8),
    "sprites/circle.png": (256, 256),
    "sprites/rounded_rect.png": (256, 256),
    "sprites/ring.png": (256, 256),
    "sprites/ui/button.png": (400, 140),
    "sprites/ui/back.png": (128, 128),
    "sprites/ui/start.png": (400, 140),
    "sprites/menu/background.png": (800, 1280),
    "sprites/menu/frame_top.png": (800, 96),
    "sprites/menu/frame_bottom.png": (800, 96),
    "sprites/menu/frame_left.png": (64, 1088),
    "sprites/menu/frame_right.png": (64, 1088),
    "sprites/menu/title.png": (700, 180),
    "sprites/menu/wheel_halo.png": (720, 720),
    "sprites/menu/light_bar_left.png": (60, 900),
    "sprites/menu/light_bar_right.png": (60, 900),
    "sprites/menu/glow.png": (128, 128),
    "sprites/menu/wheel_part.png": (300, 300),
    "sprites/menu/wheel_center.png": (260, 260),
    "sprites/menu/start_button.png": (360, 360),
    "sprites/menu/stars.png": (800, 400),
    "sprites/menu/leaderboard_panel.png": (640, 640),
    "sprites/fifteen/picture.png": (1024, 1024),
    "sprites/menu/medallion_picture.png": (256, 256),
    "sprites/memory/cell.png": (256, 256),
    "sprites/cells/cell_default.png": (256, 256),
    "sprites/cells/cell_light.png": (256, 256),
    "sprites/cells/cell_dark.png": (256, 256),
    "sprites/cells/cover.png": (256, 256),
}
for name in ("pair", "memory", "circle", "numbers", "fifteen"):
    PICTURES["sprites/menu/icon_%s.png" % name] = (200, 200)
for n in range(1, 17):
    PICTURES["Resources/Numbers/%02d.png" % n] = (256, 256)
for n in range(9):
    PICTURES["sprites/memory/pic_%d.png" % n] = (256, 256)
for n in range(10):
    PICTURES["sprites/pair/pic_%d.png" % n] = (128, 128)
PICTURES["sprites/pair/face.png"] = (256, 216)
PICTURES["sprites/pair/back.png"] = (256, 216)

# name -> (shortest, longest) seconds
SOUNDS = {"sounds/effects/effect_%02d.wav" % i: (0.05, 0.6) for i in range(13)}
SOUNDS.update({"sounds/phrases/phrase_%02d.wav" % i: (0.3, 6.0) for i in range(8)})
SOUNDS.update({"sounds/names/name_%02d.wav" % i: (0.2, 2.0) for i in range(5)})
SOUNDS["sounds/name.wav"] = (0.3, 2.5)
SOUNDS["sounds/blick.wav"] = (0.2, 0.4)
SOUNDS["sounds/blick_line.wav"] = (0.35, 0.65)

OTHER = ["fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf", "fonts/LICENSE-DejaVu.txt",
         "fonts/NotoSansSC-Rating.otf", "fonts/NotoSansSC-Rating-Bold.otf", "fonts/LICENSE-NotoSansCJK.txt"]
# Kept in the assets folder beside what the script makes: its notes and the shipped settings.
OPTIONAL = {"README.md", "config/game.conf"}


def check_picture(root, name, size, problems):
    img = Image.open(os.path.join(root, name))
    if img.format != "PNG" or img.mode != "RGBA":
        problems.append("%s: want RGBA PNG, got %s %s" % (name, img.format, img.mode))
        return None
    if img.size != size:
        problems.append("%s: want %dx%d, got %dx%d" % ((name,) + size + img.size))
    a = np.asarray(img, np.float64)
    if a[..., 3].max() == 0:
        problems.append("%s: fully transparent" % name)
    return a


def check_sound(root, name, span, problems):
    with wave.open(os.path.join(root, name), "rb") as w:
        fmt = (w.getnchannels(), w.getsampwidth(), w.getframerate())
        frames = w.readframes(w.getnframes())
        n = w.getnframes()
    if fmt != (1, 2, 22050):
        problems.append("%s: want mono 16-bit 22050 Hz, got %s" % (name, fmt))
        return None
    secs = n / 22050.0
    if not span[0] <= secs <= span[1]:
        problems.append("%s: %.3f s, want %.2f..%.2f s" % (name, secs, span[0], span[1]))
    x = np.frombuffer(frames, "<i2").astype(np.float64) / 32768.0
    peak = np.max(np.abs(x)) if len(x) else 0.0
    if not 0.8 <= peak <= 0.95:
        problems.append("%s: peak %.3f, want it normalised near -1 dBFS" % (name, peak))
    # trimmed: the first and last 10 ms must not be silent
    edge = int(0.01 * 22050)
    for part, label in ((x[:edge], "start"), (x[-edge:], "end")):
        if len(part) and np.max(np.abs(part)) < peak * 10 ** (-60 / 20.0):
            problems.append("%s: silence left at the %s" % (name, label))
    return secs


def main():
    root = sys.argv[1]
    problems = []
    expected = set(PICTURES) | set(SOUNDS) | set(OTHER)
    present = set()
    total = 0
    for d, _, files in os.walk(root):
        for f in files:
            rel = os.path.relpath(os.path.join(d, f), root).replace(os.sep, "/")
            present.add(rel)
            total += os.path.getsize(os.path.join(d, f))
    for rel in sorted(expected - present):
        problems.append("missing: " + rel)
    for rel in sorted(present - expected - OPTIONAL):
        problems.append("unexpected file: " + rel)
    if total > MAX_TOTAL_BYTES:
        problems.append("assets take %d bytes, more than %d" % (total, MAX_TOTAL_BYTES))

    pics = {}
    for name, size in sorted(PICTURES.items()):
        if name in present:
            pics[name] = check_picture(root, name, size, problems)

    logo = pics.get("sprites/logo.png")
    if logo is not None:
        seen = logo[logo[..., 3] > 128][:, :3]
        if len(seen) == 0 or seen.std(axis=0).max() < 20:
            problems.append("sprites/logo.png: nearly one flat colour")

    picture = pics.get("sprites/fifteen/picture.png")
    if picture is not None and picture.shape[:2] == (1024, 1024):
        pieces = [picture[r * 256:(r + 1) * 256, c * 256:(c + 1) * 256, :3] for r in range(4) for c in range(4)]
        for i in range(16):
            for j in range(i + 1, 16):
                diff = np.mean(np.abs(pieces[i] - pieces[j]))
                if diff < 12:
                    problems.append("fifteen picture: pieces %d and %d look alike (%.1f)" % (i, j, diff))

    tiles = [pics.get("Resources/Numbers/%02d.png" % n) for n in range(1, 16)]
    if all(t is not None for t in tiles):
        for i in range(15):
            for j in range(i + 1, 15):
                if np.array_equal(tiles[i], tiles[j]):
                    problems.append("number tiles %d and %d are identical" % (i + 1, j + 1))

    # The pair pictures are told apart by outline alone: no two silhouettes may overlap much.
    shapes = [pics.get("sprites/pair/pic_%d.png" % n) for n in range(10)]
    if all(s is not None for s in shapes):
        masks = [s[..., 3] > 128 for s in shapes]
        for i in range(10):
            for j in range(i + 1, 10):
                iou = np.sum(masks[i] & masks[j]) / max(np.sum(masks[i] | masks[j]), 1)
                if iou > 0.8:
                    problems.append("pair pictures %d and %d have nearly the same outline (%.2f)" % (i, j, iou))

    durations = {}
    for name, span in sorted(SOUNDS.items()):
        if name in present:
            durations[name] = check_sound(root, name, span, problems)

    for name, secs in sorted(durations.items()):
        if secs is not None:
            print("%-34s %.3f s" % (name, secs))
    print("total size: %.2f MB" % (total / 1024.0 / 1024.0))
    if problems:
        print("\n".join("PROBLEM: " + p for p in problems))
        sys.exit(1)
    print("assets check: all %d files as expected" % len(expected))


if __name__ == "__main__":
    main()
