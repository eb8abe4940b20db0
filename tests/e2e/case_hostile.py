"""End-to-end table of hostile input: bad flags, bad scripts, no display, no sound device.

Each row runs the real program and states the stderr line it must print (whole, or its start
where it carries a path or data), the exit status, and what is kept: a refused start leaves
the data folder empty and prints nothing raw or unbounded.
"""

from __future__ import annotations

import dataclasses
import os
import subprocess
import time

from run_e2e import Ctx, LSAN_SUPPRESSIONS, case

# Longest stderr line a refused start may print: the echo is cut, the usage lines are short.
MAX_LINE = 200


@dataclasses.dataclass
class Row:
    what: str
    args: list
    line: str                  # stderr must hold this line ...
    status: int
    prefix: bool = False       # ... or, with prefix, a line starting with it
    env: dict = dataclasses.field(default_factory=dict)  # None unsets a variable
    window: bool = False       # a windowed run on the virtual display, with its data folder kept
    quiet_alsa: bool = False   # no raw "ALSA lib" line; one "no sound" line
    # A refusal before the game starts leaves the data folder empty; scenes are only known
    # once the game has opened its settings.
    refused_early: bool = True


def run_row(ctx: Ctx, row: Row, n: int):
    data = ctx.file(f"hostile-data{n}")
    os.makedirs(data, exist_ok=True)
    cmd = [ctx.binary]
    if "--data-dir" not in row.args:
        cmd += ["--data-dir", data]
    # Offline: no run reaches past this machine.
    cmd += ["--fixed-step", "--offline", "--quit-after", "1"] + [a.replace("{work}", ctx.workdir) for a in row.args]
    env = dict(os.environ)
    env["DISPLAY"] = ctx.display
    env["SDL_VIDEODRIVER"] = "x11"
    env["SDL_AUDIODRIVER"] = "dummy"
    env["XDG_DATA_HOME"] = ctx.file(f"hostile-xdg{n}")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    env.setdefault("LSAN_OPTIONS", "suppressions=" + LSAN_SUPPRESSIONS)
    for k, v in row.env.items():
        if v is None:
            env.pop(k, None)
        else:
            env[k] = v
    started = time.monotonic()
    proc = subprocess.run(cmd, env=env, cwd=ctx.workdir, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120)
    return proc, time.monotonic() - started, data


@case("hostile_input")
def hostile_input(ctx: Ctx) -> None:
    """Bad flags, bad scripts and a missing display or sound device: a clear line, a clear status."""
    os.makedirs(ctx.file("a_folder"), exist_ok=True)
    with open(ctx.file("long_line.script"), "w") as f:
        f.write("at 1 tap 1 " + "9" * (900 * 1024) + "\n")
    with open(ctx.file("garbage.script"), "wb") as f:
        f.write(bytes((i * 37 + 11) & 0xFF for i in range(4096)))
    no_display = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "SDL_VIDEODRIVER": None}
    rows = [
        Row("empty --script", ["--script", ""], "mindquarry: --script needs a value, not an empty one", 2),
        Row("empty --scene", ["--scene", ""], "mindquarry: --scene needs a value, not an empty one", 2),
        Row("empty --data-dir", ["--data-dir", ""], "mindquarry: --data-dir needs a value, not an empty one", 2),
        Row("--quit-after inf", ["--quit-after", "inf"], "mindquarry: --quit-after needs seconds, not inf", 2),
        Row("--quit-after 1e309", ["--quit-after", "1e309"], "mindquarry: --quit-after needs seconds, not 1e309", 2),
        Row("script is a folder", ["--script", "{work}/a_folder"],
            f"mindquarry: script {ctx.workdir}/a_folder is a directory, not a file", 2),
        Row("endless script", ["--script", "/dev/zero"], "mindquarry: script /dev/zero is larger than 1024 KiB", 2),
        Row("a 900 KiB line", ["--script", "{work}/long_line.script"],
            'mindquarry: script line 1: cannot read "at 1 tap 1 999', 2, prefix=True),
        Row("binary garbage", ["--script", "{work}/garbage.script"],
            'mindquarry: script line 1: expected "at SECONDS ACTION", not "', 2, prefix=True),
        Row("unknown scene", ["--scene", "\x1b[31mred"], "mindquarry: no scene \\x1b[31mred", 2, refused_early=False),
        Row("no display", [], "error: no display; use --headless", 1, env=no_display),
        Row("dummy video driver", [], "error: no display; use --headless", 1, env={"SDL_VIDEODRIVER": "dummy"}),
        Row("offscreen video driver", [], "error: no display; use --headless", 1,
            env={"SDL_VIDEODRIVER": "offscreen"}),
        Row("headless needs no display", ["--headless"], "", 0, env=no_display),
        Row("no sound device", ["--window", "450x720"], "error: no sound: cannot open the audio device:", 0,
            prefix=True, env={"SDL_AUDIODRIVER": "alsa", "AUDIODEV": "mq_no_such_device"}, window=True,
            quiet_alsa=True),
    ]
    for n, row in enumerate(rows):
        proc, wall, data = run_row(ctx, row, n)
        err = proc.stderr.decode(errors="replace")
        lines = err.splitlines()
        what = row.what
        ctx.check(proc.returncode == row.status, f"{what}: exit status {row.status}",
                  f"status {proc.returncode}; stderr: {err[-600:]}")
        if row.line:
            found = any(l.startswith(row.line) if row.prefix else l == row.line for l in lines)
            ctx.check(found, f"{what}: prints {row.line!r}", err[-600:])
        ctx.check("Sanitizer" not in err, f"{what}: no sanitizer report", err[-600:])
        if row.status != 0:
            ctx.check(all(len(l) <= MAX_LINE for l in lines), f"{what}: no line longer than {MAX_LINE}",
                      f"longest {max(map(len, lines), default=0)}")
            ctx.check(all(ch.isprintable() for l in lines for ch in l), f"{what}: every byte printed is printable")
            if row.refused_early:
                # The single-copy lock file is taken before the window opens; no settings are written.
                kept = [f for f in os.listdir(data) if f != "instance.lock"]
                ctx.check(kept == [], f"{what}: data folder left untouched", str(os.listdir(data)))
            ctx.check(wall < 20, f"{what}: refused at once", f"{wall:.1f} s")
        if row.quiet_alsa:
            ctx.check(not any(l.startswith("ALSA lib") for l in lines), f"{what}: no raw ALSA lines on stderr",
                      err[-800:])
            ctx.check(sum("no sound" in l for l in lines) == 1, f"{what}: one 'no sound' line", err[-800:])


@case("no_session_bus")
def no_session_bus(ctx: Ctx) -> None:
    """Without a session bus the game starts none: libdbus would fork the many-threaded game to
    run dbus-launch, and such a child can hang for ever on a lock held by another thread."""
    fake_bin = ctx.file("fake-bin")
    os.makedirs(fake_bin, exist_ok=True)
    marker = ctx.file("dbus-launch-was-run")
    launcher = os.path.join(fake_bin, "dbus-launch")
    with open(launcher, "w") as f:
        f.write(f"#!/bin/sh\ntouch '{marker}'\nexit 1\n")
    os.chmod(launcher, 0o755)
    row = Row("no session bus", ["--window", "450x720"], "", 0, window=True,
              env={"DBUS_SESSION_BUS_ADDRESS": None, "PATH": fake_bin + os.pathsep + os.environ.get("PATH", "")})
    proc, _, _ = run_row(ctx, row, 0)
    err = proc.stderr.decode(errors="replace")
    ctx.check(proc.returncode == 0, "exit status 0", f"status {proc.returncode}; stderr: {err[-600:]}")
    ctx.check(not os.path.exists(marker), "no dbus-launch started from the game", err[-600:])


@case("damaged_picture_window")
def damaged_picture_window(ctx: Ctx) -> None:
    """A puzzle picture whose header is whole but whose pixels are cut off: the window shows the
    board without the picture, the log names the file, and the reader thread leaks nothing."""
    import shutil

    # The game finds its assets beside the program: a copy of both, with the picture damaged.
    here = os.path.dirname(os.path.abspath(__file__))
    game_dir = ctx.file("game")
    os.makedirs(game_dir)
    binary = os.path.join(game_dir, "mindquarry")
    shutil.copy2(ctx.binary, binary)
    shutil.copytree(os.path.join(here, "..", "..", "assets"), os.path.join(game_dir, "assets"))
    picture = os.path.join(game_dir, "assets", "sprites", "fifteen", "picture.png")
    os.truncate(picture, 200)
    shot = ctx.file("board.png")
    ctx.binary = binary
    run = ctx.run(script=ctx.script([(2.0, f"screenshot {shot}")]), quit_after=3.0, args=["--scene", "Picture"])
    ctx.check_clean(run)
    ctx.check(run.returncode == 0, "exit status 0", f"status {run.returncode}")
    line = f"error: cannot read picture {picture}: damaged or cut-short pixel data (Read Error)"
    ctx.check(line in run.stderr.splitlines(), f"logs {line!r}", run.tail(30))
    img = ctx.screenshot(shot, "board without its picture")
    if img is not None:
        ctx.check_not_flat(img, "board without its picture")
