#!/usr/bin/env python3
"""Kills the real game with SIGKILL at random moments while it earns and stores points.

The game runs headless on one data folder, playing the circle game by script: a first
pass learns, task by task, which cells the fixed seed lights, and writes the taps that
solve them. Then the game is started again and again on the same folder and killed at a
random moment of its run. After every kill the store must pass `pragma integrity_check`,
its score must never go down, and it must equal the last total the run logged
("SCORE N") or the one before (a kill between the log line and the commit).

Before the kills, of several copies started at once on one folder only one may play; the
others must say so and exit 0 without touching the store.

    kill_durability.py --binary build/test/mindquarry [--kills 50] [--seed 7] [--keep DIR]

Prints "kills survived: N of M". Exit status: 0 all survived, 1 a check failed, 2 bad use.
Python standard library only.
"""

from __future__ import annotations

import argparse
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

# The headless window is 600 x 960; the start button sits 110 UI units above the bottom
# of the 1280-unit-high canvas.
START_CLICK = f"click 300 {960 - 110 * 960 / 1280:.1f}"
START_AT = 1.0
TASK = re.compile(r"^task:((?: \d+ \(-?\d+\.\d+, -?\d+\.\d+\))+)\s*$")
CELL = re.compile(r"\d+ \((-?\d+\.\d+), (-?\d+\.\d+)\)")
STAMP = re.compile(r"^(\d+\.\d+) trace ")
SCORE = re.compile(r"^SCORE (-?\d+)\s*$", re.M)
# Lit cells show for 2 s; taps start just after they go dark.
FIRST_TAP, TAP_GAP = 2.2, 0.15


def game(binary: str, data_dir: str, script: str, quit_after: float, seed: int, stderr) -> subprocess.Popen:
    env = dict(os.environ)
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env["XDG_DATA_HOME"] = os.path.join(data_dir, "xdg")
    return subprocess.Popen(
        # Offline: no run reaches past this machine.
        [binary, "--headless", "--fixed-step", "--trace", "--offline", "--seed", str(seed), "--data-dir", data_dir,
         "--scene", "circle", "--script", script, "--quit-after", f"{quit_after:g}"],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr, env=env)


def write_script(path: str, steps: list) -> None:
    with open(path, "w") as f:
        for t, command in sorted(steps):
            f.write(f"at {t:.3f} {command}\n")


def tasks_of(log: str) -> list:
    """(game time, [(x, y), ...]) of every task, in order."""
    found, now = [], 0.0
    for line in log.splitlines():
        m = STAMP.match(line)
        if m:
            now = float(m.group(1))
            continue
        m = TASK.match(line)
        if m:
            found.append((now, [(float(x), float(y)) for x, y in CELL.findall(m.group(1))]))
    return found


def learn(binary: str, work: str, seed: int, tasks: int) -> tuple:
    """Plays task after task, each run one task further; returns the script and its length."""
    steps = [(START_AT, START_CLICK)]
    script = os.path.join(work, "play.script")
    end = START_AT + 6
    for k in range(tasks):
        write_script(script, steps)
        probe = os.path.join(work, f"probe{k}")
        os.makedirs(probe)
        with open(os.path.join(work, f"probe{k}.log"), "w+") as err:
            game(binary, probe, script, end, seed, err).wait(timeout=120)
            err.seek(0)
            found = tasks_of(err.read())
        if len(found) <= k:
            raise SystemExit(f"kill_durability: task {k + 1} never came (see {work}/probe{k}.log)")
        at, cells = found[k]
        for i, (x, y) in enumerate(cells):
            steps.append((at + FIRST_TAP + i * TAP_GAP, f"tap {x:.2f} {y:.2f}"))
        end = at + FIRST_TAP + len(cells) * TAP_GAP + 4
    write_script(script, steps)
    # Room for the last awards' pop-ups to finish and reach the store.
    return script, end + 6


def stored_score(data_dir: str) -> tuple:
    db = sqlite3.connect(os.path.join(data_dir, "settings.db"))
    try:
        check = db.execute("pragma integrity_check").fetchall()
        # A game killed before it made its table has stored nothing yet; a table gone after
        # points were stored reads as 0 and fails as a score that went down.
        made = db.execute("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'settings'").fetchone()
        row = db.execute("SELECT int_value FROM settings WHERE key = 'score'").fetchone() if made else None
    finally:
        db.close()
    return ([c[0] for c in check], row[0] if row else 0)


def copies_at_once(binary: str, folder: str, script: str, seed: int, copies: int = 5) -> str:
    """'' when, of copies started together on one folder, one plays and the others say so and
    exit 0, leaving the stored score and the file whole."""
    _, before = stored_score(folder)
    logs = [open(os.path.join(folder, f"copy{i}.log"), "w+") for i in range(copies)]
    procs = [game(binary, folder, script, 1e6, seed, log) for log in logs]
    try:
        deadline = time.monotonic() + 60
        while sum(p.poll() is None for p in procs) > 1 and time.monotonic() < deadline:
            time.sleep(0.02)
        running = [p for p in procs if p.poll() is None]
        ended = [(p.returncode, log) for p, log in zip(procs, logs) if p.poll() is not None]
    finally:
        for p in procs:
            if p.poll() is None:
                p.kill()
            p.wait()
    if len(running) != 1:
        return f"{len(running)} of {copies} copies kept running"
    for status, log in ended:
        log.seek(0)
        text = log.read()
        if status != 0 or "already running" not in text:
            return f"a second copy exited {status} without saying the game runs: {text.strip()[-300:]!r}"
    for log in logs:
        log.close()
    check, after = stored_score(folder)
    if check != ["ok"] or after < before:
        return f"the store went from {before} to {after} ({check})"
    if any(n.startswith("settings.db.broken-") for n in os.listdir(folder)):
        return "a settings file was moved aside"
    return ""


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", required=True)
    ap.add_argument("--kills", type=int, default=50)
    ap.add_argument("--tasks", type=int, default=8, help="circle tasks each run plays")
    ap.add_argument("--seed", type=int, default=7, help="the game's seed (the kill moments are random)")
    ap.add_argument("--keep", help="work in this folder and keep it")
    args = ap.parse_args()
    if not os.access(args.binary, os.X_OK):
        print(f"kill_durability: no game at {args.binary}", file=sys.stderr)
        return 2

    work = args.keep or tempfile.mkdtemp(prefix="mq-kill-")
    os.makedirs(work, exist_ok=True)
    try:
        script, quit_after = learn(args.binary, work, args.seed, args.tasks)

        # How long a whole run takes here sets the range of kill moments.
        full = os.path.join(work, "full")
        os.makedirs(full)
        started = time.monotonic()
        with open(os.path.join(work, "full.log"), "w+") as err:
            status = game(args.binary, full, script, quit_after, args.seed, err).wait(timeout=600)
            err.seek(0)
            earned = SCORE.findall(err.read())
        wall = time.monotonic() - started
        if status != 0 or len(earned) < args.tasks:
            print(f"FAIL  an unkilled run (status {status}) logged {len(earned)} awards, wanted {args.tasks}"
                  f" (see {work}/full.log)")
            return 1
        print(f"ok    an unkilled run earns {earned[-1]} points in {len(earned)} awards, {wall:.2f} s")

        problem = copies_at_once(args.binary, full, script, args.seed)
        if problem:
            print(f"FAIL  one game per data folder: {problem}")
            return 1
        print("ok    of five copies started at once on one folder, one plays and four say so and exit 0")

        data = os.path.join(work, "data")
        os.makedirs(data)
        rng = random.Random()
        previous, survived, failures = 0, 0, []
        log_path = os.path.join(work, "run.log")
        for kill in range(1, args.kills + 1):
            with open(log_path, "w+") as err:
                proc = game(args.binary, data, script, quit_after, args.seed, err)
                time.sleep(rng.uniform(0.02, wall))
                proc.send_signal(signal.SIGKILL)
                proc.wait()
                err.seek(0)
                log = err.read()
            logged = [int(s) for s in SCORE.findall(log)]
            if "already running" in log:
                failures.append(f"kill {kill}: the killed game's lock was still held")
                break
            try:
                check, score = stored_score(data)
            except sqlite3.Error as e:
                failures.append(f"kill {kill}: the store cannot be read: {e}")
                break
            allowed = set(logged[-2:]) | ({previous} if len(logged) < 2 else set())
            if check != ["ok"]:
                failures.append(f"kill {kill}: integrity_check says {check}")
            elif score < previous:
                failures.append(f"kill {kill}: the score went down from {previous} to {score}")
            elif score not in allowed:
                failures.append(f"kill {kill}: stored {score}, but the run logged {logged[-2:]} after {previous}")
            if failures:
                shutil.copy(log_path, os.path.join(work, f"failed-kill{kill}.log"))
                break
            survived += 1
            previous = score
        print(f"kills survived: {survived} of {args.kills} (final score {previous})")
        for f in failures:
            print(f"FAIL  {f}")
        if not failures and previous <= 0:
            print("FAIL  no points were ever stored: the kills never let the game earn")
            return 1
        return 1 if failures else 0
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
