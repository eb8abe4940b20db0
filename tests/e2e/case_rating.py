"""End-to-end case for the rating prompts: the rate pop-up in German, rated; then, on the next
launch, the rate-us window in Chinese, stars picked, closed."""

from __future__ import annotations

import os
import re

from run_e2e import (Ctx, bright_pixels, case, click, region_difference, screenshot, store_settings, stored_settings,
                     tap)

WINDOW_W, WINDOW_H = 450, 720
UI_SCALE = WINDOW_H / 1280
POPUP_BOX = (0.03, 0.03, 0.97, 0.38)    # the pop-up, hanging from the top of the window
WINDOW_BOX = (0.06, 0.20, 0.94, 0.75)   # the rate-us window over the wheel
TEXT_BOX = (0.10, 0.21, 0.90, 0.37)     # its two lines of text
STAR_BOX = (0.09, 0.40, 0.91, 0.51)     # its five stars
WEB_PAGE = "https://play.google.com/store/apps/details?id=com.vorlinde.memory"


def popup_point(x: float, y: float) -> tuple:
    """Window pixels of a point given in canvas units from the pop-up's centre (260 below the top)."""
    return round(WINDOW_W / 2 + x * UI_SCALE), round((260 - y) * UI_SCALE)


def line(run, text: str) -> bool:
    return re.search(r"^" + re.escape(text) + r"\s*$", run.stderr, re.M) is not None


@case("rating")
def rating(ctx: Ctx) -> None:
    """Both prompts due: the German pop-up is rated and goes; next launch the Chinese window takes stars and closes."""
    data = ctx.file("data")
    os.makedirs(data, exist_ok=True)
    # The pop-up is due on this menu start, the window from this launch on (the fifth).
    store_settings(data, {"RatePopupStarts": 2, "RateUs": 4})

    # The desktop hands store pages to xdg-open; the runner's stand-in writes down what it was given.
    opened = os.path.join(ctx.stand_in_browser(), "opened-urls.txt")

    popup_de, popup_gone = ctx.file("popup_de.png"), ctx.file("popup_gone.png")
    run = ctx.run(script=ctx.script([
        screenshot(2.0, popup_de),
        click(2.5, *popup_point(110, -110)),   # the five stars: rate
        screenshot(4.0, popup_gone),
    ], "popup.script"), quit_after=4.5, args=["--scene", "1", "--lang", "de"], data_dir=data)
    ctx.check_clean(run)
    ctx.check(run.returncode == 0, "exit status 0", f"status {run.returncode}")
    ctx.check(line(run, "True"), "the pop-up is due on this menu start")
    ctx.check(line(run, "360  400  760  333.333"), "the pop-up was prepared for this window")
    ctx.check("no font draws every character" not in run.stderr, "every text has its glyphs")
    values = stored_settings(data)
    ctx.check(values.get("isRate") == 42, "rating stores 42 under isRate", f"{values}")
    ctx.check(values.get("RatePopupStarts") == 0, "the pop-up's counter starts again", f"{values}")
    ctx.check(values.get("RateUs") == 5, "this launch was counted", f"{values}")
    ctx.check(bool(run.find(r"\btrace open url market://details\?id=com\.vorlinde\.memory as " + re.escape(WEB_PAGE))),
              "the store link becomes its web page on the desktop")
    pages = open(opened).read().split() if os.path.exists(opened) else []
    ctx.check(pages == [WEB_PAGE], "the browser is handed the store's web page", f"{pages}")

    shown = ctx.screenshot(popup_de, "German rate pop-up")
    gone = ctx.screenshot(popup_gone, "pop-up gone")
    if shown and gone:
        text = bright_pixels(shown, (0.06, 0.06, 0.94, 0.2))
        ctx.check(text > 800, "the question is written in the pop-up", f"{text} white pixels")
        moved = region_difference(shown, gone, POPUP_BOX)
        ctx.check(moved > 0.3, "the pop-up has slid away after rating", f"{moved:.2f} of its box changed")

    # Next launch: the pop-up stays away for good, the window is due and speaks Chinese.
    window_zh, stars, closed = ctx.file("window_zh.png"), ctx.file("stars.png"), ctx.file("closed.png")
    run = ctx.run(script=ctx.script([
        screenshot(2.5, window_zh),
        tap(3.0, 1.3, 0.55),      # the fourth star
        tap(3.4, -1.3, 0.55),     # then the second: a low rating
        screenshot(3.8, stars),
        tap(4.2, -1.6, -2.05),    # exit
        screenshot(5.0, closed),
    ], "window.script"), quit_after=5.5, args=["--scene", "1", "--lang", "zh"], data_dir=data)
    ctx.check_clean(run)
    ctx.check(run.returncode == 0, "exit status 0", f"status {run.returncode}")
    ctx.check(line(run, "Go_RATE") and line(run, "NO RATE"), "a high star, then a low one")
    ctx.check(not line(run, "RATEEEE"), "exit is no rating")
    ctx.check("no font draws every character" not in run.stderr, "every Chinese character has its glyph")
    values = stored_settings(data)
    ctx.check(values.get("RateUs") == 0, "the low rating starts the launch count again", f"{values}")
    ctx.check("RateButton" not in values, "not rated from the window", f"{values}")
    ctx.check(values.get("RatePopupStarts") == 1, "the rated pop-up stays away", f"{values}")

    shown, picked, after = (ctx.screenshot(p, w) for p, w in ((window_zh, "Chinese rate-us window"),
                                                                (stars, "two stars lit"), (closed, "window closed")))
    if shown and picked and after:
        ctx.check(bright_pixels(shown, TEXT_BOX) > 600, "the window's Chinese lines are drawn",
                  f"{bright_pixels(shown, TEXT_BOX)} bright pixels")
        lit = region_difference(shown, picked, STAR_BOX)
        ctx.check(lit > 0.05, "picked stars light up", f"{lit:.2f} of the stars' box changed")
        gone = region_difference(picked, after, WINDOW_BOX)
        ctx.check(gone > 0.3, "the window has gone after exit", f"{gone:.2f} of its box changed")
