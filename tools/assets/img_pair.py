"""Pictures of the pair game: ten shapes drawn in light greys for tinting, the card's face and back.

The game tints each shape with its pair's colour; the shapes differ in outline as well, so
a player who cannot tell the colours apart still tells every pair apart.
"""
import numpy as np

from draw import (Canvas, cov, sd_circle, sd_rrect, sd_polygon, blur, vgrad,
                  star, regular, union, subtract, CYAN, WHITE, BLACK, NAVY, NAVY_LIGHT)
from img_base import out
from img_games import heart_points

# Shapes are designed on a 256 grid and drawn at SIZE pixels, about twice their size on screen.
DESIGN = 256.0
SIZE = 128
CARD_W, CARD_H = 256, 216


def shape(k, c):
    """Signed distance of shape k (negative inside), centred in the 256 design square."""
    cx = cy = 128.0
    if k == 0:   # circle
        return sd_circle(c, cx, cy, 86)
    if k == 1:   # triangle, point up
        return sd_polygon(c, regular(cx, cy + 20, 104, 3)) - 8.0
    if k == 2:   # square
        return sd_rrect(c, cx, cy, 88, 88, 10)
    if k == 3:   # five-pointed star
        return sd_polygon(c, star(cx, cy + 10, 110, 46))
    if k == 4:   # heart
        return sd_polygon(c, heart_points(cx, cy + 8, 6.4))
    if k == 5:   # plus
        return union(sd_rrect(c, cx, cy, 100, 34, 10), sd_rrect(c, cx, cy, 34, 100, 10))
    if k == 6:   # crescent moon
        return subtract(sd_circle(c, cx - 10, cy, 98), sd_circle(c, cx + 42, cy - 24, 80))
    if k == 7:   # lightning bolt
        pts = [(154, 10), (52, 146), (114, 146), (88, 246), (206, 100), (142, 100), (184, 10)]
        return sd_polygon(c, pts) - 3.0
    if k == 8:   # arrow, pointing up
        pts = [(cx, 14), (cx + 102, 122), (cx + 40, 122), (cx + 40, 240), (cx - 40, 240), (cx - 40, 122),
               (cx - 102, 122)]
        return sd_polygon(c, pts) - 4.0
    # clover: three leaves and a stem
    leaves = union(sd_circle(c, cx, cy - 50, 50), sd_circle(c, cx - 52, cy + 20, 50), sd_circle(c, cx + 52, cy + 20, 50))
    stem = sd_rrect(c, cx + 6, cy + 78, 12, 44, 8)
    return union(leaves, stem, sd_circle(c, cx, cy, 30))


def make_shapes(root):
    for k in range(10):
        c = Canvas(SIZE, SIZE)
        k_px = SIZE / DESIGN
        c.x, c.y = c.x / k_px, c.y / k_px
        d = shape(k, c) * k_px
        # A dark rim stays dark under any tint, so the outline reads on the dark card face.
        c.fill(cov(d - 3), (40, 40, 48))
        # Flat light grey with a white inner edge: the tint gives the colour, and flat areas
        # keep the pictures small.
        c.fill(cov(d + 2), (226, 226, 226))
        c.fill(cov(d + 2) * (1.0 - cov(d + 7)), WHITE, 0.8)
        c.save(out(root, "sprites", "pair", "pic_%d.png" % k))


def make_cards(root):
    hw, hh, r = CARD_W / 2 - 6, CARD_H / 2 - 6, 26

    face = Canvas(CARD_W, CARD_H)
    d = sd_rrect(face, CARD_W / 2, CARD_H / 2, hw, hh, r)
    face.fill(blur(cov(sd_rrect(face, CARD_W / 2, CARD_H / 2 + 3, hw, hh, r)), 3), BLACK, 0.35)
    face.fill(cov(d), vgrad(face, [(0.0, (34, 54, 118)), (1.0, NAVY_LIGHT)], 6, CARD_H - 6))
    face.fill(cov(np.abs(d + 3) - 3), CYAN, 0.9)
    face.save(out(root, "sprites", "pair", "face.png"))

    back = Canvas(CARD_W, CARD_H)
    d = sd_rrect(back, CARD_W / 2, CARD_H / 2, hw, hh, r)
    back.fill(blur(cov(sd_rrect(back, CARD_W / 2, CARD_H / 2 + 3, hw, hh, r)), 3), BLACK, 0.35)
    back.fill(cov(d), vgrad(back, [(0.0, (0, 196, 232)), (1.0, (0, 120, 190))], 6, CARD_H - 6))
    # A lattice of small diamonds inside a white frame, the same on every card.
    inner = sd_rrect(back, CARD_W / 2, CARD_H / 2, hw - 18, hh - 18, r - 12)
    u = (back.x - CARD_W / 2) / 22.0
    v = (back.y - CARD_H / 2) / 22.0
    lattice = np.abs(u - np.round(u)) + np.abs(v - np.round(v)) - 0.32
    back.fill(cov(np.maximum(lattice * 22.0, inner)), WHITE, 0.28)
    back.fill(cov(np.abs(inner) - 3), WHITE, 0.85)
    gem = sd_polygon(back, [(CARD_W / 2, CARD_H / 2 - 44), (CARD_W / 2 + 34, CARD_H / 2),
                            (CARD_W / 2, CARD_H / 2 + 44), (CARD_W / 2 - 34, CARD_H / 2)])
    back.fill(cov(gem - 6), NAVY, 0.9)
    back.fill(cov(gem), WHITE)
    back.save(out(root, "sprites", "pair", "back.png"))


def build(root):
    make_shapes(root)
    make_cards(root)
