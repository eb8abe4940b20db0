"""End-to-end case for the circle game: start, the introduction, one lit cell found, score, back."""

from __future__ import annotations

import re

from run_e2e import Ctx, bright_pixels, case, from_wheel

# The default window (450 x 720) shows the UI canvas at 0.5625 pixels per unit.
WINDOW_W, WINDOW_H = 450, 720
UI_SCALE = WINDOW_H / 1280
BACK_BUTTON = (75 * UI_SCALE, 75 * UI_SCALE)                  # top-left corner
START_BUTTON = (WINDOW_W / 2, WINDOW_H - 110 * UI_SCALE)     # bottom centre, 110 units up

# The game is opened from the menu's wheel, the way a player does; its times follow that.
WHEEL, OFF = from_wheel("circle")
START_AT, TOUCH_AT, BACK_AT = OFF + 1.0, OFF + 5.5, OFF + 9.5
# "task: 3 (0.85, 2.55)": the lit cells by number and where they are.
TASK_LINE = re.compile(r"^task:((?: \d+ \(-?\d+\.\d+, -?\d+\.\d+\))+)\s*$", re.M)
CELL = re.compile(r"(\d+) \((-?\d+\.\d+), (-?\d+\.\d+)\)")


@case("circle")
def circle(ctx: Ctx) -> None:
    """Circle game: start button, introduction, the one lit cell found, score, back to the menu."""
    start_click = (START_AT, f"click {START_BUTTON[0]:.1f} {START_BUTTON[1]:.1f}")

    probe = ctx.run(script=ctx.script(WHEEL + [start_click], "probe.script"), quit_after=TOUCH_AT - 0.5,
                    args=["--scene", "Main"])
    ctx.check_clean(probe)
    tasks = TASK_LINE.findall(probe.stderr)
    ctx.require(len(tasks) == 1, "the introduction ends in one task", f"task lines: {tasks}")
    lit = [(int(n), float(x), float(y)) for n, x, y in CELL.findall(tasks[0])]
    ctx.require(len(lit) == 1, "the first task lights one cell", f"lit {lit}")
    ctx.check(bool(probe.find(r"\bplay blick volume\b")), "the introduction plays its blick")
    ctx.check(bool(probe.find(r"\bplay blick_line volume\b")), "the introduction plays its line sound")
    first = probe.find(r"\bplay effects 3\b")
    ctx.check(bool(first) and first[0].time >= START_AT + 1.9, "the first task waits for the introduction",
              f"{[l.time for l in first]}")

    showing, found, popup, menu = (ctx.file(n) for n in ("showing.png", "found.png", "popup.png", "menu.png"))
    _, x, y = lit[0]
    run = ctx.run(script=ctx.script(WHEEL + [
        start_click,
        (TOUCH_AT - 1.5, f"screenshot {showing}"),
        (TOUCH_AT, f"tap {x:.2f} {y:.2f}"),
        (TOUCH_AT + 0.1, f"screenshot {found}"),
        (TOUCH_AT + 0.8, f"screenshot {popup}"),
        (BACK_AT, f"click {BACK_BUTTON[0]:.1f} {BACK_BUTTON[1]:.1f}"),
        (BACK_AT + 1.0, f"screenshot {menu}"),
    ], "play.script"), quit_after=BACK_AT + 1.5, args=["--scene", "Main"])
    ctx.check_clean(run)
    ctx.check(run.returncode == 0, "exit status 0", f"status {run.returncode}")
    replayed = TASK_LINE.findall(run.stderr)
    ctx.require(bool(replayed) and replayed[0] == tasks[0], "the same seed lights the same cell",
                f"probe {tasks}, play {replayed}")
    ctx.check(len(run.find(r"\bplay effects 11 volume 0.60\b")) == 1, "one found-cell sound")
    ctx.check(not run.find(r"\bplay effects 4\b"), "no wrong-touch sound")
    ctx.check(re.search(r"^ghgh1\s*$", run.stderr, re.M) is not None, "the solved task awards 1")
    ctx.check(re.search(r"^SCORE 1\s*$", run.stderr, re.M) is not None, "the award reaches the stored total")
    ctx.check(len(replayed) >= 2, "the next task follows", f"task lines: {replayed}")
    ctx.check(re.search(r"^1222\s*$", run.stderr, re.M) is not None, "the back button logs its line")

    loads = run.scene_loads()
    ctx.check(any(l[2] == "circle" for l in loads), "the wheel opened the game's scene", f"scene loads: {loads}")
    menu_loads = [l for l in loads if l[2] == "Main" and l[0] > OFF]
    if ctx.check(bool(menu_loads), "the back button loads the menu (Main)", f"scene loads: {loads}"):
        ctx.check(BACK_AT <= menu_loads[0][0] <= BACK_AT + 0.2, "the menu loads at once",
                  f"loaded at {menu_loads[0][0]:.3f} s")

    for path, what in ((showing, "lit cell shown"), (found, "lit cell found"), (menu, "menu after back")):
        img = ctx.screenshot(path, what)
        if img:
            ctx.check_not_flat(img, what)
    popup_img = ctx.screenshot(popup, "score pop-up")
    if popup_img:
        white = bright_pixels(popup_img, (0.1, 0.7, 0.9, 1.0))
        ctx.check(white > 150, "the score pop-up shows under the board", f"{white} white pixels")
