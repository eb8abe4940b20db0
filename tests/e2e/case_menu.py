"""End-to-end case for the menu: turn the wheel with the mouse, start a game, come back."""

from __future__ import annotations

import os
import wave

from run_e2e import Ctx, case, back, click, region_difference, screenshot

# The default window has the reference shape, so window pixels follow canvas units exactly.
WINDOW_W, WINDOW_H = 450, 720
UI_SCALE = WINDOW_W / 800
WHEEL_BOX = (0.12, 0.25, 0.88, 0.75)  # the wheel, as fractions of the window
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def ui_point(x: float, y: float) -> tuple:
    """Window pixels (origin top-left) of a canvas point given from the centre."""
    return round(WINDOW_W / 2 + x * UI_SCALE), round(WINDOW_H / 2 - y * UI_SCALE)


def clip_seconds(relative: str) -> float:
    with wave.open(os.path.join(ASSETS, relative)) as w:
        return w.getnframes() / w.getframerate()


# Run with each renderer: the menu and the memory game it opens, drawn both ways.
@case("menu_wheel", renderers=("software", "gpu"))
def menu_wheel(ctx: Ctx) -> None:
    """Menu: a touch zone turns the wheel, Start says the name then loads the game, back returns."""
    before, turning, after = ctx.file("wheel_before.png"), ctx.file("wheel_turning.png"), ctx.file("wheel_after.png")
    game, menu_again = ctx.file("game.png"), ctx.file("menu_again.png")
    # The memory game (wheel index 1) sits 162 degrees round the wheel, 196 canvas units from its centre.
    zone = ui_point(-186.4, 60.6)
    start = ui_point(0, 0)
    script = ctx.script([
        screenshot(4.5, before),
        click(5.0, *zone),
        screenshot(5.2, turning),
        screenshot(6.0, after),
        click(6.5, *start),
        screenshot(9.0, game),
        back(9.5),
        screenshot(11.0, menu_again),
    ])
    run = ctx.run(script=script, quit_after=12.0, args=["--scene", "Main"], window=f"{WINDOW_W}x{WINDOW_H}")
    ctx.check_clean(run)
    ctx.check(run.returncode == 0, "exit status 0", f"status {run.returncode}")

    names = run.find(r"\btrace play names 1\b")
    if ctx.check(len(names) == 2, "memory's name is said on arrival and at the start", f"{[(l.time, l.text) for l in names]}"):
        arrive, chosen = names[0].time, names[1].time
        ctx.check(5.0 < arrive < 5.6, "the wheel arrives about 0.36 s after the click", f"arrived at {arrive:.3f} s")
        loads = [l for l in run.scene_loads() if l[2] == "memories"]
        if ctx.check(bool(loads), "the memory scene loads", f"scene loads: {run.scene_loads()}"):
            wait = loads[0][0] - chosen
            length = clip_seconds("sounds/names/name_01.wav")
            ctx.check(length - 0.05 <= wait <= length + 0.1, "it loads when the name clip has ended",
                      f"loaded {wait:.3f} s after the clip began; the clip is {length:.3f} s")
            back_home = [l for l in run.scene_loads() if l[2] == "Main" and l[0] > loads[0][0]]
            ctx.check(bool(back_home), "back returns to the menu", f"scene loads: {run.scene_loads()}")

    imgs = {name: ctx.screenshot(path, name) for name, path in
            (("before", before), ("turning", turning), ("after", after), ("game", game), ("menu again", menu_again))}
    if imgs["before"] and imgs["turning"]:
        diff = region_difference(imgs["before"], imgs["turning"], WHEEL_BOX)
        ctx.check(diff > 0.03, "the wheel looks different while turning", f"{100 * diff:.2f} % of the wheel differs")
    if imgs["turning"] and imgs["after"]:
        diff = region_difference(imgs["turning"], imgs["after"], WHEEL_BOX)
        ctx.check(diff > 0.03, "the wheel moved on to its new front", f"{100 * diff:.2f} % of the wheel differs")
    if imgs["before"] and imgs["after"]:
        outside = region_difference(imgs["before"], imgs["after"], (0.0, 0.0, 1.0, 0.12))
        ctx.check(outside < 0.05, "the top of the menu stays as it was", f"{100 * outside:.2f} % differs")
    if imgs["after"] and imgs["game"]:
        diff = region_difference(imgs["after"], imgs["game"])
        ctx.check(diff > 0.1, "the game's scene shows", f"{100 * diff:.2f} % of pixels differ")
    if imgs["before"] and imgs["menu again"]:
        ctx.check_not_flat(imgs["menu again"], "menu after back")
