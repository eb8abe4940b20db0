#!/usr/bin/env python3
"""End-to-end case for the number fifteen puzzle: start a round, slide a tile, go back.

Runs on its own as well:  case_fifteen.py --binary build/test/mindquarry --case fifteen_number
"""

from __future__ import annotations

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from run_e2e import Ctx, case, click, from_wheel, region_difference, screenshot, shifted, tap  # noqa: E402

WINDOW_W, WINDOW_H = 450, 720
# The scene's camera shows 12.8 world units of height; a tile is a sixth of the view's width.
PPU = WINDOW_H / 12.8
TILE = WINDOW_W / PPU / 6
# Canvas units (800 x 1280 reference, fitted to the window) of the two buttons.
CANVAS = min(WINDOW_W / 800, WINDOW_H / 1280)
START = (WINDOW_W // 2, round(WINDOW_H - 330 * CANVAS))
BACK = (WINDOW_W // 2, round(WINDOW_H - 150 * CANVAS))


def cell_world(c: int) -> tuple:
    """Centre of board cell c (reading order) in world units."""
    return ((c % 4 - 1.5) * TILE, (2.5 - c // 4) * TILE)


def cell_box(c: int) -> tuple:
    """Inner part of cell c as fractions of the screenshot."""
    x, y = cell_world(c)
    px, py = WINDOW_W / 2 + x * PPU, WINDOW_H / 2 - y * PPU
    half = 0.35 * TILE * PPU
    return ((px - half) / WINDOW_W, (py - half) / WINDOW_H, (px + half) / WINDOW_W, (py + half) / WINDOW_H)


def board_of(run) -> list | None:
    """The board the round logged at its start: the number on each cell, 0 for the empty slot."""
    for raw in (run.stderr + run.stdout).splitlines():
        if raw.startswith("board:"):
            return [int(v) for v in raw.split()[1:]]
    return None


@case("fifteen_number")
def fifteen_number(ctx: Ctx) -> None:
    """Number fifteen: a round starts, a tile next to the slot slides in, back goes to the menu."""
    window = f"{WINDOW_W}x{WINDOW_H}"
    seed = 3
    # Both runs open the puzzle from the menu's wheel, the way a player does.
    wheel, off = from_wheel("fifteen")
    # First run: learn the shuffled board of this seed.
    learn = ctx.run(script=ctx.script(wheel + shifted([click(1.2, *START)], off), name="learn.script"),
                    quit_after=off + 2.0, args=["--scene", "Main"], seed=seed, window=window)
    ctx.check_clean(learn)
    board = board_of(learn)
    ctx.require(board is not None and len(board) == 16 and sorted(board) == list(range(16)),
                "the round logs its board", f"board: {board}")
    empty = board.index(0)
    row, col = divmod(empty, 4)
    neighbours = [r * 4 + c for r, c in ((row - 1, col), (row + 1, col), (row, col - 1), (row, col + 1))
                  if 0 <= r < 4 and 0 <= c < 4]
    target = neighbours[0]

    before, after = ctx.file("before.png"), ctx.file("after.png")
    x, y = cell_world(target)
    run = ctx.run(script=ctx.script(wheel + shifted([
        click(1.2, *START),
        screenshot(2.0, before),
        tap(2.2, x, y),
        screenshot(3.4, after),
        click(3.6, *BACK),
    ], off)), quit_after=off + 5.0, args=["--scene", "Main"], seed=seed, window=window)
    ctx.check_clean(run)
    ctx.check(board_of(run) == board, "the same seed gives the same board", f"{board_of(run)} vs {board}")
    ctx.check("Click4" in run.stderr.splitlines(), "the touched tile moved (Click4 logged)")
    ctx.check(bool(run.find(r"trace play effects 6 ")), "the tile-move sound played")
    loads = run.scene_loads()
    ctx.check(any(l[2] == "15" for l in loads), "the number puzzle (15) loaded", f"scene loads: {loads}")
    back = [l for l in loads if l[2] == "Main" and l[0] >= off + 3.5]
    ctx.check(bool(back), "the back button loads the menu (Main)", f"scene loads: {loads}")
    ctx.check(bool(run.find(r"trace play effects 12 ")), "the back button sound played")

    a, b = ctx.screenshot(before, "board before the move"), ctx.screenshot(after, "board after the move")
    if a and b:
        ctx.check_not_flat(a, "board before the move")
        moved = region_difference(a, b, cell_box(target))
        filled = region_difference(a, b, cell_box(empty))
        still = max(region_difference(a, b, cell_box(c)) for c in range(16) if c not in (target, empty))
        ctx.check(moved > 0.3, "the touched tile's cell changed", f"{100 * moved:.1f} % of its pixels differ")
        ctx.check(filled > 0.3, "the empty slot's cell now shows the tile", f"{100 * filled:.1f} % differ")
        ctx.check(still < 0.05, "the other cells stayed as they were", f"up to {100 * still:.1f} % differ")


if __name__ == "__main__":
    import run_e2e

    sys.exit(run_e2e.main())
