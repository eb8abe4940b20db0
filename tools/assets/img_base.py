"""Plain sprites, UI buttons, the logo and the app icon."""
import os

import numpy as np

from draw import (Canvas, cov, sd_circle, sd_ring, sd_rrect, sd_polygon, sd_segment,
                  blur, vgrad, mix, text_mask, star, font,
                  NAVY, CYAN, WHITE, BLACK)


def out(root, *parts):
    path = os.path.join(root, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


# ---- the gem mark -------------------------------------------------------------------

def gem_points(cx, cy, s):
    P = lambda x, y: (cx + x * s, cy + y * s)
    top = -0.72
    gir = -0.22
    g = [P(x, gir) for x in (-1.0, -0.5, 0.0, 0.5, 1.0)]
    u = [P(x, top) for x in (-0.56, -0.19, 0.19, 0.56)]
    tip = P(0.0, 1.0)
    crown = [
        [g[0], u[0], g[1]], [u[0], g[1], u[1]], [g[1], u[1], g[2]], [u[1], g[2], u[2]],
        [g[2], u[2], g[3]], [u[2], g[3], u[3]], [g[3], u[3], g[4]],
    ]
    mid = [P(x, 0.38) for x in (-0.42, 0.0, 0.42)]
    pav = [
        [g[0], g[1], mid[0]], [g[1], g[2], mid[1], mid[0]], [g[2], g[3], mid[2], mid[1]],
        [g[3], g[4], mid[2]], [g[0], mid[0], tip], [mid[0], mid[1], tip],
        [mid[1], mid[2], tip], [mid[2], g[4], tip],
    ]
    outline = [g[0], u[0], u[3], g[4], tip]
    nodes = [u[0], u[1], u[2], u[3], g[0], g[1], g[2], g[3], g[4], mid[0], mid[1], mid[2], tip]
    return crown, pav, outline, nodes


def draw_gem(c, cx, cy, s, glow=True):
    """Faceted cyan gem with a constellation of light nodes on its edges: the mind-gem mark."""
    crown, pav, outline, nodes = gem_points(cx, cy, s)
    d_out = sd_polygon(c, outline)
    if glow:
        g = blur(cov(d_out), s * 0.22)
        c.fill(g, CYAN, 0.55)
    # facets, lit from the upper left
    crown_cols = [(170, 250, 255), (90, 225, 255), (200, 252, 255), (60, 200, 245),
                  (140, 240, 255), (30, 170, 230), (80, 210, 250)]
    pav_cols = [(40, 190, 245), (120, 235, 255), (20, 150, 225), (10, 110, 200),
                (0, 150, 225), (60, 205, 250), (0, 120, 210), (0, 80, 170)]
    for poly, col in list(zip(crown, crown_cols)) + list(zip(pav, pav_cols)):
        d = sd_polygon(c, poly)
        # each facet gets a gentle gradient so it reads as glass
        t = (c.y - (cy - s)) / (2.0 * s)
        shade = mix(np.array(col, float) * 1.0, np.array(col, float) * 0.78, t)
        c.fill(cov(d + 0.35), shade)
    # inner edges: thin white lines
    w_inner = max(1.0, s * 0.018)
    for poly in crown + pav:
        n = len(poly)
        for i in range(n):
            a, b = poly[i], poly[(i + 1) % n]
            c.fill(cov(sd_segment(c, a[0], a[1], b[0], b[1], w_inner * 0.5)), WHITE, 0.55)
    # outer edge: strong white stroke
    c.fill(cov(np.abs(d_out) - s * 0.035), WHITE)
    # light nodes
    for i, (x, y) in enumerate(nodes):
        r = s * (0.055 if i % 3 else 0.075)
        c.fill(blur(cov(sd_circle(c, x, y, r * 1.6)), r * 0.8), CYAN, 0.9)
        c.fill(cov(sd_circle(c, x, y, r)), WHITE)
    # sparkle on the upper right
    sx, sy = cx + s * 0.82, cy - s * 0.78
    sp = star(sx, sy, s * 0.30, s * 0.06, n=4, rot=-90)
    c.fill(blur(cov(sd_polygon(c, sp)), s * 0.05), CYAN, 0.8)
    c.fill(cov(sd_polygon(c, sp)), WHITE)


def word_mask_two(c, left, right, size, cx, baseline):
    """Masks for a word drawn in two colours, centred on cx."""
    f = font(size)
    wl = f.getlength(left) / 4.0
    wr = f.getlength(right) / 4.0
    x0 = cx - (wl + wr) / 2.0
    m1 = text_mask(c, left, size, x0, baseline, anchor="ls")
    m2 = text_mask(c, right, size, x0 + wl, baseline, anchor="ls")
    return m1, m2


def make_logo(root):
    c = Canvas(512, 512)
    draw_gem(c, 256, 190, 150)
    m1, m2 = word_mask_two(c, "Mind", "quarry", 68, 256, 468)
    both = np.maximum(m1, m2)
    c.fill(blur(both, 5), NAVY, 0.8)
    c.fill(blur(m2, 7), CYAN, 0.6)
    c.fill(m1, WHITE)
    c.fill(m2, vgrad(c, [(0.0, (150, 250, 255)), (1.0, CYAN)], 410, 480))
    c.save(out(root, "sprites", "logo.png"))


def make_icon(root):
    c = Canvas(256, 256)
    d = sd_rrect(c, 128, 128, 124, 124, 56)
    c.fill(cov(d), vgrad(c, [(0.0, (30, 50, 115)), (0.6, NAVY), (1.0, (6, 10, 28))]))
    halo = (1.0 - np.clip(np.hypot(c.x - 128, c.y - 118) / 120, 0, 1)) ** 2
    c.fill(halo * cov(d), CYAN, 0.35)
    c.fill(cov(np.abs(d + 2) - 2), CYAN, 0.9)
    sub = Canvas(256, 256)
    draw_gem(sub, 124, 134, 84)
    c.paste(sub)
    c.save(out(root, "sprites", "icon.png"))


# ---- plain white shapes ----------------------------------------------------------------

def make_plain(root):
    c = Canvas(8, 8, WHITE)
    c.save(out(root, "sprites", "white.png"))

    c = Canvas(256, 256)
    c.fill(cov(sd_circle(c, 128, 128, 127)), WHITE)
    c.save(out(root, "sprites", "circle.png"))

    c = Canvas(256, 256)
    c.fill(cov(sd_rrect(c, 128, 128, 127, 127, 48)), WHITE)
    c.save(out(root, "sprites", "rounded_rect.png"))

    c = Canvas(256, 256)
    c.fill(cov(sd_ring(c, 128, 128, 116, 11)), WHITE)
    c.save(out(root, "sprites", "ring.png"))


# ---- UI buttons -----------------------------------------------------------------------------

def pill_button(w, h, top, bottom, radius):
    c = Canvas(w, h)
    cx, cy = w / 2.0, h / 2.0
    # soft drop shadow inside the canvas
    d_sh = sd_rrect(c, cx, cy + 4, cx - 8, cy - 8, radius - 4)
    c.fill(blur(cov(d_sh), 4), BLACK, 0.35)
    d = sd_rrect(c, cx, cy, cx - 6, cy - 8, radius - 6)
    c.fill(cov(d), vgrad(c, [(0.0, top), (1.0, bottom)], 8, h - 8))
    # glossy upper half
    gloss = sd_rrect(c, cx, cy - (cy - 8) * 0.5, cx - 22, (cy - 8) * 0.42, (radius - 6) * 0.6)
    c.fill(cov(gloss, 3.0) * vgrad(c, [(0, (255, 255, 255)), (1, (0, 0, 0))], 12, cy)[..., 0] / 255.0,
           WHITE, 0.35)
    # white border
    c.fill(cov(np.abs(d + 3.5) - 3.5), WHITE)
    return c


def make_ui(root):
    c = pill_button(400, 140, (120, 245, 255), (0, 160, 220), 62)
    c.save(out(root, "sprites", "ui", "button.png"))

    c = pill_button(400, 140, (110, 250, 190), (0, 175, 190), 62)
    c.save(out(root, "sprites", "ui", "start.png"))

    c = Canvas(128, 128)
    c.fill(blur(cov(sd_circle(c, 64, 67, 56)), 3), BLACK, 0.35)
    d = sd_circle(c, 64, 64, 57)
    c.fill(cov(d), vgrad(c, [(0.0, (110, 240, 255)), (1.0, (0, 140, 210))], 8, 120))
    c.fill(cov(np.abs(d + 3) - 3), WHITE)
    # left arrow: shaft and head with round ends
    arrow = np.minimum.reduce([
        sd_segment(c, 40, 64, 88, 64, 7),
        sd_segment(c, 40, 64, 60, 44, 7),
        sd_segment(c, 40, 64, 60, 84, 7),
    ])
    c.fill(blur(cov(arrow), 1.5), (0, 60, 110), 0.5)
    c.fill(cov(arrow), WHITE)
    c.save(out(root, "sprites", "ui", "back.png"))


def build(root):
    make_plain(root)
    make_ui(root)
    make_logo(root)
    make_icon(root)
