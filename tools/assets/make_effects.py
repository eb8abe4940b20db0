"""Synthesises the game's short sound effects as 22050 Hz mono 16-bit WAV files.

Usage: make_effects.py OUTPUT_SOUNDS_DIR
Writes effects/effect_00.wav .. effect_12.wav, blick.wav and blick_line.wav.
Every clip is made from fixed seeds, so the same script gives the same bytes.
"""
import math
import os
import sys
import wave

import numpy as np

SR = 22050


# ---- building blocks -------------------------------------------------------------------

def timeline(dur):
    return np.arange(int(round(dur * SR))) / SR


def osc(freq, dur, shape="sine"):
    """Oscillator whose frequency may be a number or an array over the clip."""
    n = int(round(dur * SR))
    f = np.broadcast_to(np.asarray(freq, np.float64), (n,))
    phase = 2.0 * math.pi * np.cumsum(f) / SR
    if shape == "sine":
        return np.sin(phase)
    if shape == "tri":
        return 2.0 / math.pi * np.arcsin(np.sin(phase))
    if shape == "saw":
        # band-limited enough for low notes: a handful of harmonics
        return sum(np.sin(phase * k) / k for k in range(1, 14)) * 0.6
    if shape == "square":
        return sum(np.sin(phase * k) / k for k in range(1, 14, 2)) * 0.9
    raise ValueError(shape)


def glide(f0, f1, dur, curve="exp"):
    t = np.linspace(0.0, 1.0, int(round(dur * SR)))
    if curve == "exp":
        return f0 * (f1 / f0) ** t
    return f0 + (f1 - f0) * t


def decay(dur, tau, attack=0.002):
    t = timeline(dur)
    a = np.clip(t / max(attack, 1e-6), 0.0, 1.0)
    return a * np.exp(-t / tau)


def swell(dur, peak_at, release):
    """Rises smoothly to 1 at peak_at seconds, then falls to 0 over release seconds."""
    t = timeline(dur)
    up = np.clip(t / peak_at, 0.0, 1.0) ** 2
    down = np.clip(1.0 - (t - peak_at) / release, 0.0, 1.0)
    return np.where(t < peak_at, up, down ** 1.5)


def noise(dur, seed):
    return np.random.RandomState(seed).uniform(-1.0, 1.0, int(round(dur * SR)))


def svf(x, cutoff, q=0.7, mode="band"):
    """State-variable filter; cutoff may change per sample (for sweeps)."""
    n = len(x)
    fc = np.broadcast_to(np.asarray(cutoff, np.float64), (n,))
    f = 2.0 * np.sin(np.pi * np.minimum(fc, SR / 6.0) / SR)
    damp = 1.0 / q
    low = band = 0.0
    out = np.empty(n)
    for i in range(n):
        high = x[i] - low - damp * band
        band += f[i] * high
        low += f[i] * band
        out[i] = band if mode == "band" else (low if mode == "low" else high)
    return out


def bell(freq, dur, tau, partials=((1.0, 1.0), (2.76, 0.45), (5.4, 0.2), (8.93, 0.08)), attack=0.002):
    """Struck bell: inharmonic partials, the higher ones dying sooner."""
    out = np.zeros(int(round(dur * SR)))
    for ratio, amp in partials:
        out += amp * osc(freq * ratio, dur) * decay(dur, tau / ratio ** 0.7, attack)
    # let the ring fade out instead of stopping where the clip ends
    n = min(int(0.06 * SR), len(out))
    out[-n:] *= np.linspace(1.0, 0.0, n) ** 2
    return out


def place(total, *parts):
    """Mixes (start_seconds, signal) parts into a clip of `total` seconds."""
    out = np.zeros(int(round(total * SR)))
    for start, sig in parts:
        i = int(round(start * SR))
        j = min(i + len(sig), len(out))
        out[i:j] += sig[:j - i]
    return out


# ---- finishing ------------------------------------------------------------------------------

def finish(x, floor_db=-54.0, fade_out=0.004):
    """Trim leading/trailing silence, soften the cut, normalise to -1 dBFS."""
    x = np.asarray(x, np.float64)
    peak = np.max(np.abs(x))
    thr = peak * 10 ** (floor_db / 20.0)
    loud = np.nonzero(np.abs(x) > thr)[0]
    x = x[loud[0]:loud[-1] + 1].copy()
    n = min(int(fade_out * SR), len(x))
    x[-n:] *= np.linspace(1.0, 0.0, n)
    return x / np.max(np.abs(x)) * 10 ** (-1.0 / 20.0)


def write(path, x):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    pcm = np.round(np.clip(x, -1.0, 1.0) * 32767.0).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


# ---- the effects -------------------------------------------------------------------------------

def touch():
    d = 0.07
    body = 0.6 * osc(420, d) * decay(d, 0.012, 0.0008)
    tick = 0.5 * osc(1500, d) * decay(d, 0.007, 0.0005)
    click = 0.4 * svf(noise(d, 10), 2500, 1.0) * decay(d, 0.003, 0.0002)
    return body + tick + click


def soft_pop():
    d = 0.13
    return osc(glide(900, 240, d), d) * decay(d, 0.028, 0.002) + \
        0.2 * osc(glide(1800, 480, d), d) * decay(d, 0.012, 0.001)


def back_blip():
    def blip(f, d):
        s = osc(f, d) + 0.18 * osc(f * 3, d)
        return s * decay(d, 0.035, 0.003)
    return place(0.2, (0.0, blip(glide(990, 900, 0.09), 0.09)), (0.08, blip(glide(660, 600, 0.12), 0.12)))


def task_start():
    notes = [1047, 1319, 1568, 2093]
    parts = [(0.06 * i, 0.8 * bell(f, 0.56 - 0.06 * i, 0.11, ((1, 1), (2, 0.35), (3, 0.12), (4.2, 0.05))))
             for i, f in enumerate(notes)]
    return place(0.58, *parts)


def wrong():
    d = 0.36
    f = glide(120, 100, d)
    tone = osc(f, d, "saw") + 0.8 * osc(f * 1.06, d, "saw")
    tone = svf(tone, 700, 0.8, "low")
    env = np.clip(timeline(d) / 0.01, 0, 1) * np.clip((d - timeline(d)) / 0.08, 0, 1)
    # a little tremolo makes it read as a buzzer
    env *= 0.8 + 0.2 * np.sin(2 * math.pi * 28 * timeline(d))
    return tone * env


def circles_appear():
    d = 0.46
    rng = np.random.RandomState(5)
    whoosh = svf(noise(d, 50), glide(500, 5000, d), 2.5) * swell(d, 0.3, 0.16)
    pings = []
    for k in range(9):
        start = 0.05 + 0.34 * k / 9 + rng.uniform(0, 0.02)
        f = rng.uniform(2600, 5600)
        pings.append((start, 0.35 * osc(f, 0.12) * decay(0.12, 0.03, 0.001)))
    return place(d, (0.0, 1.2 * whoosh), *pings)


def tile_move():
    d = 0.1
    slide = svf(noise(d, 60), glide(3200, 1200, d), 3.0) * swell(d, 0.035, 0.05)
    tick = 0.5 * osc(1100, 0.04) * decay(0.04, 0.006, 0.0005)
    return place(0.11, (0.0, 1.3 * slide), (0.06, tick))


def soft_chime():
    d = 0.45
    return bell(880, d, 0.16, ((1, 1), (2, 0.3), (3, 0.1)), attack=0.006) + \
        0.5 * bell(1320, d, 0.12, ((1, 1), (2, 0.2)), attack=0.006)


def opening_swell():
    d = 0.6
    t = timeline(d)
    # starts softly audible rather than from nothing, so the swell is heard at once
    env = swell(d, 0.48, 0.12)
    env = np.where(t < 0.48, 0.06 + 0.94 * env, env)
    bend = glide(0.94, 1.0, d, "lin")
    chord = sum(osc(f * bend, d, "tri") + 0.6 * osc(f * 1.004 * bend, d, "tri")
                for f in (220.0, 277.2, 329.6, 440.0))
    shimmer = svf(noise(d, 80), glide(1500, 7000, d), 2.0) * env ** 2
    top = 0.25 * osc(880 * bend, d) * env ** 3
    return (0.25 * chord + 0.8 * shimmer + top) * env


def fade_in_rise():
    d = 0.46
    env = swell(d, 0.28, 0.18)
    air = svf(noise(d, 90), glide(800, 3200, d), 1.6)
    tone = 0.35 * osc(glide(600, 1200, d), d)
    return (air + tone) * env


def crisp_click():
    d = 0.07
    snap = svf(noise(d, 100), 5000, 1.5, "high") * decay(d, 0.0015, 0.0001)
    ping = 0.6 * osc(3200, d) * decay(d, 0.005, 0.0003)
    body = 0.35 * osc(1200, d) * decay(d, 0.013, 0.0005)
    return 0.8 * snap + ping + body


def right_ding():
    d = 0.55
    harm = ((1, 1), (2, 0.4), (3, 0.15), (4, 0.06))
    return place(d, (0.0, 0.8 * bell(1319, 0.45, 0.12, harm)), (0.09, bell(1976, 0.46, 0.14, harm)))


def back_button():
    d = 0.13
    click = crisp_click()[:int(0.03 * SR)] * 0.6
    blip = osc(glide(720, 520, 0.11), 0.11) * decay(0.11, 0.03, 0.003)
    return place(d, (0.0, click), (0.012, blip))


def blick():
    d = 0.32
    rng = np.random.RandomState(7)
    parts = []
    for k in range(12):
        start = rng.uniform(0.0, 0.2)
        f = rng.uniform(3000, 7000)
        amp = rng.uniform(0.3, 0.8)
        parts.append((start, amp * osc(f, 0.1) * decay(0.1, 0.025, 0.0008)))
    shimmer = 0.35 * svf(noise(d, 70), 6000, 2.0) * swell(d, 0.08, 0.22)
    return place(d, (0.0, shimmer), *parts)


def blick_line():
    d = 0.5
    t = timeline(d)
    sweep = glide(400, 4000, d) * (1 + 0.04 * np.sin(2 * math.pi * 30 * t))
    zap = osc(sweep, d) + 0.3 * osc(sweep * 1.5, d)
    hiss = 0.6 * svf(noise(d, 40), sweep * 1.2, 4.0)
    env = np.clip(t / 0.02, 0, 1) * np.clip((d - t) / 0.2, 0, 1) ** 1.2
    return (0.6 * zap + 0.8 * hiss) * env


EFFECTS = [touch, soft_pop, back_blip, task_start, wrong, circles_appear, tile_move,
           soft_chime, opening_swell, fade_in_rise, crisp_click, right_ding, back_button]


def main():
    root = sys.argv[1]
    for i, fn in enumerate(EFFECTS):
        write(os.path.join(root, "effects", "effect_%02d.wav" % i), finish(fn()))
    write(os.path.join(root, "blick.wav"), finish(blick()))
    write(os.path.join(root, "blick_line.wav"), finish(blick_line()))


if __name__ == "__main__":
    main()
