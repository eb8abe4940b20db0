"""End-to-end cases comparing the two renderers: the same run drawn by the CPU renderer and by
the GPU one (Mesa's software rasteriser under Xvfb) at three window shapes must look the same,
and clicks placed from the window's geometry must reach the controls drawn there."""

from __future__ import annotations

import math
import threading

import PIL.ImageStat

from run_e2e import (WHEEL_PARTS, Ctx, back, case, channel_difference, click, difference_percentile, region_difference,
                     screenshot)

# Tall like a phone, square, and wide like a desktop (the game centred between bars).
SHAPES = {"tall": (450, 900), "square": (800, 800), "wide": (1280, 800)}
RENDERERS = ("software", "gpu")

# The two renderers filter, round and blend a little differently (edges of scaled and rotated
# pictures, text anti-aliasing), so a few pixels differ a lot and most by a step or two. A picture
# drawn in the wrong place or with a wrong colour moves the mean by tens of levels and the bulk
# of the pixels far past the percentile; a missing item or label moves the percentile.
# Measured between correct renderers: mean 0.2 to 1.1, 99th percentile 1 to 8. A scene drawn
# shifted by the side bar's width measured a mean of 15 to 50 with its 99th percentile above 160.
MAX_MEAN = 2.5          # mean of each pixel's largest channel difference, in levels of 255
PERCENTILE = 0.99       # this share of the pixels ...
MAX_AT_PERCENTILE = 32  # ... differs by at most this many levels


class Geometry:
    """Where the game sits in a window: a portrait view at most 3:4 wide, centred; the UI
    canvas (800 x 1280 reference units) fitted inside it; the menu camera showing 8 x 12.8
    world units stretched over the view."""

    def __init__(self, width: int, height: int):
        self.width, self.height = width, height
        self.view_w = min(width, round(height * 0.75))
        self.view_x = (width - self.view_w) // 2
        self.ui_scale = min(self.view_w / 800, height / 1280)

    def ui(self, x: float, y: float) -> tuple:
        """Window pixels of a canvas point given from the canvas centre."""
        return round(self.view_x + self.view_w / 2 + x * self.ui_scale), round(self.height / 2 - y * self.ui_scale)

    def ui_corner(self, x: float, y: float) -> tuple:
        """Window pixels of a canvas point given from the canvas's top-left corner."""
        return round(self.view_x + x * self.ui_scale), round(y * self.ui_scale)

    def menu_world(self, x: float, y: float) -> tuple:
        return round(self.view_x + self.view_w / 2 + x * self.view_w / 8), round(self.height / 2 - y * self.height / 12.8)

    def wheel_part(self, game: str) -> tuple:
        angle = math.radians(90 + 72 * WHEEL_PARTS[game])
        return self.ui(196 * math.cos(angle), 196 * math.sin(angle))


# The scene each wheel part loads, by name; the picture puzzle is opened by the medallion.
WHEEL_SCENES = {"pairs": "Para", "memory": "memories", "circle": "circle", "numbers": "Number", "fifteen": "15"}
MENU_SETTLED = 8.5  # the splash hands over at about 5 s; the menu's opening takes about 3 s
STEP = 8.5          # per game: turn, start, look, back, and the menu's opening again


def tour(geo: Geometry, shot) -> tuple:
    """One run's script: splash, menu, every game from the wheel, the picture puzzle from the
    medallion, and the records panel. Returns (events, [(name, scene loaded or None, time)],
    seconds the run needs)."""
    events = [screenshot(1.0, shot("splash")), screenshot(MENU_SETTLED, shot("menu"))]
    visits = []
    t = MENU_SETTLED + 0.5
    for game, scene in WHEEL_SCENES.items():
        events += [click(t, *geo.wheel_part(game)), click(t + 1.2, *geo.ui(0, 0)), screenshot(t + 3.5, shot(game))]
        # The circle game hears the back key only once a round runs: its on-screen button, then.
        events.append(click(t + 4.0, *geo.ui_corner(75, 75)) if game == "circle" else back(t + 4.0))
        visits.append((game, scene, t))
        t += STEP
    events += [click(t, *geo.menu_world(0, -4.5)), screenshot(t + 2.5, shot("picture")), back(t + 3.0)]
    visits.append(("picture", "Picture", t))
    t += STEP - 1.5
    events += [screenshot(t - 0.5, shot("before_records")), click(t, *geo.menu_world(-3, 5.55)),
               screenshot(t + 1.5, shot("records"))]
    visits.append(("records", None, t))
    return events, visits, t + 2.0


def compare_renderers(ctx: Ctx, shape: str) -> None:
    width, height = SHAPES[shape]
    geo = Geometry(width, height)
    runs = {}

    def one(renderer: str) -> None:
        events, visits, seconds = tour(geo, lambda name: ctx.file(f"{renderer}-{name}.png"))
        runs[renderer] = ctx.run(script=ctx.script(events, f"{renderer}.script"), quit_after=seconds,
                                 args=["--renderer", renderer], window=f"{width}x{height}", timeout=240)

    # Both renderers at once: each run mostly waits for its frame pacing.
    threads = [threading.Thread(target=one, args=(r,)) for r in RENDERERS]
    for th in threads:
        th.start()
    for th in threads:
        th.join()
    _, visits, _ = tour(geo, str)

    for renderer in RENDERERS:
        run = runs[renderer]
        ctx.check_clean(run)
        ctx.check(run.returncode == 0, f"{renderer}: exit status 0", f"status {run.returncode}")
        loads = [(t, name) for t, _, name in run.scene_loads()]
        for game, scene, at in visits:
            if scene is None:
                continue
            # The click lands on the control drawn there: the wheel turns to the game and says
            # its name, Start (or the medallion) loads its scene, and back returns to the menu.
            if game in WHEEL_PARTS:
                said = run.find(rf"\btrace play names {WHEEL_PARTS[game]}\b")
                ctx.check(any(at <= l.time <= at + 1.0 for l in said),
                          f"{renderer} {shape}: a click on {game}'s part of the wheel turns the wheel to it",
                          f"names said at {[l.time for l in said]}")
            loaded = [t for t, name in loads if name == scene and at <= t <= at + 3.0]
            ctx.check(bool(loaded), f"{renderer} {shape}: the click opens {scene}", f"scene loads: {loads}")
            home = [t for t, name in loads if name == "Main" and at + 2.5 < t <= at + 5.0]
            ctx.check(bool(home), f"{renderer} {shape}: back from {scene} returns to the menu", f"scene loads: {loads}")

        # The records button has no scene: it opens the panel over the wheel.
        menu = ctx.screenshot(ctx.file(f"{renderer}-before_records.png"), f"{renderer} {shape} before Records")
        panel = ctx.screenshot(ctx.file(f"{renderer}-records.png"), f"{renderer} {shape} records")
        if menu and panel and menu.size == panel.size:
            x0, _ = geo.ui(-300, 0)
            x1, _ = geo.ui(300, 0)
            box = (x0 / width, 0.3, x1 / width, 0.7)
            changed = region_difference(menu, panel, box)
            ctx.check(changed > 0.2, f"{renderer} {shape}: a click on Records opens the records panel",
                      f"{100 * changed:.1f} % of the wheel's area changed")

    names = ["splash", "menu"] + [g for g, _, _ in visits]
    for name in names:
        a = ctx.screenshot(ctx.file(f"software-{name}.png"), f"software {shape} {name}")
        b = ctx.screenshot(ctx.file(f"gpu-{name}.png"), f"gpu {shape} {name}")
        if a is None or b is None:
            continue
        if not ctx.check(a.size == b.size == (width, height), f"{shape} {name}: both screenshots fill the window",
                         f"software {a.size}, gpu {b.size}"):
            continue
        ctx.check_not_flat(b, f"gpu {shape} {name}")
        diff = channel_difference(a, b)
        mean = PIL.ImageStat.Stat(diff).mean[0]
        at = difference_percentile(diff, PERCENTILE)
        ok = ctx.check(mean <= MAX_MEAN and at <= MAX_AT_PERCENTILE,
                       f"{shape} {name}: software and gpu draw the same picture",
                       f"mean difference {mean:.2f} (at most {MAX_MEAN}), {100 * PERCENTILE:g} % of pixels within "
                       f"{at} (at most {MAX_AT_PERCENTILE}); difference in diff-{name}.png")
        print(f"        mean {mean:.2f}, {100 * PERCENTILE:g}th percentile {at}")
        if not ok:
            diff.point(lambda v: min(255, v * 4)).save(ctx.file(f"diff-{name}.png"))


for _shape in SHAPES:
    case(f"renderers_{_shape}")(lambda ctx, s=_shape: compare_renderers(ctx, s)).__doc__ = \
        f"Software and GPU renderers draw every scene alike in a {_shape} window, and clicks reach the controls"
