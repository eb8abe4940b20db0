"""Pictures of the games: number tiles, the fifteen picture, memory pictures, board cells."""
import math

import numpy as np

from draw import (Canvas, cov, smooth, sd_circle, sd_rrect, sd_polygon, sd_segment,
                  sd_polyline, blur, vgrad, rgrad, mix, text_mask, text_box,
                  star, regular, union, subtract,
                  CYAN, WHITE, BLACK, YELLOW, ORANGE, VERMILION, SKY, BLUE, GREEN,
                  PURPLE, PINK, LIME)
from img_base import out


# ---- number tiles ----------------------------------------------------------------------

def bevel(c, d, cx, cy, depth=7.0, light=0.55, dark=0.35):
    """Light upper rim and dark lower rim inside the shape of distance d."""
    band = cov(d) * (1.0 - cov(d + depth))
    up = smooth(0.15, -0.9, (c.y - cy) / (c.h / 2.0))
    down = smooth(-0.15, 0.9, (c.y - cy) / (c.h / 2.0))
    c.fill(band * up, WHITE, light)
    c.fill(band * down, BLACK, dark)


def make_number_tiles(root):
    for n in range(1, 16):
        c = Canvas(256, 256)
        cx = cy = 128.0
        c.fill(blur(cov(sd_rrect(c, cx, cy + 4, 118, 118, 40)), 4), BLACK, 0.35)
        d = sd_rrect(c, cx, cy, 120, 120, 40)
        c.fill(cov(d), vgrad(c, [(0.0, (90, 235, 255)), (0.5, (0, 180, 240)), (1.0, (0, 95, 200))], 8, 248))
        # soft sheen on the upper left
        c.fill(cov(sd_circle(c, 70, 40, 140), 60.0) * cov(d + 8), WHITE, 0.18)
        bevel(c, d, cx, cy, depth=8.0)
        c.fill(cov(np.abs(d + 1.0) - 1.0), WHITE, 0.6)
        text = str(n)
        size = 168.0 if n < 10 else 138.0
        x0, y0, x1, y1 = text_box(text, size)
        tx, ty = cx - (x0 + x1) / 2.0, cy - (y0 + y1) / 2.0
        m = text_mask(c, text, size, tx, ty)
        c.fill(blur(text_mask(c, text, size, tx + 3, ty + 5), 3), (0, 40, 110), 0.55)
        c.fill(m, WHITE)
        c.save(out(root, "Resources", "Numbers", "%02d.png" % n))
    # the empty slot: a dark recess
    c = Canvas(256, 256)
    d = sd_rrect(c, 128, 128, 120, 120, 40)
    c.fill(cov(d), (0, 4, 24), 0.38)
    inner_shadow = cov(d) * (1.0 - blur(cov(d + 10), 6)) * smooth(150, 20, c.y)
    c.fill(inner_shadow, BLACK, 0.35)
    c.fill(cov(np.abs(d + 1) - 1) * smooth(100, 250, c.y), WHITE, 0.14)
    c.save(out(root, "Resources", "Numbers", "16.png"))


# ---- the fifteen picture -------------------------------------------------------------------

def ridge(rng, x0, x1, base, peaks, jag, step=16):
    """Mountain outline through the given (x, y) peaks with random small jags."""
    xs = np.arange(x0, x1 + step, step, dtype=np.float64)
    px = [x0] + [p[0] for p in peaks] + [x1]
    py = [base] + [p[1] for p in peaks] + [base]
    ys = np.interp(xs, px, py) + rng.uniform(-jag, jag, xs.shape)
    return list(zip(xs, ys))


def make_fifteen_picture(root):
    S = 1024
    rng = np.random.RandomState(15)
    c = Canvas(S, S)
    horizon = 560.0
    sun_x, sun_y = 770.0, 300.0

    # sky: night on the left, sunset on the right
    cool = vgrad(c, [(0.0, (14, 16, 70)), (0.5, (60, 40, 130)), (1.0, (170, 90, 160))], 0, horizon)
    warm = vgrad(c, [(0.0, (60, 60, 160)), (0.5, (240, 120, 110)), (1.0, (255, 200, 120))], 0, horizon)
    t = smooth(120.0, 900.0, c.x + 0.25 * (horizon - c.y))
    c.fill(np.ones((S, S)), mix(cool, warm, t))
    # stars in the dark upper left
    for _ in range(160):
        x, y = rng.uniform(0, 520), rng.uniform(0, 330)
        fade = smooth(520, 150, x + y * 0.6)
        w = c.around(x, y, 4)
        w.fill(cov(sd_circle(w, x, y, rng.uniform(0.8, 2.4))), WHITE, fade * rng.uniform(0.5, 1.0))
    for (x, y, s) in ((90, 70, 18), (230, 150, 12), (400, 60, 14), (60, 260, 10)):
        w = c.around(x, y, s + 12)
        d = sd_polygon(w, star(x, y, s, s * 0.22, n=4))
        w.fill(blur(cov(d), 3), (180, 220, 255), 0.8)
        w.fill(cov(d), WHITE)
    # crescent moon
    moon = subtract(sd_circle(c, 170, 130, 54), sd_circle(c, 196, 112, 50))
    c.fill(blur(cov(sd_circle(c, 170, 130, 60)), 18), (200, 220, 255), 0.35)
    c.fill(cov(moon), (250, 245, 210))
    # sun with rays and glow
    r = np.hypot(c.x - sun_x, c.y - sun_y)
    ang = np.arctan2(c.y - sun_y, c.x - sun_x)
    rays = (0.5 + 0.5 * np.cos(ang * 16.0)) ** 4 * np.exp(-((r - 100.0) / 220.0) ** 2) * smooth(95, 140, r)
    c.fill(rays * smooth(horizon, horizon - 40, c.y), (255, 240, 180), 0.55)
    c.fill(np.exp(-(r / 190.0) ** 2), (255, 210, 120), 0.6)
    c.fill(cov(r - 92.0), rgrad(c, sun_x - 25, sun_y - 30, 130, [(0.0, (255, 255, 220)), (1.0, (255, 170, 40))]))
    c.fill(cov(np.abs(r - 78.0) - 2.0), (255, 150, 40), 0.35)
    # clouds
    def cloud(cx, cy, s, col, op):
        d = union(*[sd_circle(c, cx + dx * s, cy + dy * s, rr * s) for dx, dy, rr in
                    ((-1.1, 0.2, 0.55), (-0.45, -0.25, 0.75), (0.35, -0.1, 0.65), (1.0, 0.25, 0.5),
                     (0.0, 0.3, 0.6))])
        d = np.maximum(d, c.y - (cy + 0.55 * s))
        c.fill(cov(d + 4), col, op)
        c.fill(cov(d) * smooth(cy + 0.5 * s, cy - 0.8 * s, c.y) * (1 - cov(d + 10)), WHITE, 0.4 * op)
    cloud(380, 215, 60, (255, 200, 220), 0.9)
    cloud(580, 110, 48, (255, 220, 230), 0.85)
    cloud(960, 160, 55, (255, 230, 200), 0.9)
    cloud(140, 420, 42, (200, 170, 220), 0.8)
    # birds
    for (x, y, s) in ((470, 330, 16), (510, 300, 12), (540, 345, 10), (600, 290, 14)):
        pts = [(x - s, y - s * 0.5), (x - s * 0.4, y - s * 0.15), (x, y + s * 0.1),
               (x + s * 0.4, y - s * 0.15), (x + s, y - s * 0.5)]
        w = c.around(x, y, s + 6)
        w.fill(cov(sd_polyline(w, pts, 2.0)), (40, 30, 60))

    # far mountains
    far = ridge(rng, -20, S + 20, horizon + 10,
                [(120, 400), (300, 360), (470, 420), (640, 380), (860, 430), (1000, 390)], 6)
    d_far = sd_polygon(c, far + [(S + 20, horizon + 10), (-20, horizon + 10)])
    c.fill(cov(d_far), vgrad(c, [(0.0, (150, 120, 200)), (1.0, (110, 100, 170))], 350, horizon))
    # main mountains with snow caps
    near_peaks = [(90, 470), (260, 330), (380, 290), (520, 420), (700, 360), (900, 450)]
    near = ridge(rng, -20, S + 20, horizon + 10, near_peaks, 9, step=12)
    near_poly = near + [(S + 20, horizon + 10), (-20, horizon + 10)]
    d_near = sd_polygon(c, near_poly)
    side = smooth(-60, 60, np.sin(c.x / 55.0) * 40 + (c.x % 173) - 86)
    rock = mix(vgrad(c, [(0.0, (90, 80, 140)), (1.0, (50, 50, 100))], 280, horizon),
               vgrad(c, [(0.0, (130, 110, 170)), (1.0, (70, 70, 120))], 280, horizon), side * 0.5)
    c.fill(cov(d_near), rock)
    snow_line = 360.0 + 25.0 * np.sin(c.x / 23.0) + 12.0 * np.sin(c.x / 9.0)
    c.fill(cov(d_near) * cov(c.y - snow_line, 2.0), (245, 248, 255))
    c.fill(cov(d_near) * cov(c.y - snow_line, 2.0) * smooth(300, 390, c.y), (190, 200, 235), 0.5)
    # sunlit right faces of the peaks
    for (px, py) in near_peaks:
        face = sd_polygon(c, [(px, py), (px + 150, horizon + 10), (px + 30, horizon + 10)])
        c.fill(cov(face) * cov(d_near), (255, 170, 120), 0.18)

    # the lake
    lake_top = horizon
    water = vgrad(c, [(0.0, (120, 140, 210)), (0.4, (50, 100, 190)), (1.0, (15, 50, 130))], lake_top, 820)
    water = mix(water, np.array((230, 140, 140)), smooth(400, 950, c.x) * smooth(800, lake_top, c.y) * 0.5)
    lake = cov(lake_top - c.y) * cov(c.y - 900)
    c.fill(lake, water)
    # mirrored mountains in the water
    mir = [(x, 2 * horizon - y + 20) for x, y in near_poly]
    c.fill(cov(sd_polygon(c, mir)) * lake * smooth(830, horizon, c.y), (60, 60, 120), 0.35)
    # sun's path on the water
    for i in range(22):
        y = lake_top + 14 + i * 11.0
        w = 70.0 - i * 2.2 + 12 * math.sin(i * 1.7)
        off = 10 * math.sin(i * 2.3)
        v = c.window(sun_x - 100, y - 5, sun_x + 100, y + 5)
        v.fill(cov(sd_segment(v, sun_x - w + off, y, sun_x + w + off, y, 2.2)), (255, 210, 130), 0.8 - i * 0.025)
    # ripples
    for _ in range(70):
        x, y = rng.uniform(300, 1000), rng.uniform(lake_top + 10, 815)
        w = rng.uniform(8, 26)
        v = c.around(x, y, w + 3)
        v.fill(cov(sd_segment(v, x - w, y, x + w, y, 1.1)), (200, 220, 255), 0.35)

    # lighthouse on rocks at the right shore
    rocks = union(sd_circle(c, 930, 650, 70), sd_circle(c, 1000, 640, 60), sd_circle(c, 870, 680, 45))
    rocks = np.maximum(rocks, c.y - 700)
    c.fill(cov(rocks), vgrad(c, [(0, (120, 110, 120)), (1, (70, 60, 80))], 580, 700))
    lh_base, lh_top = 620.0, 430.0
    body = sd_polygon(c, [(915, lh_top), (955, lh_top), (970, lh_base), (900, lh_base)])
    stripes = (np.floor((c.y - lh_top) / 38.0) % 2 == 0)
    c.fill(cov(body), np.where(stripes[..., None], np.array((235, 50, 50), float), np.array((250, 250, 250), float)))
    c.fill(cov(sd_rrect(c, 935, lh_top - 22, 26, 22, 4)), (250, 230, 120))
    c.fill(cov(sd_polygon(c, [(900, lh_top - 44), (970, lh_top - 44), (935, lh_top - 80)])), (200, 40, 40))
    beam = sd_polygon(c, [(935, lh_top - 22), (620, lh_top - 120), (620, lh_top + 60)])
    c.fill(cov(beam) * smooth(620, 935, c.x), (255, 250, 200), 0.35)

    # the boat on the lake
    bx, by = 560.0, 720.0
    hull = sd_polygon(c, [(bx - 95, by), (bx + 95, by), (bx + 65, by + 32), (bx - 70, by + 32)])
    c.fill(cov(sd_polygon(c, [(bx - 80, by + 34), (bx + 70, by + 34), (bx + 60, by + 70), (bx - 60, by + 70)])),
           (90, 50, 40), 0.25)
    c.fill(cov(hull), vgrad(c, [(0, (170, 70, 40)), (1, (100, 40, 30))], by, by + 32))
    c.fill(cov(sd_segment(c, bx - 90, by + 8, bx + 90, by + 8, 2.5)), (255, 220, 120))
    c.fill(cov(sd_segment(c, bx, by - 170, bx, by, 3.5)), (80, 50, 30))
    sail1 = sd_polygon(c, [(bx + 6, by - 165), (bx + 6, by - 15), (bx + 95, by - 15)])
    sail2 = sd_polygon(c, [(bx - 6, by - 140), (bx - 6, by - 15), (bx - 75, by - 15)])
    c.fill(cov(sail1), vgrad(c, [(0, (255, 255, 255)), (1, (225, 230, 245))], by - 165, by))
    sail_stripe = cov(sail1) * cov(np.abs(c.y - (by - 70)) - 12)
    c.fill(sail_stripe, (240, 60, 60))
    c.fill(cov(sail2), (255, 200, 40))
    c.fill(cov(sd_polygon(c, [(bx, by - 190), (bx + 34, by - 180), (bx, by - 170)])), (0, 200, 255))

    # wooded hill on the left
    hill = union(sd_circle(c, 90, 900, 380), sd_circle(c, -80, 700, 260))
    c.fill(cov(hill), vgrad(c, [(0, (60, 160, 80)), (1, (20, 90, 50))], 520, 900))
    trees = []
    for i in range(26):
        x = rng.uniform(-10, 330)
        top = 900 - math.sqrt(max(380 ** 2 - (x - 90) ** 2, 0))
        y = top + rng.uniform(10, 120)
        h = rng.uniform(70, 140)
        trees.append((y, x, h))
    for y, x, h in sorted(trees):
        w = h * 0.38
        whole = c
        c = whole.window(x - h, y - h - 4, x + h, y + 24)
        c.fill(cov(sd_rrect(c, x, y + 8, 5, 12, 2)), (80, 50, 30))
        col = (20 + int(x) % 30, 110 + int(h) % 50, 60 + int(y) % 30)
        for k in range(3):
            ty = y - h + k * h * 0.28
            tri = [(x, ty), (x + w * (0.6 + 0.25 * k), ty + h * 0.45), (x - w * (0.6 + 0.25 * k), ty + h * 0.45)]
            c.fill(cov(sd_polygon(c, tri)), col)
            c.fill(cov(sd_polygon(c, [(x, ty), (x + w * (0.6 + 0.25 * k), ty + h * 0.45), (x, ty + h * 0.45)])),
                   (0, 40, 20), 0.25)
        c = whole

    # foreground meadow
    ground_top = 820.0 + 25.0 * np.sin(c.x / 140.0)
    meadow = vgrad(c, [(0, (120, 200, 80)), (1, (40, 120, 50))], 800, S)
    c.fill(cov(ground_top - c.y), meadow)
    # winding path from the bottom to the shore
    path_x = 560 + 140 * np.sin((c.y - 820) / 70.0) * smooth(820, 1024, c.y)
    path_w = 12 + 90 * smooth(820, 1024, c.y)
    path = cov(np.abs(c.x - path_x) - path_w) * cov(ground_top - c.y)
    c.fill(path, vgrad(c, [(0, (230, 200, 140)), (1, (200, 160, 100))], 820, S))
    # pebbles on the path
    for _ in range(60):
        y = rng.uniform(840, 1020)
        x = 560 + 140 * math.sin((y - 820) / 70.0) * min(max((y - 820) / 204.0, 0), 1) + rng.uniform(-0.7, 0.7) * (12 + 90 * min(max((y - 820) / 204.0, 0), 1))
        v = c.around(x, y, 7)
        v.fill(cov(sd_circle(v, x, y, rng.uniform(2, 5))), (170, 140, 110))
    # flowers on the lower left
    petal_cols = [VERMILION, YELLOW, PINK, (255, 255, 255), PURPLE]
    for i in range(46):
        x, y = rng.uniform(10, 420), rng.uniform(860, 1015)
        s = rng.uniform(7, 14)
        col = petal_cols[i % len(petal_cols)]
        v = c.window(x - 2 * s, y - 2 * s, x + 2 * s, y + 3 * s + 3)
        v.fill(cov(sd_segment(v, x, y, x, y + 3 * s, 1.5)), (30, 100, 40))
        for k in range(5):
            a = k * 2 * math.pi / 5 + i
            v.fill(cov(sd_circle(v, x + math.cos(a) * s * 0.6, y + math.sin(a) * s * 0.6, s * 0.5)), col)
        v.fill(cov(sd_circle(v, x, y, s * 0.35)), (255, 200, 0) if col != YELLOW else (160, 80, 0))
    # two sunflowers
    for (x, y, s) in ((80, 880, 40), (300, 930, 30)):
        c.fill(cov(sd_segment(c, x, y, x + 6, S + 10, 5)), (30, 110, 40))
        v = c.around(x, y, 1.4 * s)
        for k in range(14):
            a = k * 2 * math.pi / 14
            px, py = x + math.cos(a) * s, y + math.sin(a) * s
            v.fill(cov(sd_segment(v, x, y, px, py, s * 0.28)), (255, 200, 20))
        v.fill(cov(sd_circle(v, x, y, s * 0.55)), (110, 60, 20))
        v.fill(cov(sd_circle(v, x - s * 0.15, y - s * 0.15, s * 0.2)), (160, 100, 40))
    # fence with a checked pattern of rails on the lower right
    for k in range(7):
        x = 690 + k * 52
        c.fill(cov(sd_rrect(c, x, 930, 9, 70, 4)), (160, 110, 60))
        c.fill(cov(sd_polygon(c, [(x - 9, 862), (x + 9, 862), (x, 848)])), (160, 110, 60))
        c.fill(cov(sd_rrect(c, x - 4, 930, 2, 66, 1)), (200, 150, 90))
    for y in (900.0, 960.0):
        c.fill(cov(sd_rrect(c, 850, y, 180, 7, 3)) * cov(c.x - 1024), (130, 85, 45))
    # tall grass blades all along the bottom edge
    blades = []
    for i in range(140):
        x = i * 7.4 + rng.uniform(-3, 3)
        h = rng.uniform(20, 55)
        lean = rng.uniform(-12, 12)
        blades.append([(x - 3, S + 2), (x + lean, S - h), (x + 3, S + 2)])
    for b in blades:
        v = c.window(b[0][0] - 14, b[1][1] - 2, b[2][0] + 14, S)
        v.fill(cov(sd_polygon(v, b)), (50, 140 + int(b[1][1]) % 40, 60))
    picture = c.image()
    picture.save(out(root, "sprites", "fifteen", "picture.png"), optimize=True)
    # The menu's medallion shows the picture at a tenth of its size or less: a copy a quarter
    # wide spares reading the whole picture at each visit of the menu. Averaged in blocks of
    # 4 x 4 (the picture is opaque), as the game shrinks big pictures itself.
    picture.reduce(4).save(out(root, "sprites", "menu", "medallion_picture.png"), optimize=True)


# ---- memory pictures -----------------------------------------------------------------------

def heart_points(cx, cy, s, n=160):
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * s, cy - y * s))
    return pts


def make_memory(root):
    def shape(k, c):
        cx = cy = 128.0
        if k == 0:   # star
            return sd_polygon(c, star(cx, cy + 8, 104, 44)) + 0.0, YELLOW
        if k == 1:   # heart
            return sd_polygon(c, heart_points(cx, cy + 6, 6.2)), (240, 60, 70)
        if k == 2:   # triangle (rounded)
            return sd_polygon(c, regular(cx, cy + 18, 88, 3)) - 12.0, GREEN
        if k == 3:   # square
            return sd_rrect(c, cx, cy, 84, 84, 18), BLUE
        if k == 4:   # circle
            return sd_circle(c, cx, cy, 92), ORANGE
        if k == 5:   # diamond
            return sd_polygon(c, [(cx, 20), (cx + 78, cy), (cx, 236), (cx - 78, cy)]) - 4.0, SKY
        if k == 6:   # crescent moon
            return subtract(sd_circle(c, cx - 8, cy, 96), sd_circle(c, cx + 40, cy - 26, 80)), PURPLE
        if k == 7:   # lightning bolt
            pts = [(150, 14), (58, 140), (116, 140), (92, 242), (200, 104), (138, 104), (176, 14)]
            return sd_polygon(c, pts) - 3.0, LIME
        # cross (plus sign)
        return union(sd_rrect(c, cx, cy, 96, 32, 14), sd_rrect(c, cx, cy, 32, 96, 14)), PINK

    for k in range(9):
        c = Canvas(256, 256)
        d, col = shape(k, c)
        rim = 8.0
        c.fill(blur(cov(d - rim), 5) * 1.0, BLACK, 0.3)
        c.fill(cov(d - rim), WHITE)
        light = np.array(col, float) * 0.35 + 255 * 0.65
        dark = np.array(col, float) * 0.72
        c.fill(cov(d), rgrad(c, 100, 90, 170, [(0.0, light), (0.45, col), (1.0, dark)]))
        # a small gloss highlight where the shape is thick enough
        gloss = cov(d + 26) * cov(sd_circle(c, 96, 84, 44), 26.0)
        c.fill(gloss, WHITE, 0.35)
        c.save(out(root, "sprites", "memory", "pic_%d.png" % k))

    c = Canvas(256, 256)
    c.fill(blur(cov(sd_rrect(c, 128, 132, 118, 118, 36)), 4), BLACK, 0.3)
    d = sd_rrect(c, 128, 128, 120, 120, 36)
    c.fill(cov(d), vgrad(c, [(0.0, (244, 248, 255)), (1.0, (200, 214, 240))], 8, 248))
    bevel(c, d, 128, 128, depth=6.0, light=0.7, dark=0.15)
    c.fill(cov(np.abs(d + 1) - 1), (150, 180, 220), 0.8)
    c.save(out(root, "sprites", "memory", "cell.png"))


# ---- round cells ----------------------------------------------------------------------------

def make_cells(root):
    R = 112.0
    cx = cy = 128.0

    def disc(c, centre_col, edge_col, rim_op, shadow=0.35):
        c.fill(blur(cov(sd_circle(c, cx, cy + 4, R)), 4), BLACK, shadow)
        d = sd_circle(c, cx, cy, R)
        c.fill(cov(d), rgrad(c, cx - 30, cy - 36, R * 1.7, [(0.0, centre_col), (1.0, edge_col)]))
        c.fill(cov(np.abs(d + 2.0) - 2.0), WHITE, rim_op)
        c.fill(cov(sd_circle(c, cx - 28, cy - 40, 44), 30.0) * cov(d + 6), WHITE, 0.25)
        return d

    c = Canvas(256, 256)
    disc(c, (80, 120, 200), (24, 44, 108), 0.45)
    c.save(out(root, "sprites", "cells", "cell_default.png"))

    c = Canvas(256, 256)
    r = np.hypot(c.x - cx, c.y - cy)
    c.fill(np.exp(-((np.maximum(r - R, 0)) / 9.0) ** 2) * smooth(128, 100, r), (255, 220, 60), 0.9)
    d = disc(c, (255, 255, 215), (255, 190, 0), 1.0, shadow=0.0)
    c.fill(cov(np.abs(d + 9) - 2.0), CYAN, 0.8)
    c.save(out(root, "sprites", "cells", "cell_light.png"))

    c = Canvas(256, 256)
    disc(c, (36, 46, 78), (12, 18, 38), 0.18)
    c.save(out(root, "sprites", "cells", "cell_dark.png"))

    c = Canvas(256, 256)
    d = disc(c, (245, 252, 255), (110, 200, 240), 1.0)
    c.fill(cov(np.abs(d + 16) - 3.0), CYAN, 0.75)
    c.fill(cov(np.abs(d + 40) - 1.5), WHITE, 0.6)
    c.save(out(root, "sprites", "cells", "cover.png"))


def build(root):
    make_number_tiles(root)
    make_memory(root)
    make_cells(root)
    make_fifteen_picture(root)
