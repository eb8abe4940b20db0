#!/usr/bin/env python3
"""Measures the game program in a real window under Xvfb and prints one table:
start-up to first presented frame, peak memory, CPU while the splash and the menu
animate, and the frame benchmark's mean time. Called by bench/run_bench.sh after
it has built the bench preset; can be run by hand on any build:

    python3 bench/measure.py --binary build/bench/mindquarry \
        [--bench build/bench/bench/mindquarry_bench] [--runs 5] [--seconds 10] [--animation-runs 3] [--strict]

Figures come from the game's own log ("first frame presented after N ms"), from
the outside (spawn until the X server's screen first shows more than one flat
colour, looked at about every 2 ms), from the kernel (peak RSS of the reaped
child, CPU time from the process's CPU clock), from the gaps between frame starts
(MINDQUARRY_FRAME_TIMES=1) while going menu -> game -> menu four times with each
renderer, and from Google Benchmark's JSON. Needs Pillow (python3-pil) through
the e2e runner.
"""

from __future__ import annotations

import argparse
import ctypes
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from run_e2e import Skip, VirtualDisplay  # noqa: E402  (Xvfb on a free display)
from case_renderers import Geometry  # noqa: E402  (where the menu's controls sit in a window)
from x_probe import ScreenProbe  # noqa: E402

# The screen the figures have always been taken on; the game's default window on it is 680 x 1088.
SCREEN = "720x1280x24"
WINDOW = (680, 1088)
FRAME_RE = re.compile(r"^frame start ([0-9.]+) ms$")

FIRST_FRAME_RE = re.compile(r"first frame presented after\s+([0-9.]+)\s*ms")
MENU_LOAD_RE = re.compile(r"\btrace load scene 1\b")
CLK_TCK = os.sysconf("SC_CLK_TCK")

GOAL_FIRST_FRAME_MS = 50.0
GOAL_PEAK_MIB = 40.0
GOAL_SPLASH_CPU = 1.5
GOAL_OPENING_CPU = 6.0
GOAL_SETTLED_CPU = 3.0
GOAL_LONGEST_FRAME_MS = 33.0
GOAL_FRAME_MS = 1.0
MENU_OPENING_SECONDS = 3.0


class _Timespec(ctypes.Structure):
    _fields_ = [("tv_sec", ctypes.c_long), ("tv_nsec", ctypes.c_long)]


_LIBC = ctypes.CDLL(None, use_errno=True)


def cpu_seconds(pid: int) -> float | None:
    """CPU time a process has used, all its threads, in seconds; None once it is gone.

    Read from the process's CPU clock, exact to the nanosecond; /proc/PID/stat counts in
    clock ticks (10 ms), a quarter of the splash's whole goal over its 4.4 s window."""
    clock = ctypes.c_int()
    ts = _Timespec()
    if _LIBC.clock_getcpuclockid(pid, ctypes.byref(clock)) == 0 and _LIBC.clock_gettime(clock, ctypes.byref(ts)) == 0:
        return ts.tv_sec + ts.tv_nsec / 1e9
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return None
    fields = stat[stat.rindex(")") + 2:].split()  # the name may hold spaces
    return (int(fields[11]) + int(fields[12])) / CLK_TCK  # fields 14 and 15 of stat(5)


def private_kib(pid: int) -> int | None:
    """Anonymous (private, not file-backed) resident memory of a process."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("RssAnon:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class GameRun:
    """One run of the game: lines of stderr stamped on arrival, CPU sampled every
    50 ms, peak RSS from the kernel when the child is reaped."""

    def __init__(self, binary: str, display: str, args: list, xvfb_pid: int | None = None, env_extra=None):
        self.data_dir = tempfile.mkdtemp(prefix="mq-bench-data-")
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11",
                   XDG_DATA_HOME=os.path.join(self.data_dir, "xdg"), **(env_extra or {}))
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        # Offline: a measured run never reaches past this machine.
        self.cmd = [binary, "--data-dir", self.data_dir, "--offline"] + args
        self.lines: list = []    # (seconds since spawn, text)
        self.samples: list = []  # (seconds since spawn, game CPU seconds, X server CPU seconds)
        self.xvfb_pid = xvfb_pid
        self.peak_anon_kib = 0
        self.t0 = time.monotonic()
        self.proc = subprocess.Popen(self.cmd, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._sampler = threading.Thread(target=self._sample, daemon=True)
        self._done = threading.Event()
        self._reader.start()
        self._sampler.start()

    def _read(self) -> None:
        for raw in self.proc.stderr:
            self.lines.append((time.monotonic() - self.t0, raw.decode(errors="replace").rstrip("\n")))

    def _sample(self) -> None:
        while not self._done.is_set():
            anon = private_kib(self.proc.pid)
            if anon is not None:
                self.peak_anon_kib = max(self.peak_anon_kib, anon)
            game = cpu_seconds(self.proc.pid)
            if game is not None:
                xs = cpu_seconds(self.xvfb_pid) if self.xvfb_pid else None
                self.samples.append((time.monotonic() - self.t0, game, xs))
            self._done.wait(0.05)

    def wait(self, timeout: float) -> None:
        """Reaps the child with wait4 for its rusage; kills it past the time-out."""
        deadline = time.monotonic() + timeout
        while True:
            pid, status, usage = os.wait4(self.proc.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                os.kill(self.proc.pid, signal.SIGKILL)  # not proc.kill(): it would reap first
                pid, status, usage = os.wait4(self.proc.pid, 0)
                break
            time.sleep(0.02)
        self._done.set()
        self.proc.returncode = os.waitstatus_to_exitcode(status)
        self.wall = time.monotonic() - self.t0
        self.peak_rss_kib = usage.ru_maxrss  # kilobytes on Linux
        self.total_cpu = usage.ru_utime + usage.ru_stime
        self._reader.join(5)
        self._sampler.join(5)

    def first(self, rx: re.Pattern):
        """(arrival seconds, match) of the first stderr line matching."""
        for t, text in self.lines:
            m = rx.search(text)
            if m:
                return t, m
        return None

    def cpu_percent(self, start: float, end: float, index: int = 1) -> float | None:
        """CPU of one core used between two moments (seconds since spawn), in %."""
        inside = [s for s in self.samples if start <= s[0] <= end and s[index] is not None]
        if len(inside) < 2 or inside[-1][0] - inside[0][0] < 0.5:
            return None
        a, b = inside[0], inside[-1]
        return 100.0 * (b[index] - a[index]) / (b[0] - a[0])


def measure_first_frame(binary: str, display: str, runs: int) -> dict:
    """Start-up, `runs` times: the game's own figure, spawn to its log line, and spawn until the
    screen first shows more than one flat colour (the X server's view, from outside)."""
    internal, external, seen, failures = [], [], [], []
    probe = ScreenProbe(display)
    try:
        for _ in range(runs):
            if not probe.flat():
                failures.append("the screen was not flat before the start")
                continue
            run = GameRun(binary, display, ["--quit-after", "1"])
            # One look takes about 2 ms; the short sleep leaves the X server room to serve the game.
            while probe.flat() and run.proc.poll() is None and time.monotonic() - run.t0 < 30:
                time.sleep(0.0005)
            shown = time.monotonic() - run.t0
            run.wait(60)
            if run.proc.returncode == 0 and shown < 30:
                seen.append(shown * 1000.0)
            hit = run.first(FIRST_FRAME_RE)
            if hit:
                external.append(hit[0] * 1000.0)
                internal.append(float(hit[1].group(1)))
            else:
                failures.append(f"status {run.proc.returncode}, no 'first frame presented' line")
            # The window is gone before the next start: wait for the screen to clear.
            deadline = time.monotonic() + 5
            while not probe.flat() and time.monotonic() < deadline:
                time.sleep(0.01)
    finally:
        probe.close()
    return {"internal": internal, "external": external, "seen": seen, "failures": failures}


def measure_animation(binary: str, display: str, seconds: float, xvfb_pid: int) -> dict:
    run = GameRun(binary, display, ["--trace", "--quit-after", f"{seconds:g}"], xvfb_pid)
    run.wait(seconds + 60)
    first = run.first(FIRST_FRAME_RE)
    menu = run.first(MENU_LOAD_RE)
    out = {"peak_mib": run.peak_rss_kib / 1024.0, "anon_mib": run.peak_anon_kib / 1024.0,
           "status": run.proc.returncode, "wall": run.wall}
    # Splash: from half a second after the first frame to just before the menu loads; the
    # menu's opening: its first three seconds; settled: from then to just before the end.
    windows = {}
    start = (first[0] if first else 0.5) + 0.5
    windows["splash"] = (start, menu[0] - 0.2 if menu else run.wall - 0.2)
    if menu:
        windows["opening"] = (menu[0] + 0.05, menu[0] + MENU_OPENING_SECONDS)
        windows["settled"] = (menu[0] + MENU_OPENING_SECONDS + 0.5, run.wall - 0.3)
    for name in ("splash", "opening", "settled"):
        w = windows.get(name)
        out[name] = run.cpu_percent(*w) if w else None
        out["x_" + name] = run.cpu_percent(*w, 2) if w else None
        out[name + "_window"] = w
    return out


def tour_script(path: str, geo: Geometry) -> float:
    """Menu -> game -> menu four times from the splash on, as a player does: a wheel part, Start,
    a few seconds of the game, back. Returns the seconds the run needs."""
    events, t = [], 9.0
    for game in ("memory", "circle", "numbers", "fifteen"):
        events += [(t, "click %d %d" % geo.wheel_part(game)), (t + 1.2, "click %d %d" % geo.ui(0, 0))]
        # The circle game hears the back key only once a round runs: its on-screen button, then.
        events.append((t + 4.5, "click %d %d" % geo.ui_corner(75, 75)) if game == "circle" else (t + 4.5, "back"))
        t += 9.0
    with open(path, "w") as f:
        f.writelines(f"at {at:.3f} {what}\n" for at, what in events)
    return t


def measure_frames(binary: str, display: str, renderer: str) -> dict:
    """Gaps between the starts of successive frames over the whole tour (after the first second,
    which the start-up figure covers), and the peak memory of that run."""
    geo = Geometry(*WINDOW)
    with tempfile.TemporaryDirectory(prefix="mq-bench-tour-") as tmp:
        script = os.path.join(tmp, "tour.script")
        seconds = tour_script(script, geo)
        run = GameRun(binary, display, ["--trace", "--renderer", renderer, "--window", "%dx%d" % WINDOW,
                                        "--script", script, "--quit-after", f"{seconds:g}"],
                      env_extra={"MINDQUARRY_FRAME_TIMES": "1"})
        run.wait(seconds + 60)
    # Each frame start is paired with the scene loads logged after it: a load is logged by the
    # frame that makes the scene; that frame and the next (its first drawing) count for the load.
    frames, loads_in = [], {}
    for _, text in run.lines:
        if m := FRAME_RE.match(text):
            frames.append(float(m.group(1)))
        elif "trace load scene" in text and frames:
            loads_in.setdefault(len(frames) - 1, []).append(text.split("load scene", 1)[1].split()[-1])
    gaps = [(b - a, i) for i, (a, b) in enumerate(zip(frames, frames[1:])) if a >= 1000.0]
    load_gaps: dict = {}
    for i in sorted(loads_in):
        for name in loads_in[i]:
            near = [g for g, j in gaps if j in (i, i + 1)]
            if near:
                load_gaps.setdefault(name, []).append(max(near))
    out = {"renderer": renderer, "status": run.proc.returncode, "peak_mib": run.peak_rss_kib / 1024.0,
           "longest": None, "over": 0, "median": None, "frames": len(frames), "load_gaps": load_gaps,
           "visited": [n for i in sorted(loads_in) for n in loads_in[i]]}
    if gaps:
        longest = max(gaps)
        out.update(longest=longest[0], longest_at=frames[longest[1]] / 1000.0,
                   over=sum(1 for g, _ in gaps if g > GOAL_LONGEST_FRAME_MS),
                   median=statistics.median(g for g, _ in gaps))
    return out


def run_benchmark(bench: str | None, display: str) -> list:
    """[(name, mean real ms, mean cpu ms)] or [] when there is no benchmark program."""
    if not bench or not os.access(bench, os.X_OK):
        return []
    env = dict(os.environ, DISPLAY=display)
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    # The software window run is for callgrind by hand (see software_window_bench.cpp); the
    # table's CPU rows measure the same stretches in the game itself.
    proc = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=5",
                           "--benchmark_report_aggregates_only=true", "--benchmark_filter=-BM_SoftwareWindow"],
                          env=env, capture_output=True, text=True, timeout=600)
    if proc.returncode != 0:
        raise RuntimeError(f"{bench} exited with {proc.returncode}:\n{proc.stderr[-2000:]}")
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    results = []
    for b in json.loads(proc.stdout)["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "mean":
            continue
        name = b.get("run_name", b["name"]).removesuffix("_mean")
        k = scale[b.get("time_unit", "ns")]
        results.append((name, b["real_time"] * k, b["cpu_time"] * k))
    return results


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--binary", required=True, help="the game program")
    ap.add_argument("--bench", help="the Google Benchmark program (optional)")
    ap.add_argument("--runs", type=int, default=5, help="start-ups timed (default 5)")
    ap.add_argument("--seconds", type=float, default=12.0, help="length of the animation run (default 12)")
    # Single runs of the opening spread from under two thirds to over one and a half times their
    # median on a shared machine, wider than the margins to the goals: three runs left the
    # median to chance.
    ap.add_argument("--animation-runs", type=int, default=9,
                    help="animation runs; the CPU rows are their median (default 9)")
    ap.add_argument("--strict", action="store_true", help="exit 1 when a figure misses its goal")
    opts = ap.parse_args()

    rows, missed = [], []

    def row(figure, value, unit, goal, note=""):
        if value is None:
            rows.append((figure, "n/a", f"<= {goal:g} {unit}" if goal else "", "", note))
            return
        ok = None if goal is None else value <= goal
        if ok is False:
            missed.append(figure)
        shown = f"{value:.3g} {unit}" if value < 10 else f"{value:.1f} {unit}"
        rows.append((figure, shown, "" if goal is None else f"<= {goal:g} {unit}",
                     "" if ok is None else ("ok" if ok else "MISSED"), note))

    try:
        with VirtualDisplay(screen=SCREEN) as xvfb:
            ff = measure_first_frame(opts.binary, xvfb.display, opts.runs)
            anims = [measure_animation(opts.binary, xvfb.display, opts.seconds, xvfb.proc.pid)
                     for _ in range(max(1, opts.animation_runs))]
            frames = [measure_frames(opts.binary, xvfb.display, r) for r in ("software", "gpu")]
            try:
                bench = run_benchmark(opts.bench, xvfb.display)
                bench_note = "" if bench else "no benchmark program"
            except (RuntimeError, subprocess.TimeoutExpired, ValueError, KeyError) as e:
                bench, bench_note = [], f"benchmark failed: {str(e).splitlines()[0]}"
    except Skip as e:
        print(f"bench: {e}", file=sys.stderr)
        return 1

    def spread(v):
        return f"median of {len(v)}, {min(v):.0f}..{max(v):.0f}" if v else ""

    def median(v):
        return statistics.median(v) if v else None

    fail_note = "; ".join(sorted(set(ff["failures"])))
    row("first picture on screen (from outside)", median(ff["seen"]), "ms", GOAL_FIRST_FRAME_MS,
        spread(ff["seen"]) or fail_note or "never seen")
    row("first frame (game's log)", median(ff["internal"]), "ms", None, spread(ff["internal"]) or fail_note)
    row("first frame (spawn to log line)", median(ff["external"]), "ms", None, spread(ff["external"]) or fail_note)
    # Memory is the worst of the runs; CPU the median, as the machine is shared and one run
    # can land beside another's busy moment.
    worst = max(anims, key=lambda a: a["peak_mib"])
    statuses = sorted({a["status"] for a in anims})
    row("peak memory (RSS high-water)", worst["peak_mib"], "MiB", GOAL_PEAK_MIB,
        f"highest of {len(anims)} runs of {opts.seconds:g} s, exit status {', '.join(map(str, statuses))}")
    row("  of which private (RssAnon)", max(a["anon_mib"] for a in anims), "MiB", None,
        "highest sample; the rest is mapped libraries, e.g. a GL driver")

    def window(w):
        return f"{w[0]:.1f}..{w[1]:.1f} s after spawn" if w else "menu load not traced"

    def cpu(name):
        got = [a[name] for a in anims if a[name] is not None]
        return (median(got), f", median of {len(got)}, {min(got):.2f}..{max(got):.2f}") if got else (None, "")

    for name, figure, goal in (("splash", "CPU, splash fading", GOAL_SPLASH_CPU),
                               ("opening", "CPU, menu's opening animating", GOAL_OPENING_CPU),
                               ("settled", "CPU, menu settled", GOAL_SETTLED_CPU)):
        value, spread_note = cpu(name)
        row(figure, value, "%", goal, f"of one core{spread_note}, {window(anims[0][name + '_window'])} in the first run")
    value, spread_note = cpu("x_settled")
    row("  X server CPU, menu settled", value, "%", None, f"Xvfb drawing the window; not the game's{spread_note}")
    for f in frames:
        by_load = ", ".join(f"{name} {min(g):.0f}..{max(g):.0f}" for name, g in f["load_gaps"].items())
        note = (f"{f['frames']} frames, median {f['median']:.1f} ms, {f['over']} over {GOAL_LONGEST_FRAME_MS:g} ms, "
                f"longest starts {f['longest_at']:.2f} s; frames that load a scene (ms): {by_load}") if f["longest"] else \
            f"no frame times; exit status {f['status']}"
        row(f"longest frame, menu -> game -> menu x4, {f['renderer']}", f["longest"], "ms", GOAL_LONGEST_FRAME_MS, note)
        row(f"  peak memory of that run, {f['renderer']}", f["peak_mib"], "MiB", None, "")
    if bench:
        for name, real_ms, cpu_ms in bench:
            goal = GOAL_FRAME_MS if name.startswith("BM_Frame") else None
            row(f"{name} (mean)", real_ms, "ms", goal, f"per iteration, cpu {cpu_ms:.3f} ms")
    else:
        row("BM_Frame500Sprites50Labels (mean)", None, "ms", GOAL_FRAME_MS, bench_note)

    head = ("figure", "measured", "goal", "", "note")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(5)]
    print("  ".join(h.ljust(w) for h, w in zip(head, widths)).rstrip())
    print("  ".join("-" * w for w in widths))
    for r in rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())
    if missed:
        print(f"\nmissed goals: {', '.join(missed)}")
    return 1 if (missed and opts.strict) else 0


if __name__ == "__main__":
    sys.exit(main())
