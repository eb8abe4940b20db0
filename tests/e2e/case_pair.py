"""End-to-end case for the pair game: choose a size and speed, find every pair, see the total."""

from __future__ import annotations

import os
import re
import sqlite3

from run_e2e import Ctx, case, from_wheel, mean_colour, region_difference, shifted

# The default window (450 x 720) has the canvas's reference shape: 0.5625 pixels per UI unit.
WINDOW_W, WINDOW_H = 450, 720
UI_SCALE = WINDOW_W / 800

DEAL_LINE = re.compile(r"^deal: ((?:\d+ ?)+)\s*$", re.M)


def ui_point(x: float, y: float) -> tuple:
    """Window pixels of a canvas point given from the canvas's lower-left corner."""
    return round(x * UI_SCALE, 1), round(WINDOW_H - y * UI_SCALE, 1)


# The size and speed panel sits 245 units above the bottom, centred.
SIZE_4X2 = ui_point(220 + 380 * 0.25, 245 + 165)   # a quarter along the size slider's track
SPEED_15 = ui_point(400 + 60, 245 + 70)
START = ui_point(400, 245 - 140)
BACK = ui_point(75, 1280 - 75)
RECORDS = (-3.0, 5.55)  # the menu's records button, in world units

SIZE_AT, SPEED_AT, START_AT = 0.6, 1.1, 1.6
# The countdown shows "5" two seconds after the start and the pictures lie face down about
# 7.8 seconds after it.
PLAY_AT = START_AT + 8.6
PAIR_EVERY = 1.0


def item_world(k: int, x: int = 4, y: int = 2) -> tuple:
    """World centre of item k: y columns 1.4 apart, x rows 1.2 apart, up the left column first."""
    r, c = divmod(k, x)
    return (1.4 * r - 0.7 * (y - 1), 1.2 * c - 0.6 * (x - 1))


def pairs_of(deal: list) -> list:
    where: dict = {}
    for k, pid in enumerate(deal):
        where.setdefault(pid, []).append(k)
    return [tuple(ks) for _, ks in sorted(where.items())]


def stored_pair_total(data_dir: str):
    with sqlite3.connect(os.path.join(data_dir, "settings.db")) as db:
        row = db.execute("SELECT float_value FROM settings WHERE key = 'AllPoints'").fetchone()
    return None if row is None else row[0]


@case("pair")
def pair_game(ctx: Ctx) -> None:
    """Pair game from the wheel: 4x2 at speed 1.5, every pair found by clicks, the total kept."""
    wheel, off = from_wheel("pairs")
    setup = [
        (SIZE_AT, f"click {SIZE_4X2[0]} {SIZE_4X2[1]}"),
        (SPEED_AT, f"click {SPEED_15[0]} {SPEED_15[1]}"),
        (START_AT, f"click {START[0]} {START[1]}"),
    ]

    # The first run only reads the deal the fixed seed gives.
    panel = ctx.file("panel.png")
    probe = ctx.run(script=ctx.script(wheel + shifted(setup + [(START_AT - 0.2, f"screenshot {panel}")], off),
                                      "probe.script"),
                    quit_after=off + START_AT + 1.0, args=["--scene", "1"])
    ctx.check_clean(probe)
    deals = DEAL_LINE.findall(probe.stderr)
    ctx.require(len(deals) == 1, "the start button deals one board", f"deal lines: {deals}")
    deal = [int(v) for v in deals[0].split()]
    ctx.require(sorted(deal) == [0, 0, 1, 1, 2, 2, 3, 3], "a 4x2 board of four pairs", f"deal {deal}")

    # The second run plays it.
    shots = {name: ctx.file(name + ".png") for name in ("showing", "hidden", "turned", "won", "total", "records")}
    events = setup + [
        (START_AT + 3.5, f"screenshot {shots['showing']}"),
        (PLAY_AT - 0.3, f"screenshot {shots['hidden']}"),
    ]
    t = PLAY_AT
    for n, (a, b) in enumerate(pairs_of(deal)):
        events.append((t, "tap %.2f %.2f" % item_world(a)))
        if n == 0:
            events.append((t + 0.45, f"screenshot {shots['turned']}"))
        events.append((t + 0.5, "tap %.2f %.2f" % item_world(b)))
        t += PAIR_EVERY
    won_at = t - PAIR_EVERY + 0.5 + 1.0
    events += [
        (won_at + 0.5, f"screenshot {shots['won']}"),
        (won_at + 4.0, f"screenshot {shots['total']}"),
        (won_at + 4.5, f"click {BACK[0]} {BACK[1]}"),
        (won_at + 9.0, "tap %.2f %.2f" % RECORDS),
        (won_at + 11.0, f"screenshot {shots['records']}"),
    ]
    data = ctx.file("play-data")
    os.makedirs(data, exist_ok=True)
    run = ctx.run(script=ctx.script(wheel + shifted(events, off), "play.script"),
                  quit_after=off + won_at + 11.5, args=["--scene", "1"], data_dir=data)
    ctx.check_clean(run)
    ctx.check(run.returncode == 0, "exit status 0", f"status {run.returncode}")
    ctx.require(DEAL_LINE.findall(run.stderr) == deals, "the same seed deals the same board",
                f"probe {deals}, play {DEAL_LINE.findall(run.stderr)}")

    loads = run.scene_loads()
    ctx.check(any(l[1] == 4 for l in loads), "the wheel opened the pair scene", f"scene loads: {loads}")
    ctx.check(re.search(r"^4x2$|^1$", run.stderr, re.M) is not None, "the slider chose the second size")
    ctx.check(re.search(r"^1\.5<>2\s*$", run.stderr, re.M) is not None, "the reward follows speed 1.5 on 4x2")
    touches = run.find(r"\bplay effects 11\b")
    ctx.check(len(touches) == 8, "every click turned a picture", f"{len(touches)} touch sounds")
    ctx.check(len(re.findall(r"^VICTORY\s*$", run.stderr, re.M)) == 1, "the board is found once")
    ctx.check(re.search(r"^ghgh8\s*$", run.stderr, re.M) is not None, "the found board awards its 8 items")
    ctx.check(re.search(r"^SCORE 8\s*$", run.stderr, re.M) is not None, "the award reaches the total score")
    ctx.check(not re.search(r"^lose\s*$", run.stderr, re.M), "the round is not lost")
    ctx.check(len(run.find(r"\bplay phrases 6\b")) == 1, "the win says its phrase")
    menu_loads = [l for l in loads if l[1] == 1 and l[0] > off + won_at]
    ctx.check(bool(menu_loads), "the back button returns to the menu", f"scene loads: {loads}")
    ctx.check(re.search(r"^SHOW INTER\s*$", run.stderr, re.M) is not None or
              len(run.find(r"\bplay effects 12\b")) >= 3, "the back button counts its advert step")
    total = stored_pair_total(data)
    ctx.check(total is not None and abs(total - 6) < 1e-4, "the pair total is stored: 6 for 4x2 at speed 1.5",
              f"stored {total}")

    imgs = {name: ctx.screenshot(path, name) for name, path in shots.items()}
    imgs["panel"] = ctx.screenshot(panel, "size and speed panel")
    for name, img in imgs.items():
        if img:
            ctx.check_not_flat(img, name)
    board = (0.2, 0.25, 0.8, 0.68)
    if imgs["showing"] and imgs["hidden"]:
        diff = region_difference(imgs["showing"], imgs["hidden"], board)
        ctx.check(diff > 0.05, "the pictures turn face down after the countdown", f"{100 * diff:.1f} % differ")
        # Face down, every card shows the cyan back.
        r, g, b = mean_colour(imgs["hidden"], board)
        ctx.check(b > r + 40 and g > r + 20, "the face-down board is cyan", f"mean {r:.0f} {g:.0f} {b:.0f}")
    if imgs["hidden"] and imgs["turned"]:
        diff = region_difference(imgs["hidden"], imgs["turned"], board)
        ctx.check(diff > 0.01, "a clicked picture turns up", f"{100 * diff:.1f} % differ")
    if imgs["won"] and imgs["hidden"]:
        r, g, b = mean_colour(imgs["won"], board)
        ctx.check(not (b > r + 40 and g > r + 20), "the board is gone at the win", f"mean {r:.0f} {g:.0f} {b:.0f}")
    if imgs["total"] and imgs["panel"]:
        # The total at the top reads "You Points : 6" instead of "0".
        top = (0.3, 0.02, 0.85, 0.09)
        diff = region_difference(imgs["panel"], imgs["total"], top)
        ctx.check(diff > 0.005, "the total at the top has grown", f"{100 * diff:.2f} % differ")
    if imgs["records"]:
        # The records panel lies over the wheel with its rows of figures.
        diff = region_difference(imgs["records"], imgs["panel"], (0.1, 0.3, 0.9, 0.7)) if imgs["panel"] else 1
        ctx.check(diff > 0.1, "the menu's records panel shows", f"{100 * diff:.1f} % differ")
