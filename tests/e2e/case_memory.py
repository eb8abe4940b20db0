"""End-to-end case for the memory sequence game: start, repeat one task, score, back."""

from __future__ import annotations

import re

from run_e2e import Ctx, bright_pixels, case, from_wheel, mean_colour, shifted

# The default window (450 x 720) shows the 800 x 1280 UI canvas at 0.5625 pixels per unit
# and 6.4 world units above and below the camera, 56.25 pixels per world unit.
WINDOW_W, WINDOW_H = 450, 720
UI_SCALE = WINDOW_H / 1280
PIXELS_PER_UNIT = WINDOW_H / 12.8

START_BUTTON = (WINDOW_W / 2, WINDOW_H - 130 * UI_SCALE)  # bottom centre, 130 units up
BACK_BUTTON = (75 * UI_SCALE, 75 * UI_SCALE)              # top-left corner

START_AT, TOUCH_AT, BACK_AT = 1.0, 2.5, 8.5
TASK_LINE = re.compile(r"^task: ([0-8](?: [0-8])*)\s*$", re.M)


def cell_world(cell_id: int) -> tuple:
    """World centre of a board cell: three rows from the top left, 2.1 units apart."""
    row, col = divmod(cell_id, 3)
    return ((col - 1) * 2.1, -0.9 + (1 - row) * 2.1)


def world_to_window(x: float, y: float) -> tuple:
    return (WINDOW_W / 2 + x * PIXELS_PER_UNIT, WINDOW_H / 2 - y * PIXELS_PER_UNIT)


def tile_edge_box(cell_id: int) -> tuple:
    """A small box on the cell's tile, right of its picture, as fractions of the window."""
    x, y = world_to_window(*cell_world(cell_id))
    x += 0.84 * PIXELS_PER_UNIT
    return ((x - 2) / WINDOW_W, (y - 6) / WINDOW_H, (x + 2) / WINDOW_W, (y + 6) / WINDOW_H)


@case("memory")
def memory(ctx: Ctx) -> None:
    """Memory game: one task repeated with a touch, its score added, back to the menu."""
    # Both runs open the game from the menu's wheel, the way a player does.
    wheel, off = from_wheel("memory")
    start_click = (START_AT, f"click {START_BUTTON[0]:.1f} {START_BUTTON[1]:.1f}")

    # The first run only reads the task the fixed seed draws.
    before = ctx.file("before.png")
    probe = ctx.run(script=ctx.script(wheel + shifted([start_click, (TOUCH_AT, f"screenshot {before}")], off),
                                      "probe.script"),
                    quit_after=off + TOUCH_AT + 0.5, args=["--scene", "Main"])
    ctx.check_clean(probe)
    tasks = TASK_LINE.findall(probe.stderr)
    ctx.require(len(tasks) == 1, "the start button draws one task", f"task lines: {tasks}")
    task = [int(v) for v in tasks[0].split()]
    ctx.require(len(task) == 1, "the first task has one step", f"task {task}")
    target = task[0]

    # The second run plays it.
    touched, popup, menu = ctx.file("touched.png"), ctx.file("popup.png"), ctx.file("menu.png")
    tx, ty = cell_world(target)
    run = ctx.run(script=ctx.script(wheel + shifted([
        start_click,
        (TOUCH_AT, f"tap {tx:.2f} {ty:.2f}"),
        (TOUCH_AT + 0.2, f"screenshot {touched}"),
        (TOUCH_AT + 0.8, f"screenshot {popup}"),
        (BACK_AT, f"click {BACK_BUTTON[0]:.1f} {BACK_BUTTON[1]:.1f}"),
        (BACK_AT + 1.5, f"screenshot {menu}"),
    ], off), "play.script"), quit_after=off + BACK_AT + 2.0, args=["--scene", "Main"])
    ctx.check_clean(run)
    ctx.check(run.returncode == 0, "exit status 0", f"status {run.returncode}")
    replayed = TASK_LINE.findall(run.stderr)
    ctx.require(bool(replayed) and replayed[0] == tasks[0], "the same seed draws the same first task",
                f"probe {tasks}, play {replayed}")

    ctx.check(f"{target}<><><>{target}" in run.stderr, "the touch reached the expected cell")
    ctx.check(re.search(r"^ghgh2\s*$", run.stderr, re.M) is not None, "the repeated task awards 2")
    ctx.check(re.search(r"^SCORE 2\s*$", run.stderr, re.M) is not None, "the award reaches the stored total")
    ctx.check(len(replayed) >= 2 and len(replayed[1].split()) == 2, "the next task has two steps",
              f"task lines: {replayed}")
    plays = [l.text for l in run.find(r"\bplay effects 11\b")]
    ctx.check(len(plays) == 1, "one right-touch sound", f"{plays}")

    loads = run.scene_loads()
    ctx.check(any(l[2] == "memories" for l in loads), "the wheel opened the memory scene", f"scene loads: {loads}")
    menu_loads = [l for l in loads if l[2] == "Main" and l[0] > off]
    if ctx.check(bool(menu_loads), "the back button loads the menu (Main)", f"scene loads: {loads}"):
        t = menu_loads[0][0] - off
        ctx.check(BACK_AT + 0.25 <= t <= BACK_AT + 0.6, "the menu loads about 0.3 s after the back button",
                  f"loaded at {t:.3f} s")
    ctx.check(bool(run.find(r"\bplay effects 12\b")), "the back button plays its sound")

    before_img, touched_img = ctx.screenshot(before, "board before the touch"), ctx.screenshot(touched, "after the touch")
    if before_img and touched_img:
        box = tile_edge_box(target)
        r0, g0, b0 = mean_colour(before_img, box)
        r1, g1, b1 = mean_colour(touched_img, box)
        ctx.check(b0 > g0, "the untouched cell is blue", f"mean colour {r0:.0f} {g0:.0f} {b0:.0f}")
        ctx.check(g1 > 150 and g1 > r1 + 60 and g1 > b1 + 60, "the touched cell lights green",
                  f"mean colour {r1:.0f} {g1:.0f} {b1:.0f}")
    popup_img = ctx.screenshot(popup, "score pop-up")
    if popup_img:
        ctx.check_not_flat(popup_img, "score pop-up")
        # The pop-up's white text under the board, where nothing else is white.
        white = bright_pixels(popup_img, (0.2, 0.85, 0.8, 0.97))
        ctx.check(white > 150, "the score pop-up shows under the board", f"{white} white pixels")
    menu_img = ctx.screenshot(menu, "menu after back")
    if menu_img:
        ctx.check_not_flat(menu_img, "menu after back")
