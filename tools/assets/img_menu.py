"""Art for the menu scene: background, frame, title, wheel and game icons."""
import math

import numpy as np
from PIL import Image

from draw import (Canvas, cov, smooth, sd_circle, sd_ring, sd_rrect, sd_polygon, sd_segment,
                  blur, normalise, vgrad, rgrad, text_mask, text_box, star, regular,
                  NAVY, CYAN, WHITE, BLACK, YELLOW, ORANGE, GREEN, SKY, VERMILION)
from img_base import out, draw_gem


def smooth_noise(w, h, cells_x, cells_y, rng):
    """Smooth value noise in 0..1 made by bicubic upscaling of random cells."""
    small = rng.rand(cells_y, cells_x).astype(np.float32)
    img = Image.fromarray(small, "F").resize((w, h), Image.BICUBIC)
    field = np.asarray(img, np.float64)
    # soften the cell grid away so the clouds have no straight edges
    return normalise(blur(field, 0.6 * min(w / cells_x, h / cells_y)))


def rotated(c, cx, cy, ang_deg):
    """A coordinate view of canvas c rotated about (cx, cy): use with sd_* helpers."""
    a = math.radians(ang_deg)
    ca, sa = math.cos(a), math.sin(a)
    dx, dy = c.x - cx, c.y - cy

    class View:
        pass
    v = View()
    v.x = cx + dx * ca + dy * sa
    v.y = cy - dx * sa + dy * ca
    return v


def sparkle(c, x, y, size, color=WHITE, glow=CYAN, opacity=1.0):
    pts = star(x, y, size, size * 0.18, n=4, rot=-90)
    d = sd_polygon(c, pts)
    if glow is not None:
        c.fill(blur(cov(sd_circle(c, x, y, size * 0.35)), size * 0.35), glow, 0.8 * opacity)
    c.fill(cov(d), color, opacity)
    c.fill(cov(sd_circle(c, x, y, size * 0.14)), WHITE, opacity)


# ---- full-screen layers -------------------------------------------------------------------

def make_background(root):
    W, H = 800, 1280
    rng = np.random.RandomState(1280)
    c = Canvas(W, H)
    c.fill(np.ones((H, W)), vgrad(c, [(0.0, (16, 26, 66)), (0.45, (11, 18, 46)),
                                       (0.8, (8, 13, 36)), (1.0, (4, 7, 22))]))
    # nebula: soft clouds of violet and cyan
    n1 = smooth_noise(W, H, 9, 14, rng)
    n2 = smooth_noise(W, H, 7, 11, rng)
    blob1 = np.exp(-(((c.x - 610) / 330) ** 2 + ((c.y - 330) / 260) ** 2))
    blob2 = np.exp(-(((c.x - 170) / 300) ** 2 + ((c.y - 900) / 330) ** 2))
    blob3 = np.exp(-(((c.x - 420) / 420) ** 2 + ((c.y - 620) / 200) ** 2))
    c.add(blob1 * smooth(0.35, 0.95, n1), (90, 50, 170), 0.35)
    c.add(blob2 * smooth(0.3, 0.95, n2), (0, 130, 190), 0.30)
    c.add(blob3 * smooth(0.4, 1.0, n1 * 0.6 + n2 * 0.4), (40, 70, 170), 0.22)
    # stars
    stars = np.zeros((H, W))
    for _ in range(420):
        x, y = rng.uniform(0, W), rng.uniform(0, H)
        r = rng.uniform(0.45, 1.3)
        b = rng.uniform(0.25, 1.0)
        x0, x1 = int(max(x - 4, 0)), int(min(x + 5, W))
        y0, y1 = int(max(y - 4, 0)), int(min(y + 5, H))
        d = np.hypot(c.x[y0:y1, x0:x1] - x, c.y[y0:y1, x0:x1] - y) - r
        stars[y0:y1, x0:x1] = np.maximum(stars[y0:y1, x0:x1], cov(d) * b)
    c.add(stars, (235, 245, 255))
    for _ in range(14):
        x, y = rng.uniform(30, W - 30), rng.uniform(30, H - 30)
        sparkle(c, x, y, rng.uniform(5, 11), opacity=rng.uniform(0.5, 0.9))
    c.save(out(root, "sprites", "menu", "background.png"))


# The frame's edge pieces: the top and bottom ones this many rows high, the side ones this
# many columns wide (the game places them by their pictures' sizes).
FRAME_TOP, FRAME_SIDE = 96, 64


def make_frame(root):
    W, H = 800, 1280
    c = Canvas(W, H)
    cx, cy = W / 2.0, H / 2.0
    d_outer = sd_rrect(c, cx, cy, cx - 8, cy - 8, 44)
    d_inner = sd_rrect(c, cx, cy, cx - 30, cy - 30, 30)
    band = cov(d_outer) * (1.0 - cov(d_inner))
    # inward glow
    c.fill(blur(band, 12) * cov(d_inner), CYAN, 0.45)
    c.fill(band, vgrad(c, [(0.0, (20, 40, 96)), (0.5, (12, 22, 60)), (1.0, (20, 40, 96))]), 0.95)
    c.fill(cov(np.abs(d_inner) - 1.6), CYAN)
    c.fill(cov(np.abs(d_outer + 2) - 1.0), WHITE, 0.75)
    c.fill(cov(np.abs(d_outer + 19) - 0.8), CYAN, 0.45)
    # corner ornaments: a jewel in a ring with two sweeping arcs
    for (x, y) in ((46, 46), (W - 46, 46), (46, H - 46), (W - 46, H - 46)):
        c.fill(blur(cov(sd_circle(c, x, y, 22)), 6), CYAN, 0.6)
        c.fill(cov(sd_circle(c, x, y, 22)), (14, 28, 70))
        c.fill(cov(sd_ring(c, x, y, 20, 2.2)), WHITE)
        c.fill(cov(sd_ring(c, x, y, 13, 1.2)), CYAN, 0.8)
        gem = regular(x, y, 9, 4, rot=-90)
        c.fill(cov(sd_polygon(c, gem)), CYAN)
        c.fill(cov(sd_circle(c, x - 2, y - 3, 2.4)), WHITE)
        sx = 1 if x < cx else -1
        sy = 1 if y < cy else -1
        c.fill(cov(sd_segment(c, x + sx * 30, y - sy * 2, x + sx * 150, y - sy * 2, 1.4)), CYAN, 0.9)
        c.fill(cov(sd_segment(c, x - sx * 2, y + sy * 30, x - sx * 2, y + sy * 150, 1.4)), CYAN, 0.9)
        for i in range(3):
            c.fill(cov(sd_circle(c, x + sx * (165 + 12 * i), y - sy * 2, 2.6 - 0.6 * i)), WHITE)
            c.fill(cov(sd_circle(c, x - sx * 2, y + sy * (165 + 12 * i), 2.6 - 0.6 * i)), WHITE)
    # middle ornaments on the top and bottom edges
    for y in (19, H - 19):
        c.fill(cov(sd_rrect(c, cx, y, 90, 9, 9)), (14, 28, 70))
        c.fill(cov(np.abs(sd_rrect(c, cx, y, 90, 9, 9)) - 1.2), CYAN)
        c.fill(cov(sd_polygon(c, regular(cx, y, 7, 4))), WHITE)
        for i in (1, 2, 3):
            for s in (-1, 1):
                c.fill(cov(sd_circle(c, cx + s * 22 * i, y, 3.0 - 0.5 * i)), CYAN)
    # side marks
    for x in (19, W - 19):
        for i in range(-2, 3):
            c.fill(cov(sd_polygon(c, regular(x, cy + 26 * i, 5 - abs(i), 4))), CYAN, 1.0 - 0.2 * abs(i))
    # Only the edges are kept, in four pieces: the open middle would cost the game 3 MiB of
    # clear pixels each time the menu opens. The pieces meet where the edges run straight.
    img = c.image()
    clear = np.asarray(img)[FRAME_TOP:H - FRAME_TOP, FRAME_SIDE:W - FRAME_SIDE, 3]
    assert not clear.any(), "the frame shows something outside its edge pieces"
    for name, box in (("top", (0, 0, W, FRAME_TOP)), ("bottom", (0, H - FRAME_TOP, W, H)),
                      ("left", (0, FRAME_TOP, FRAME_SIDE, H - FRAME_TOP)),
                      ("right", (W - FRAME_SIDE, FRAME_TOP, W, H - FRAME_TOP))):
        img.crop(box).save(out(root, "sprites", "menu", "frame_%s.png" % name), optimize=True)


def make_title(root):
    W, H = 700, 180
    c = Canvas(W, H)
    size = 120.0
    x0, y0, x1, y1 = text_box("Mindquarry", size)
    size *= 610.0 / (x1 - x0)
    x0, y0, x1, y1 = text_box("Mindquarry", size)
    cy = H / 2.0 - (y0 + y1) / 2.0
    m = text_mask(c, "Mindquarry", size, W / 2.0 - (x0 + x1) / 2.0, cy)
    c.fill(blur(m, 16), CYAN, 0.75)
    c.fill(blur(m, 5), (0, 90, 160), 0.9)
    c.fill(m, vgrad(c, [(0.0, WHITE), (0.55, (215, 250, 255)), (1.0, (90, 230, 255))],
                    H / 2 + y0, H / 2 + y1))
    # a thin shine line across the upper part of the letters
    shine = m * smooth(3.0, 0.0, np.abs(c.y - (H / 2 + y0 + (y1 - y0) * 0.32)))
    c.fill(shine, WHITE, 0.7)
    sparkle(c, W / 2 + x1 - 6, H / 2 + y0 + 4, 16)
    sparkle(c, W / 2 + x0 + 20, H / 2 + y1 - 2, 10)
    c.save(out(root, "sprites", "menu", "title.png"))


def make_wheel_halo(root):
    c = Canvas(720, 720)
    cx = cy = 360.0
    ring = cov(sd_ring(c, cx, cy, 328, 5))
    c.fill(blur(ring, 16), CYAN, 0.8)
    c.fill(blur(ring, 5), CYAN, 0.8)
    c.fill(cov(sd_ring(c, cx, cy, 328, 2.5)), WHITE)
    c.fill(cov(sd_ring(c, cx, cy, 308, 1.0)), CYAN, 0.7)
    ang = np.degrees(np.arctan2(c.y - cy, c.x - cx))
    for i in range(60):
        a = math.radians(i * 6.0 - 90.0)
        r = 342.0
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        if i % 12 == 0:
            c.fill(blur(cov(sd_circle(c, x, y, 7)), 4), CYAN, 0.9)
            c.fill(cov(sd_polygon(c, regular(x, y, 8, 4, rot=i * 6.0 - 90.0))), WHITE)
        elif i % 3 == 0:
            c.fill(cov(sd_circle(c, x, y, 3.2)), WHITE, 0.9)
        else:
            c.fill(cov(sd_circle(c, x, y, 1.8)), CYAN, 0.8)
    # five brighter arcs, one per game
    for k in range(5):
        mid = -90.0 + 72.0 * k
        dif = np.abs((ang - mid + 180.0) % 360.0 - 180.0)
        arc = cov(sd_ring(c, cx, cy, 318, 2.0)) * smooth(24.0, 14.0, dif)
        c.fill(arc, WHITE, 0.85)
    c.save(out(root, "sprites", "menu", "wheel_halo.png"))


def make_light_bars(root):
    W, H = 60, 900
    c = Canvas(W, H)
    core_x = 24.0
    ends = smooth(0.0, 160.0, c.y) * smooth(H, H - 160.0, c.y)
    # slow pulses of brightness along the bar
    pulse = 0.75 + 0.25 * np.cos(c.y / H * math.pi * 6.0)
    dx = np.abs(c.x - core_x)
    glow = np.exp(-(dx / 9.0) ** 2) * 0.8 + np.exp(-(dx / 22.0) ** 2) * 0.35
    c.fill(np.clip(glow * ends * pulse, 0, 1), CYAN)
    c.fill(cov(dx - 1.6) * ends, WHITE)
    for y in (190.0, 450.0, 710.0):
        c.fill(blur(cov(sd_circle(c, core_x, y, 5)), 6), CYAN)
        c.fill(cov(sd_polygon(c, regular(core_x, y, 7, 4))), WHITE)
    c.save(out(root, "sprites", "menu", "light_bar_left.png"))
    mirrored = c.image().transpose(Image.FLIP_LEFT_RIGHT)
    mirrored.save(out(root, "sprites", "menu", "light_bar_right.png"), optimize=True)


def make_glow(root):
    # Smooth all over (neighbours differ by a level or two at 512): at 128 it is drawn up to
    # five times its size with no visible difference, and reads and filters from a sixteenth.
    c = Canvas(128, 128)
    r = np.hypot(c.x - 64, c.y - 64) * 4
    a = np.exp(-(r / 110.0) ** 2) * smooth(256.0, 150.0, r)
    c.fill(a, WHITE)
    c.save(out(root, "sprites", "menu", "glow.png"))


def make_wheel_part(root):
    c = Canvas(300, 300)
    cx = cy = 150.0
    d = sd_circle(c, cx, cy, 146)
    # neutral shading keeps the disc white enough to take the game's tint
    shade = 255.0 - 40.0 * smooth(-150.0, 190.0, (c.x - cx) * 0.5 + (c.y - cy))
    c.fill(cov(d), np.dstack([shade] * 3))
    c.fill(cov(np.abs(sd_circle(c, cx, cy, 120)) - 2.0), (200, 200, 200), 0.8)
    c.fill(cov(np.abs(d + 4) - 3), WHITE)
    hl = cov(sd_circle(c, cx - 30, cy - 50, 70), 30.0) * cov(d)
    c.fill(hl, WHITE, 0.35)
    c.save(out(root, "sprites", "menu", "wheel_part.png"))


def make_wheel_center(root):
    c = Canvas(260, 260)
    cx = cy = 130.0
    c.fill(blur(cov(sd_circle(c, cx, cy + 4, 120)), 5), BLACK, 0.45)
    d = sd_circle(c, cx, cy, 124)
    c.fill(cov(d), rgrad(c, cx - 30, cy - 40, 200, [(0.0, (60, 100, 190)), (1.0, (10, 18, 52))]))
    c.fill(cov(np.abs(d + 3) - 3), WHITE)
    c.fill(cov(sd_ring(c, cx, cy, 96, 2.5)), CYAN)
    for k in range(5):
        a = math.radians(-90.0 + 72.0 * k)
        x, y = cx + 110 * math.cos(a), cy + 110 * math.sin(a)
        c.fill(blur(cov(sd_circle(c, x, y, 6)), 3), CYAN)
        c.fill(cov(sd_circle(c, x, y, 4.5)), WHITE)
        # spokes
        x0, y0 = cx + 58 * math.cos(a), cy + 58 * math.sin(a)
        x1, y1 = cx + 90 * math.cos(a), cy + 90 * math.sin(a)
        c.fill(cov(sd_segment(c, x0, y0, x1, y1, 3.0)), CYAN, 0.7)
    inner = sd_circle(c, cx, cy, 58)
    c.fill(cov(inner), rgrad(c, cx - 20, cy - 25, 100, [(0.0, (40, 80, 160)), (1.0, (8, 14, 44))]))
    c.fill(cov(np.abs(inner + 1.5) - 1.5), CYAN, 0.9)
    sub = Canvas(260, 260)
    draw_gem(sub, cx, cy + 4, 32, glow=True)
    c.paste(sub)
    c.save(out(root, "sprites", "menu", "wheel_center.png"))


def make_start_button(root):
    c = Canvas(360, 360)
    cx = cy = 180.0
    c.fill(blur(cov(sd_circle(c, cx, cy, 168)), 7), CYAN, 0.55)
    c.fill(blur(cov(sd_circle(c, cx, cy + 6, 160)), 6), BLACK, 0.4)
    d = sd_circle(c, cx, cy, 162)
    c.fill(cov(d), vgrad(c, [(0.0, (120, 255, 200)), (0.5, (0, 210, 170)), (1.0, (0, 140, 180))], 20, 340))
    gloss = sd_circle(c, cx, cy - 70, 120)
    c.fill(cov(gloss, 6.0) * cov(d + 14) * smooth(cy + 20, cy - 150, c.y), WHITE, 0.4)
    c.fill(cov(np.abs(d + 5) - 5), WHITE)
    tri = [(cx - 44, cy - 72), (cx + 78, cy), (cx - 44, cy + 72)]
    td = sd_polygon(c, tri) - 10.0  # rounded corners
    c.fill(blur(cov(td), 4) * 1.0, (0, 70, 80), 0.5)
    c.fill(cov(td), WHITE)
    c.save(out(root, "sprites", "menu", "start_button.png"))


def make_stars_overlay(root):
    W, H = 800, 400
    rng = np.random.RandomState(400)
    c = Canvas(W, H)
    for _ in range(140):
        x, y = rng.uniform(4, W - 4), rng.uniform(4, H - 4)
        c.fill(cov(sd_circle(c, x, y, rng.uniform(0.8, 2.2))), WHITE, rng.uniform(0.4, 1.0))
    for _ in range(34):
        x, y = rng.uniform(30, W - 30), rng.uniform(30, H - 30)
        sparkle(c, x, y, rng.uniform(7, 24), opacity=rng.uniform(0.6, 1.0))
    c.save(out(root, "sprites", "menu", "stars.png"))


# ---- game icons ----------------------------------------------------------------------------

def outlined(c, d, color, width=5.0, shadow=True):
    """Fill a distance shape with a colour, a white rim and a soft shadow."""
    if shadow:
        c.fill(blur(cov(d - width), 4) * 1.0, BLACK, 0.35)
    c.fill(cov(d - width), WHITE)
    c.fill(cov(d), color)


def make_icons(root):
    S = 200
    # two matching cards
    c = Canvas(S, S)
    for cx, ang in ((74, -12.0), (126, 10.0)):
        v = rotated(c, cx, 100, ang)
        d = sd_rrect(v, cx, 100, 44, 60, 12)
        c.fill(blur(cov(d), 4), BLACK, 0.4)
        c.fill(cov(d), vgrad(c, [(0, (250, 252, 255)), (1, (205, 225, 250))], 40, 160))
        c.fill(cov(np.abs(d + 2.5) - 2.5), CYAN)
        sd = sd_polygon(v, star(cx, 102, 30, 13))
        c.fill(cov(sd - 2), (120, 80, 0), 0.6)
        c.fill(cov(sd), YELLOW)
    c.save(out(root, "sprites", "menu", "icon_pair.png"))

    # memory: an eye with a row of remembered dots
    c = Canvas(S, S)
    eye = np.maximum(sd_circle(c, 100, 160, 110), sd_circle(c, 100, 20, 110))
    outlined(c, eye, (240, 248, 255), 5)
    iris = sd_circle(c, 100, 90, 30)
    c.fill(cov(iris), rgrad(c, 92, 82, 36, [(0, (140, 250, 255)), (1, (0, 140, 210))]))
    c.fill(cov(sd_circle(c, 100, 90, 13)), NAVY)
    c.fill(cov(sd_circle(c, 90, 80, 6)), WHITE)
    for i, col in enumerate((VERMILION, YELLOW, GREEN)):
        x = 64 + 36 * i
        c.fill(cov(sd_circle(c, x, 165, 13)), WHITE)
        c.fill(cov(sd_circle(c, x, 165, 10)), col)
    c.save(out(root, "sprites", "menu", "icon_memory.png"))

    # circles: a 3x3 board with three lit dots
    c = Canvas(S, S)
    lit = {(0, 1), (1, 2), (2, 0)}
    for i in range(3):
        for j in range(3):
            x, y = 40 + 60 * j, 40 + 60 * i
            d = sd_circle(c, x, y, 24)
            if (i, j) in lit:
                c.fill(blur(cov(d - 4), 7), YELLOW, 0.9)
                c.fill(cov(d), rgrad(c, x - 6, y - 8, 30, [(0, (255, 255, 220)), (1, YELLOW)]))
                c.fill(cov(np.abs(d + 1.5) - 1.5), WHITE)
            else:
                c.fill(cov(d), rgrad(c, x - 6, y - 8, 30, [(0, (70, 100, 170)), (1, (30, 50, 110))]))
                c.fill(cov(np.abs(d + 1.5) - 1.5), WHITE, 0.7)
    c.save(out(root, "sprites", "menu", "icon_circle.png"))

    # numbers: 1, 2, 3 on rising discs
    c = Canvas(S, S)
    for k, (x, y, col) in enumerate(((46, 140, SKY), (100, 100, ORANGE), (154, 60, GREEN))):
        d = sd_circle(c, x, y, 36)
        outlined(c, d, col, 4)
        m = text_mask(c, str(k + 1), 46, x, y + 1)
        c.fill(blur(m, 1.5), BLACK, 0.35)
        c.fill(m, WHITE)
    c.save(out(root, "sprites", "menu", "icon_numbers.png"))

    # fifteen: 4x4 tiles, the last one empty
    c = Canvas(S, S)
    d = sd_rrect(c, 100, 100, 94, 94, 16)
    c.fill(blur(cov(d), 4), BLACK, 0.4)
    c.fill(cov(d), (14, 26, 64))
    c.fill(cov(np.abs(d + 2) - 2), WHITE)
    for n in range(15):
        i, j = divmod(n, 4)
        x, y = 31 + 46 * j, 31 + 46 * i
        t = sd_rrect(c, x, y, 20, 20, 6)
        c.fill(cov(t), vgrad(c, [(0, (110, 240, 255)), (1, (0, 120, 210))], y - 20, y + 20))
        m = text_mask(c, str(n + 1), 19 if n < 9 else 17, x, y + 1)
        c.fill(m, WHITE)
    c.save(out(root, "sprites", "menu", "icon_fifteen.png"))


def make_leaderboard_panel(root):
    c = Canvas(640, 640)
    d = sd_rrect(c, 320, 320, 308, 308, 48)
    c.fill(blur(cov(d), 8), CYAN, 0.35)
    c.fill(cov(d), vgrad(c, [(0, (26, 44, 100)), (1, (10, 16, 44))], 12, 628), 0.95)
    header = np.maximum(d, c.y - 110)
    c.fill(cov(header), vgrad(c, [(0, (40, 70, 150)), (1, (24, 42, 100))], 12, 110), 0.9)
    c.fill(cov(np.abs(c.y - 110) - 1.5) * cov(d + 20), CYAN)
    c.fill(cov(np.abs(d + 3) - 3), CYAN)
    c.fill(cov(np.abs(d + 12) - 0.8), WHITE, 0.35)
    c.save(out(root, "sprites", "menu", "leaderboard_panel.png"))


def build(root):
    make_background(root)
    make_frame(root)
    make_title(root)
    make_wheel_halo(root)
    make_light_bars(root)
    make_glow(root)
    make_wheel_part(root)
    make_wheel_center(root)
    make_start_button(root)
    make_stars_overlay(root)
    make_icons(root)
    make_leaderboard_panel(root)
