#!/usr/bin/env python3
"""End-to-end cases: the real game binary in a window on a virtual X display.

Each case is a small function registered with @case. It writes a script of timed
input, runs the game with a fresh data folder, then checks the trace lines, the
exit status and the screenshots the game took. Time in the game moves by its
fixed step (--fixed-step); the only wall clock here is a safety time-out.

    run_e2e.py --binary build/test/mindquarry --case splash_menu_back [--keep]
    run_e2e.py --binary build/test/mindquarry --case all
    run_e2e.py --list

Exit status: 0 passed, 1 failed, 2 bad usage, 77 skipped (no Xvfb on this machine).
Needs Pillow (Debian python3-pil, installed by tools/setup.sh --test) for the screenshots.
"""

from __future__ import annotations

import argparse
import collections
import dataclasses
import os
import re
import select
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import traceback

import PIL.Image
import PIL.ImageChops
import PIL.ImageStat

SKIP = 77
# Room for the widest window a case opens (1280 x 800) and the tallest (450 x 900).
SCREEN = "1280x1024x24"
# Portrait window in the 800 x 1280 reference shape, small enough to fit the screen.
DEFAULT_WINDOW = "450x720"

SANITIZER_MARKERS = (
    "ERROR: AddressSanitizer",
    "ERROR: LeakSanitizer",
    "runtime error:",
    "SUMMARY: UndefinedBehaviorSanitizer",
)
# Leaks inside system libraries that are not the game's, each with its reason.
LSAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")


class Skip(Exception):
    pass


# ------------------------------------------------------------------- pictures
# Screenshots are read with Pillow as RGB; boxes are fractions of the picture's size.


def read_picture(path: str) -> PIL.Image.Image:
    with PIL.Image.open(path) as img:
        return img.convert("RGB")


def box(img: PIL.Image.Image, rel: tuple = (0.0, 0.0, 1.0, 1.0)) -> tuple:
    """Pixel box (x0, y0, x1, y1), end exclusive, from fractions of the size."""
    x0, y0, x1, y1 = rel
    w, h = img.size
    bx = (round(x0 * w), round(y0 * h), round(x1 * w), round(y1 * h))
    if not (0 <= bx[0] < bx[2] <= w and 0 <= bx[1] < bx[3] <= h):
        raise ValueError(f"empty or outside box {rel} on {w}x{h}")
    return bx


def colour_counts(img: PIL.Image.Image, rel_box: tuple = (0.0, 0.0, 1.0, 1.0)) -> collections.Counter:
    """How many pixels of each RGB value lie in the box."""
    part = img.crop(box(img, rel_box))
    return collections.Counter({c: n for n, c in part.getcolors(part.width * part.height)})


def _histogram_above(grey: PIL.Image.Image, threshold: int) -> int:
    return sum(grey.histogram()[threshold + 1:])


def channel_difference(a: PIL.Image.Image, b: PIL.Image.Image, rel_box: tuple = (0.0, 0.0, 1.0, 1.0)):
    """Per pixel, the largest difference over R, G and B (a grey picture of the box)."""
    if a.size != b.size:
        raise ValueError(f"sizes differ: {a.size[0]}x{a.size[1]} vs {b.size[0]}x{b.size[1]}")
    bx = box(a, rel_box)
    r, g, bl = PIL.ImageChops.difference(a.crop(bx), b.crop(bx)).split()
    return PIL.ImageChops.lighter(PIL.ImageChops.lighter(r, g), bl)


def region_difference(a: PIL.Image.Image, b: PIL.Image.Image, rel_box: tuple = (0.0, 0.0, 1.0, 1.0),
                      tolerance: int = 16) -> float:
    """Fraction of pixels in the box whose RGB values differ by more than
    `tolerance` in some channel. Both pictures must have the same size."""
    diff = channel_difference(a, b, rel_box)
    return _histogram_above(diff, tolerance) / (diff.width * diff.height)


def difference_percentile(diff: PIL.Image.Image, fraction: float) -> int:
    """The per-pixel difference that `fraction` of the pixels stay at or under."""
    hist, limit, seen = diff.histogram(), fraction * diff.width * diff.height, 0
    for level, n in enumerate(hist):
        seen += n
        if seen >= limit:
            return level
    return 255


def mean_colour(img: PIL.Image.Image, rel_box: tuple = (0.0, 0.0, 1.0, 1.0)) -> tuple:
    return tuple(PIL.ImageStat.Stat(img.crop(box(img, rel_box))).mean[:3])


def bright_pixels(img: PIL.Image.Image, rel_box: tuple, above: int = 225) -> int:
    """Pixels in the box whose every channel is brighter than `above` (white text)."""
    r, g, b = img.crop(box(img, rel_box)).split()
    darkest = PIL.ImageChops.darker(PIL.ImageChops.darker(r, g), b)
    return _histogram_above(darkest, above)


# ---------------------------------------------------------------- virtual display


class VirtualDisplay:
    """Xvfb on a display number it picks itself (-displayfd), so parallel tests
    never race for the same number. Ready once it has written that number."""

    def __init__(self, screen: str = SCREEN, start_timeout: float = 20.0):
        self.screen, self.start_timeout = screen, start_timeout
        self.proc = None
        self.display = None
        self._log = None

    def __enter__(self) -> "VirtualDisplay":
        xvfb = shutil.which("Xvfb")
        if xvfb is None:
            raise Skip("Xvfb is not installed (tools/setup.sh --test installs it)")
        self._log = tempfile.TemporaryFile()
        rfd, wfd = os.pipe()
        try:
            self.proc = subprocess.Popen(
                [xvfb, "-displayfd", str(wfd), "-screen", "0", self.screen,
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(wfd,), stdin=subprocess.DEVNULL, stdout=self._log,
                stderr=subprocess.STDOUT, start_new_session=True)
        finally:
            os.close(wfd)
        try:
            got = b""
            deadline = time.monotonic() + self.start_timeout
            while not got.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([rfd], [], [], left)[0]:
                    raise RuntimeError(f"Xvfb gave no display within {self.start_timeout:.0f} s{self._tail()}")
                part = os.read(rfd, 64)
                if not part:
                    raise RuntimeError(f"Xvfb exited with status {self.proc.wait()}{self._tail()}")
                got += part
        except BaseException:
            self.__exit__(None, None, None)
            raise
        finally:
            os.close(rfd)
        self.display = ":" + got.decode().strip()
        return self

    def _tail(self) -> str:
        self._log.seek(0)
        text = self._log.read().decode(errors="replace").strip()
        return ":\n" + text[-2000:] if text else ""

    def __exit__(self, *exc) -> None:
        if self.proc is not None and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self._log is not None:
            self._log.close()


# -------------------------------------------------------------------- game runs


@dataclasses.dataclass
class Line:
    time: float  # game clock seconds at the start of the line
    text: str    # the rest of the line


# Only trace lines carry the clock ("1.250 trace ..."); a plain log line may start with a number.
LINE_RE = re.compile(r"^\s*(\d+\.\d{3})\s+(trace\b.*?)\s*$")


def parse_lines(output: str) -> list:
    """Trace lines, which start with the game clock, as Line(time, text)."""
    lines = []
    for raw in output.splitlines():
        m = LINE_RE.match(raw)
        if m:
            lines.append(Line(float(m.group(1)), m.group(2)))
    return lines


@dataclasses.dataclass
class Run:
    args: list
    returncode: int | None  # None when killed at the time-out
    stdout: str
    stderr: str
    wall_seconds: float
    timed_out: bool

    @property
    def lines(self) -> list:
        return parse_lines(self.stderr) + parse_lines(self.stdout)

    def find(self, pattern: str) -> list:
        """Timed lines whose text matches the regex, in game-clock order."""
        rx = re.compile(pattern)
        return sorted((l for l in self.lines if rx.search(l.text)), key=lambda l: l.time)

    def scene_loads(self) -> list:
        """(time, index, name) of every traced scene load."""
        out = []
        for l in self.find(r"\btrace load scene\b"):
            m = re.search(r"\btrace load scene (\d+)\s*(.*)$", l.text)
            if m:
                out.append((l.time, int(m.group(1)), m.group(2)))
        return out

    def last_time(self) -> float:
        return max((l.time for l in self.lines), default=0.0)

    def sanitizer_reports(self) -> list:
        text = self.stderr + self.stdout
        return [m for m in SANITIZER_MARKERS if m in text]

    def tail(self, n: int = 60) -> str:
        return "\n".join(self.stderr.splitlines()[-n:])


# Script events, for Ctx.script([...]): world units for taps, window pixels
# from the top-left for clicks.
def store_settings(data_dir: str, values: dict) -> None:
    """Writes integer settings into a data folder the way the game keeps them."""
    os.makedirs(data_dir, exist_ok=True)
    with sqlite3.connect(os.path.join(data_dir, "settings.db")) as db:
        db.execute("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, is_float INTEGER NOT NULL,"
                   " int_value INTEGER NOT NULL DEFAULT 0, float_value REAL NOT NULL DEFAULT 0)")
        for key, value in values.items():
            db.execute("INSERT OR REPLACE INTO settings VALUES (?, 0, ?, 0)", (key, value))


def stored_settings(data_dir: str) -> dict:
    """The integer settings of a data folder."""
    with sqlite3.connect(os.path.join(data_dir, "settings.db")) as db:
        return dict(db.execute("SELECT key, int_value FROM settings WHERE is_float = 0"))


def tap(t: float, x: float, y: float) -> tuple:
    return (t, f"tap {x:g} {y:g}")


def click(t: float, px: int, py: int) -> tuple:
    return (t, f"click {px} {py}")


def back(t: float) -> tuple:
    return (t, "back")


def screenshot(t: float, path: str) -> tuple:
    return (t, f"screenshot {path}")


# The menu wheel in the default 450 x 720 window, which has the canvas's reference shape:
# part k sits 196 canvas units from the wheel's centre at 90 + 72 k degrees, Start in the middle.
WHEEL_PARTS = {"pairs": 0, "memory": 1, "circle": 2, "numbers": 3, "fifteen": 4}


def _menu_point(x: float, y: float, window=(450, 720)) -> tuple:
    scale = window[0] / 800
    return round(window[0] / 2 + x * scale), round(window[1] / 2 - y * scale)


def from_wheel(game: str, at: float = 5.0) -> tuple:
    """Script events that open `game` from the menu (run with --scene Main in the default window):
    touch its zone, then Start. Returns (events, seconds by which the game's scene has loaded)."""
    import math
    angle = math.radians(90 + 72 * WHEEL_PARTS[game])
    zone = _menu_point(196 * math.cos(angle), 196 * math.sin(angle))
    events = [click(at, *zone), click(at + 1.2, *_menu_point(0, 0))]
    # The turn takes under half a second and the name clip under 0.7 s.
    return events, at + 2.6


def shifted(events, by: float) -> list:
    """The same events, `by` seconds later."""
    return [(t + by, what) for t, what in events]


class CheckFailed(Exception):
    pass


class Ctx:
    """What a case works with: a scratch folder, the display, runs and checks."""

    def __init__(self, binary: str, workdir: str, display: str):
        self.binary, self.workdir, self.display = binary, workdir, display
        self.failures: list = []
        self.renderer: str | None = None  # --renderer for every run, unless a run names its own
        self.runs: list = []
        self._runs_started = 0
        self._lock = threading.Lock()  # cases may run the game twice at once

    # files and scripts
    def file(self, name: str) -> str:
        return os.path.join(self.workdir, name)

    def script(self, events, name: str = "input.script") -> str:
        """Writes a --script file from (seconds, "command args") pairs."""
        path = self.file(name)
        with open(path, "w") as f:
            for t, command in sorted(events, key=lambda e: e[0]):
                f.write(f"at {t:.3f} {command}\n")
        return path

    # running the game
    def stand_in_browser(self) -> str:
        """A folder with an xdg-open that appends each address to opened-urls.txt."""
        folder = self.file("stand-in-browser")
        tool = os.path.join(folder, "xdg-open")
        if not os.path.exists(tool):
            os.makedirs(folder, exist_ok=True)
            with open(tool, "w") as f:
                f.write('#!/bin/sh\nprintf "%s\\n" "$*" >> "$(dirname "$0")/opened-urls.txt"\n')
            os.chmod(tool, 0o755)
        return folder

    def run(self, script: str | None = None, quit_after: float = 30.0, args=(),
            timeout: float = 180.0, fixed_step: bool = True, seed: int | None = 1,
            window: str | None = DEFAULT_WINDOW, data_dir: str | None = None,
            trace: bool = True, offline: bool = True) -> Run:
        with self._lock:
            self._runs_started += 1
            n = self._runs_started
        if data_dir is None:
            data_dir = self.file(f"data{n}")
            os.makedirs(data_dir, exist_ok=True)
        cmd = [self.binary, "--data-dir", data_dir]
        if trace:
            cmd.append("--trace")
        if fixed_step:
            cmd.append("--fixed-step")
        if seed is not None:
            cmd += ["--seed", str(seed)]
        if window:
            cmd += ["--window", window]
        if script:
            cmd += ["--script", script]
        if quit_after is not None:
            cmd += ["--quit-after", f"{quit_after:g}"]
        # No run reaches past this machine: offline, unless the case points every address
        # at its own server on 127.0.0.1 (offline=False).
        if offline:
            cmd.append("--offline")
        if self.renderer and "--renderer" not in args:
            cmd += ["--renderer", self.renderer]
        cmd += list(args)

        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env["SDL_VIDEODRIVER"] = "x11"
        # No sound card under CI: the dummy device still plays (and traces) clips.
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        # Anything the game writes outside --data-dir lands here, not in $HOME.
        env["XDG_DATA_HOME"] = self.file(f"xdg-data{n}")
        env["XDG_CONFIG_HOME"] = self.file(f"xdg-config{n}")
        # Addresses the game opens (store and policy pages) go to a stand-in browser that only
        # writes them down, so a click never starts a real browser that reaches past this machine.
        env["PATH"] = self.stand_in_browser() + os.pathsep + env.get("PATH", "")
        env["BROWSER"] = "xdg-open"
        # Leak checking is on (unless ASAN_OPTIONS says otherwise): the sanitizer build keeps
        # the drivers SDL opened mapped to the end, so what they hold stays reachable, and
        # lsan.supp names the few system libraries whose own leaks are not the game's.
        if "detect_leaks" not in env.get("ASAN_OPTIONS", ""):
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=1"]))
        if "suppressions" not in env.get("LSAN_OPTIONS", ""):
            env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS"), "suppressions=" + LSAN_SUPPRESSIONS]))

        started = time.monotonic()
        proc = subprocess.Popen(cmd, cwd=self.workdir, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                start_new_session=True)
        timed_out = False
        try:
            out, err = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            timed_out = True
            os.killpg(proc.pid, signal.SIGKILL)
            out, err = proc.communicate()
        run = Run(cmd, None if timed_out else proc.returncode,
                  out.decode(errors="replace"), err.decode(errors="replace"),
                  time.monotonic() - started, timed_out)
        with open(self.file(f"run{n}.log"), "w") as f:
            f.write("$ " + " ".join(cmd) + f"\n# status {run.returncode}, {run.wall_seconds:.1f} s wall\n")
            f.write(run.stderr)
            if run.stdout:
                f.write("\n# stdout\n" + run.stdout)
        with self._lock:
            self.runs.append(run)
        return run

    # checks: each records its outcome and the case goes on, so one run shows every fault
    def check(self, cond: bool, what: str, detail: str = "") -> bool:
        print(("  ok    " if cond else "  FAIL  ") + what + ("" if cond or not detail else f"\n        {detail}"))
        if not cond:
            self.failures.append(what)
        return cond

    def require(self, cond: bool, what: str, detail: str = "") -> None:
        """Like check, but the case cannot go on without it."""
        if not self.check(cond, what, detail):
            raise CheckFailed(what)

    def check_clean(self, run: Run) -> None:
        found = run.sanitizer_reports()
        self.check(not found, "no sanitizer reports", ", ".join(found))
        self.check(not run.timed_out, "finished before the wall-clock time-out",
                   f"killed after {run.wall_seconds:.0f} s")

    def screenshot(self, path: str, what: str) -> PIL.Image.Image | None:
        """Decodes a screenshot the game was asked to take; None (and a failure) if absent."""
        if not self.check(os.path.isfile(path), f"{what}: screenshot {os.path.basename(path)} written"):
            return None
        try:
            return read_picture(path)
        except (OSError, SyntaxError, ValueError) as e:
            self.check(False, f"{what}: screenshot is a readable PNG", str(e))
            return None

    def check_not_flat(self, img: PIL.Image.Image, what: str, min_other: float = 0.002) -> None:
        """The picture shows something: beyond its most common colour, at least
        `min_other` of its pixels have other colours."""
        counts = colour_counts(img)
        total = sum(counts.values())
        top = counts.most_common(1)[0][1]
        self.check(len(counts) > 1 and (total - top) / total >= min_other,
                   f"{what}: not one flat colour",
                   f"{len(counts)} distinct colours, {100 * (total - top) / total:.3f} % not the main one")


# ------------------------------------------------------------------------ cases

CASES: dict = {}


def case(name: str, renderers: tuple = ()):
    """Registers a case; with `renderers`, one case per renderer (name_software, name_gpu),
    each running the game with that --renderer."""
    def register(fn):
        if not renderers:
            CASES[name] = fn
        for r in renderers:
            def with_renderer(ctx, fn=fn, r=r):
                ctx.renderer = r
                fn(ctx)
            with_renderer.__doc__ = f"{(fn.__doc__ or '').strip().splitlines()[0]} ({r} renderer)"
            CASES[f"{name}_{r}"] = with_renderer
        return fn
    return register


@case("splash_menu_back")
def splash_menu_back(ctx: Ctx) -> None:
    """Splash shows a logo, the menu loads about 5 s in, back in the menu quits with 0."""
    splash, menu, after = ctx.file("splash.png"), ctx.file("menu.png"), ctx.file("after_back.png")
    script = ctx.script([
        screenshot(1.0, splash),
        screenshot(6.5, menu),
        back(7.0),
        # Taken only if the game is still running half a second after back.
        screenshot(7.5, after),
    ])
    quit_after = 30.0
    run = ctx.run(script=script, quit_after=quit_after)
    ctx.check_clean(run)
    ctx.check(run.returncode == 0, "exit status 0", f"status {run.returncode}")

    loads = run.scene_loads()
    first = [l for l in loads if l[2] == "Main"]
    if ctx.check(bool(first), "trace shows the menu (Main) loading", f"scene loads: {loads}"):
        t = first[0][0]
        ctx.check(4.5 <= t <= 6.0, "menu loads between 4.5 s and 6.0 s", f"loaded at {t:.3f} s")
        ctx.check(any(l[2] == "Splash" and l[0] <= t for l in loads), "splash load traced before the menu",
                  f"scene loads: {loads}")
    ctx.check(all(l[2] in ("Splash", "Main") for l in loads), "no other scene loaded", f"scene loads: {loads}")

    # Ended by the back key at 7.0 s, not by --quit-after: the 6.5 s screenshot
    # exists, the 7.5 s one does not, and no line is stamped after 7.5 s.
    ctx.check(not os.path.exists(after), "game ended within 0.5 s of back (no 7.5 s screenshot)")
    last = run.last_time()
    ctx.check(last < 7.5, "nothing logged after 7.5 s of game clock", f"last line at {last:.3f} s")

    splash_img = ctx.screenshot(splash, "splash at 1 s")
    if splash_img:
        ctx.check_not_flat(splash_img, "splash at 1 s")
    menu_img = ctx.screenshot(menu, "menu at 6.5 s")
    if menu_img:
        ctx.check_not_flat(menu_img, "menu at 6.5 s")
    if splash_img and menu_img:
        if ctx.check(splash_img.size == menu_img.size, "screenshots have the same size",
                     f"{splash_img.size} vs {menu_img.size}"):
            diff = region_difference(splash_img, menu_img)
            ctx.check(diff > 0.02, "menu looks different from the splash", f"{100 * diff:.2f} % of pixels differ")


# ------------------------------------------------------------------------ main


def run_case(name: str, binary: str, keep: bool) -> int:
    workdir = tempfile.mkdtemp(prefix=f"mq-e2e-{name}-")
    print(f"e2e {name}: {binary}")
    ctx = None
    try:
        with VirtualDisplay() as xvfb:
            ctx = Ctx(binary, workdir, xvfb.display)
            print(f"  display {xvfb.display}, scratch {workdir}")
            try:
                CASES[name](ctx)
            except CheckFailed:
                pass
    except Skip as e:
        print(f"SKIP {name}: {e}")
        shutil.rmtree(workdir, ignore_errors=True)
        return SKIP
    except Exception:
        traceback.print_exc()
        print(f"FAIL {name}: runner error")
        print(f"  kept {workdir}")
        return 1
    failed = bool(ctx.failures)
    if failed and ctx.runs:
        last = ctx.runs[-1]
        print("  --- command: " + " ".join(last.args))
        print(f"  --- status {last.returncode}, {last.wall_seconds:.1f} s wall; last lines of stderr:")
        print("\n".join("  | " + l for l in last.tail(80).splitlines()))
    if keep or failed:
        print(f"  kept {workdir}")
    else:
        shutil.rmtree(workdir, ignore_errors=True)
    print(f"{'FAIL' if failed else 'PASS'} {name}" + (f": {len(ctx.failures)} check(s) failed" if failed else ""))
    return 1 if failed else 0


def load_case_files() -> None:
    """Every case_*.py beside this runner adds its cases; they import this module by name."""
    import importlib
    import glob
    sys.modules.setdefault("run_e2e", sys.modules[__name__])
    here = os.path.dirname(os.path.abspath(__file__))
    if here not in sys.path:
        sys.path.insert(0, here)
    for path in sorted(glob.glob(os.path.join(here, "case_*.py"))):
        importlib.import_module(os.path.splitext(os.path.basename(path))[0])


def main(argv=None) -> int:
    load_case_files()
    ap = argparse.ArgumentParser(description="Runs the game under Xvfb with scripted input and checks the result.")
    ap.add_argument("--binary", help="the game program, e.g. build/test/mindquarry")
    ap.add_argument("--case", action="append", default=[], help="case to run (repeatable) or 'all'")
    ap.add_argument("--keep", action="store_true", help="keep the scratch folder (scripts, logs, screenshots)")
    ap.add_argument("--list", action="store_true", help="list the cases")
    ap.add_argument("--names", action="store_true", help="print the case names, one per line")
    opts = ap.parse_args(argv)

    if opts.names:
        print("\n".join(CASES))
        return 0
    if opts.list:
        for name, fn in CASES.items():
            print(f"{name:24} {(fn.__doc__ or '').strip().splitlines()[0]}")
        return 0
    names = list(CASES) if "all" in opts.case else opts.case
    if not names or not opts.binary:
        ap.error("--binary and --case are required")
    unknown = [n for n in names if n not in CASES]
    if unknown:
        ap.error(f"unknown case(s) {unknown}; known: {list(CASES)}")
    binary = os.path.abspath(opts.binary)
    if not os.access(binary, os.X_OK):
        print(f"FAIL: {binary} is not an executable")
        return 1
    results = [run_case(n, binary, opts.keep) for n in names]
    if any(r == 1 for r in results):
        return 1
    return SKIP if all(r == SKIP for r in results) else 0


if __name__ == "__main__":
    sys.exit(main())
