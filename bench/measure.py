#!/usr/bin/env python3
"""Measures the game program in a real window under Xvfb and prints one table:
start-up to first presented frame, peak memory, CPU while the splash and the menu
animate, and the frame benchmark's mean time. Called by bench/run_bench.sh after
it has built the bench preset; can be run by hand on any build:

    python3 bench/measure.py --binary build/bench/mindquarry \
        [--bench build/bench/bench/mindquarry_bench] [--runs 5] [--seconds 10] [--strict]

Figures come from the game's own log ("first frame presented after N ms"), from
the outside (spawn to that log line), from the kernel (peak RSS of the reaped
child, utime+stime in /proc/PID/stat) and from Google Benchmark's JSON.
Python standard library only.
"""

from __future__ import annotations

import argparse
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

FIRST_FRAME_RE = re.compile(r"first frame presented after\s+([0-9.]+)\s*ms")
MENU_LOAD_RE = re.compile(r"\btrace load scene 1\b")
CLK_TCK = os.sysconf("SC_CLK_TCK")

GOAL_FIRST_FRAME_MS = 60.0
GOAL_PEAK_MIB = 40.0
GOAL_CPU_PERCENT = 5.0
GOAL_FRAME_MS = 1.0


def cpu_ticks(pid: int) -> int | None:
    """utime + stime of a process, in clock ticks; None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return None
    fields = stat[stat.rindex(")") + 2:].split()  # the name may hold spaces
    return int(fields[11]) + int(fields[12])       # fields 14 and 15 of stat(5)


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

    def __init__(self, binary: str, display: str, args: list, xvfb_pid: int | None = None):
        self.data_dir = tempfile.mkdtemp(prefix="mq-bench-data-")
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11",
                   XDG_DATA_HOME=os.path.join(self.data_dir, "xdg"))
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        # Offline: a measured run never reaches past this machine.
        self.cmd = [binary, "--data-dir", self.data_dir, "--offline"] + args
        self.lines: list = []    # (seconds since spawn, text)
        self.samples: list = []  # (seconds since spawn, game ticks, X server ticks)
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
            game = cpu_ticks(self.proc.pid)
            if game is not None:
                xs = cpu_ticks(self.xvfb_pid) if self.xvfb_pid else None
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
        return 100.0 * (b[index] - a[index]) / CLK_TCK / (b[0] - a[0])


def measure_first_frame(binary: str, display: str, runs: int) -> dict:
    internal, external, failures = [], [], []
    for _ in range(runs):
        run = GameRun(binary, display, ["--quit-after", "1"])
        run.wait(60)
        hit = run.first(FIRST_FRAME_RE)
        if hit:
            external.append(hit[0] * 1000.0)
            internal.append(float(hit[1].group(1)))
        else:
            failures.append(f"status {run.proc.returncode}, no 'first frame presented' line")
    return {"internal": internal, "external": external, "failures": failures}


def measure_animation(binary: str, display: str, seconds: float, xvfb_pid: int) -> dict:
    run = GameRun(binary, display, ["--trace", "--quit-after", f"{seconds:g}"], xvfb_pid)
    run.wait(seconds + 60)
    first = run.first(FIRST_FRAME_RE)
    menu = run.first(MENU_LOAD_RE)
    out = {"peak_mib": run.peak_rss_kib / 1024.0, "anon_mib": run.peak_anon_kib / 1024.0,
           "status": run.proc.returncode,
           "wall": run.wall, "splash": None, "menu": None, "x_splash": None, "x_menu": None,
           "splash_window": None, "menu_window": None}
    # Splash: from half a second after the first frame to just before the menu
    # loads; menu: from half a second after its load to just before the end.
    start = (first[0] if first else 0.5) + 0.5
    end = menu[0] - 0.2 if menu else run.wall - 0.2
    out["splash"], out["x_splash"] = run.cpu_percent(start, end), run.cpu_percent(start, end, 2)
    out["splash_window"] = (start, end)
    if menu:
        start, end = menu[0] + 0.5, run.wall - 0.3
        out["menu"], out["x_menu"] = run.cpu_percent(start, end), run.cpu_percent(start, end, 2)
        out["menu_window"] = (start, end)
    return out


def run_benchmark(bench: str | None, display: str) -> list:
    """[(name, mean real ms, mean cpu ms)] or [] when there is no benchmark program."""
    if not bench or not os.access(bench, os.X_OK):
        return []
    env = dict(os.environ, DISPLAY=display)
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    proc = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=5",
                           "--benchmark_report_aggregates_only=true"],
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
    ap.add_argument("--seconds", type=float, default=10.0, help="length of the animation run (default 10)")
    ap.add_argument("--strict", action="store_true", help="exit 1 when a figure misses its goal")
    opts = ap.parse_args()

    rows, missed = [], []

    def row(figure, value, unit, goal, note=""):
        if value is None:
            rows.append((figure, "n/a", f"< {goal:g} {unit}" if goal else "", "", note))
            return
        ok = None if goal is None else value < goal
        if ok is False:
            missed.append(figure)
        shown = f"{value:.3g} {unit}" if value < 10 else f"{value:.1f} {unit}"
        rows.append((figure, shown, "" if goal is None else f"< {goal:g} {unit}",
                     "" if ok is None else ("ok" if ok else "MISSED"), note))

    try:
        with VirtualDisplay() as xvfb:
            ff = measure_first_frame(opts.binary, xvfb.display, opts.runs)
            anim = measure_animation(opts.binary, xvfb.display, opts.seconds, xvfb.proc.pid)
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

    fail_note = "; ".join(sorted(set(ff["failures"])))
    row("first frame (game's log)", statistics.median(ff["internal"]) if ff["internal"] else None,
        "ms", GOAL_FIRST_FRAME_MS, spread(ff["internal"]) or fail_note)
    row("first frame (spawn to log line)", statistics.median(ff["external"]) if ff["external"] else None,
        "ms", GOAL_FIRST_FRAME_MS, spread(ff["external"]) or fail_note)
    row("peak memory (RSS high-water)", anim["peak_mib"], "MiB", GOAL_PEAK_MIB,
        f"{opts.seconds:g} s run, exit status {anim['status']}")
    row("  of which private (RssAnon)", anim["anon_mib"], "MiB", None,
        "highest sample; the rest is mapped libraries, e.g. a GL driver")

    def window(w):
        return f"{w[0]:.1f}..{w[1]:.1f} s after spawn" if w else "menu load not traced"

    row("CPU, splash animating", anim["splash"], "%", GOAL_CPU_PERCENT,
        f"of one core, {window(anim['splash_window'])}")
    row("CPU, menu animating", anim["menu"], "%", GOAL_CPU_PERCENT,
        f"of one core, {window(anim['menu_window'])}")
    row("  X server CPU meanwhile", anim["x_menu"] if anim["x_menu"] is not None else anim["x_splash"],
        "%", None, "Xvfb drawing the window; not the game's")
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
