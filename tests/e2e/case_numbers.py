"""End-to-end case for the numbers game: start, one task touched in order, score, back."""

from __future__ import annotations

import re

from run_e2e import Ctx, bright_pixels, case, from_wheel

# The default window (450 x 720) shows the UI canvas at 0.5625 pixels per unit.
WINDOW_W, WINDOW_H = 450, 720
UI_SCALE = WINDOW_H / 1280
BACK_BUTTON = (75 * UI_SCALE, 75 * UI_SCALE)  # top-left corner
MIDDLE = (WINDOW_W / 2, WINDOW_H / 2)

# The game is opened from the menu's wheel, the way a player does; its times follow that.
WHEEL, OFF = from_wheel("numbers")
START_AT, TOUCH_AT, BACK_AT = OFF + 1.0, OFF + 3.0, OFF + 7.5
# "touch: 1 (-2.87, -0.75) 4 (2.47, 0.01)": the digits in the order to touch, where they stand.
TOUCH_LINE = re.compile(r"^touch:((?: \d \(-?\d+\.\d+, -?\d+\.\d+\))+)\s*$", re.M)
CELL = re.compile(r"(\d) \((-?\d+\.\d+), (-?\d+\.\d+)\)")


def board(line: str) -> list:
    return [(int(d), float(x), float(y)) for d, x, y in CELL.findall(line)]


@case("numbers")
def numbers(ctx: Ctx) -> None:
    """Numbers game: the first press starts, two digits touched in order, score, back to the menu."""
    start_click = (START_AT, f"click {MIDDLE[0]:.0f} {MIDDLE[1]:.0f}")

    # The first run only reads where the fixed seed puts the task's cells.
    shown = ctx.file("shown.png")
    probe = ctx.run(script=ctx.script(WHEEL + [start_click, (START_AT + 0.5, f"screenshot {shown}")], "probe.script"),
                    quit_after=TOUCH_AT, args=["--scene", "Main"])
    ctx.check_clean(probe)
    boards = TOUCH_LINE.findall(probe.stderr)
    ctx.require(len(boards) == 1, "the first press makes one task that opens for touching", f"lines: {boards}")
    cells = board(boards[0])
    ctx.require(len(cells) == 2, "the first task has two cells", f"cells {cells}")
    ctx.check(cells[0][0] < cells[1][0], "the cells are listed from the smallest digit", f"cells {cells}")

    covered, popup, menu = ctx.file("covered.png"), ctx.file("popup.png"), ctx.file("menu.png")
    events = [start_click, (TOUCH_AT - 0.2, f"screenshot {covered}")]
    for i, (_, x, y) in enumerate(cells):
        events.append((TOUCH_AT + 0.2 * i, f"tap {x:.2f} {y:.2f}"))
    events += [
        (TOUCH_AT + 1.0, f"screenshot {popup}"),
        (BACK_AT, f"click {BACK_BUTTON[0]:.1f} {BACK_BUTTON[1]:.1f}"),
        (BACK_AT + 1.0, f"screenshot {menu}"),
    ]
    run = ctx.run(script=ctx.script(WHEEL + events, "play.script"), quit_after=BACK_AT + 1.5, args=["--scene", "Main"])
    ctx.check_clean(run)
    ctx.check(run.returncode == 0, "exit status 0", f"status {run.returncode}")
    replayed = TOUCH_LINE.findall(run.stderr)
    ctx.require(bool(replayed) and replayed[0] == boards[0], "the same seed lays out the same task",
                f"probe {boards}, play {replayed}")

    for digit, _, _ in cells:
        ctx.check(f"{digit}<><><>{digit}" in run.stderr, f"the touch on {digit} was the one expected")
    ctx.check(len(run.find(r"\bplay effects 11\b")) == 2, "two right-touch sounds")
    ctx.check(re.search(r"^ghgh1\s*$", run.stderr, re.M) is not None, "the solved task awards 1")
    ctx.check(re.search(r"^SCORE 1\s*$", run.stderr, re.M) is not None, "the award reaches the stored total")
    ctx.check(len(replayed) >= 2, "the next task follows", f"touch lines: {replayed}")

    loads = run.scene_loads()
    ctx.check(any(l[2] == "Number" for l in loads), "the wheel opened the game's scene", f"scene loads: {loads}")
    menu_loads = [l for l in loads if l[2] == "Main" and l[0] > OFF]
    if ctx.check(bool(menu_loads), "the back button loads the menu (Main)", f"scene loads: {loads}"):
        ctx.check(BACK_AT <= menu_loads[0][0] <= BACK_AT + 0.2, "the menu loads at once",
                  f"loaded at {menu_loads[0][0]:.3f} s")
    ctx.check(bool(run.find(r"\bplay effects 12\b")), "the back button plays its sound")

    for path, what in ((shown, "digits shown"), (covered, "cells covered"), (menu, "menu after back")):
        img = ctx.screenshot(path, what)
        if img:
            ctx.check_not_flat(img, what)
    popup_img = ctx.screenshot(popup, "score pop-up")
    if popup_img:
        # The pop-up's white text in the band under the board.
        white = bright_pixels(popup_img, (0.1, 0.82, 0.9, 1.0))
        ctx.check(white > 150, "the score pop-up shows under the board", f"{white} white pixels")
