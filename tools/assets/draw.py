"""Small drawing kit for the asset script.

Everything is drawn with signed distance fields on float canvases, so edges are
antialiased exactly and the output is the same on every run. Text and a few
free-hand shapes go through Pillow at 4x and are box-filtered down.
Colours are given as 0..255 tuples (an optional fourth value is an opacity).
"""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# the game's palette
NAVY = (10, 16, 42)
NAVY_LIGHT = (24, 40, 92)
CYAN = (0, 232, 255)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
# bright hues that stay apart for the common kinds of colour blindness
# (after the Okabe-Ito set, lifted to sit on the navy background)
YELLOW = (255, 214, 10)
ORANGE = (255, 150, 20)
VERMILION = (240, 80, 40)
SKY = (90, 190, 245)
BLUE = (40, 110, 240)
GREEN = (0, 190, 130)
PURPLE = (175, 95, 230)
PINK = (255, 120, 190)
LIME = (170, 225, 40)

SS = 4  # supersampling for Pillow-drawn masks


class Canvas:
    """A premultiplied float RGBA picture with pixel-centre coordinates."""

    def __init__(self, w, h, bg=None):
        self.w, self.h = w, h
        self.p = np.zeros((h, w, 4), np.float64)
        self.x, self.y = np.meshgrid(np.arange(w) + 0.5, np.arange(h) + 0.5)
        if bg is not None:
            self.fill(np.ones((h, w)), bg)

    def fill(self, alpha, color, opacity=1.0):
        """Paint `color` (tuple or HxWx3 array, 0..255) through `alpha` ("over")."""
        col = np.asarray(color, np.float64)
        if col.ndim == 1 and col.shape[0] == 4:
            opacity = opacity * col[3] / 255.0
            col = col[:3]
        col = col / 255.0
        a = np.clip(np.asarray(alpha, np.float64) * opacity, 0.0, 1.0)
        if a.ndim == 0:
            a = np.full((self.h, self.w), float(a))
        self.p[..., :3] = col * a[..., None] + self.p[..., :3] * (1.0 - a[..., None])
        self.p[..., 3] = a + self.p[..., 3] * (1.0 - a)

    def add(self, alpha, color, opacity=1.0):
        """Additive light: brightens what is there and adds to its coverage."""
        col = np.asarray(color, np.float64)[:3] / 255.0
        a = np.clip(np.asarray(alpha, np.float64) * opacity, 0.0, 1.0)
        self.p[..., :3] = np.minimum(self.p[..., :3] + col * a[..., None], 1.0)
        self.p[..., 3] = np.minimum(self.p[..., 3] + a, 1.0)
        self.p[..., :3] = np.minimum(self.p[..., :3], self.p[..., 3:4])

    def paste(self, other, ox=0, oy=0, opacity=1.0):
        """Composite another canvas on top at an integer offset."""
        h, w = other.h, other.w
        x0, y0 = max(ox, 0), max(oy, 0)
        x1, y1 = min(ox + w, self.w), min(oy + h, self.h)
        if x0 >= x1 or y0 >= y1:
            return
        src = other.p[y0 - oy:y1 - oy, x0 - ox:x1 - ox] * opacity
        dst = self.p[y0:y1, x0:x1]
        self.p[y0:y1, x0:x1] = src + dst * (1.0 - src[..., 3:4])

    def window(self, x0, y0, x1, y1):
        """A view on a rectangle of this canvas; drawing into it draws here.

        Use it for small shapes on a big picture: only the rectangle is computed."""
        x0, y0 = max(int(math.floor(x0)), 0), max(int(math.floor(y0)), 0)
        x1, y1 = min(int(math.ceil(x1)), self.w), min(int(math.ceil(y1)), self.h)
        v = Canvas.__new__(Canvas)
        v.w, v.h = max(x1 - x0, 0), max(y1 - y0, 0)
        v.p = self.p[y0:y1, x0:x1]
        v.x = self.x[y0:y1, x0:x1]
        v.y = self.y[y0:y1, x0:x1]
        return v

    def around(self, x, y, r):
        return self.window(x - r, y - r, x + r + 1, y + r + 1)

    def alpha(self):
        return self.p[..., 3].copy()

    def image(self, bleed=2):
        a = np.clip(self.p[..., 3], 0.0, 1.0)
        a8 = np.round(a * 255.0)
        seen = a8 > 0
        rgb = np.where(seen[..., None], self.p[..., :3] / np.maximum(a, 1e-9)[..., None], 0.0)
        # Bleed edge colours a couple of pixels into the fully transparent area, so a
        # filtered (scaled) draw blends towards the shape's own colour, not to black.
        for _ in range(bleed):
            w = np.pad(seen.astype(np.float64), 1)
            col = np.pad(rgb * seen[..., None], ((1, 1), (1, 1), (0, 0)))
            wsum = np.zeros(seen.shape)
            csum = np.zeros(rgb.shape)
            for dy in (0, 1, 2):
                for dx in (0, 1, 2):
                    wsum += w[dy:dy + self.h, dx:dx + self.w]
                    csum += col[dy:dy + self.h, dx:dx + self.w]
            grow = ~seen & (wsum > 0)
            rgb[grow] = csum[grow] / wsum[grow][:, None]
            seen = seen | grow
        out = np.dstack([np.round(np.clip(rgb, 0, 1) * 255.0), a8[..., None]])
        return Image.fromarray(out.astype(np.uint8), "RGBA")

    def save(self, path):
        self.image().save(path, optimize=True)


# ---- coverage from distances ------------------------------------------------

def cov(d, soft=1.0):
    """Coverage of a shape whose signed distance (negative inside) is d."""
    return np.clip(0.5 - np.asarray(d) / soft, 0.0, 1.0)


def smooth(e0, e1, v):
    t = np.clip((np.asarray(v, np.float64) - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def sd_circle(c, cx, cy, r):
    return np.hypot(c.x - cx, c.y - cy) - r


def sd_ring(c, cx, cy, r, half_width):
    return np.abs(np.hypot(c.x - cx, c.y - cy) - r) - half_width


def sd_rrect(c, cx, cy, hw, hh, r):
    qx = np.abs(c.x - cx) - hw + r
    qy = np.abs(c.y - cy) - hh + r
    return np.hypot(np.maximum(qx, 0), np.maximum(qy, 0)) + np.minimum(np.maximum(qx, qy), 0) - r


def sd_segment(c, ax, ay, bx, by, half_width=0.0):
    px, py = c.x - ax, c.y - ay
    ex, ey = bx - ax, by - ay
    t = np.clip((px * ex + py * ey) / max(ex * ex + ey * ey, 1e-9), 0.0, 1.0)
    return np.hypot(px - ex * t, py - ey * t) - half_width


def sd_polyline(c, pts, half_width):
    d = np.full(c.x.shape, np.inf)
    for (ax, ay), (bx, by) in zip(pts[:-1], pts[1:]):
        d = np.minimum(d, sd_segment(c, ax, ay, bx, by))
    return d - half_width


def sd_polygon(c, pts):
    """Exact signed distance to a simple polygon (negative inside)."""
    pts = np.asarray(pts, np.float64)
    n = len(pts)
    d = np.full(c.x.shape, np.inf)
    s = np.ones(c.x.shape)
    for i in range(n):
        vi, vj = pts[i], pts[i - 1]
        ex, ey = vj[0] - vi[0], vj[1] - vi[1]
        wx, wy = c.x - vi[0], c.y - vi[1]
        t = np.clip((wx * ex + wy * ey) / max(ex * ex + ey * ey, 1e-12), 0.0, 1.0)
        bx, by = wx - ex * t, wy - ey * t
        d = np.minimum(d, bx * bx + by * by)
        c1 = c.y >= vi[1]
        c2 = c.y < vj[1]
        c3 = ex * wy > ey * wx
        flip = (c1 & c2 & c3) | (~c1 & ~c2 & ~c3)
        s = np.where(flip, -s, s)
    return s * np.sqrt(d)


def regular(cx, cy, r, n, rot=-90.0):
    return [(cx + r * math.cos(math.radians(rot + 360.0 * i / n)),
             cy + r * math.sin(math.radians(rot + 360.0 * i / n))) for i in range(n)]


def star(cx, cy, r_out, r_in, n=5, rot=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180.0 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def union(*ds):
    return np.minimum.reduce(ds)


def subtract(d, cut):
    return np.maximum(d, -cut)


def intersect(*ds):
    return np.maximum.reduce(ds)


# ---- gradients ----------------------------------------------------------------

def ramp(t, stops):
    """Colour ramp: stops is [(t, (r,g,b)), ...]; returns HxWx3 (0..255)."""
    t = np.clip(np.asarray(t, np.float64), 0.0, 1.0)
    ts = [s[0] for s in stops]
    return np.dstack([np.interp(t, ts, [s[1][k] for s in stops]) for k in range(3)])


def vgrad(c, stops, y0=0.0, y1=None):
    y1 = c.h if y1 is None else y1
    return ramp((c.y - y0) / (y1 - y0), stops)


def hgrad(c, stops, x0=0.0, x1=None):
    x1 = c.w if x1 is None else x1
    return ramp((c.x - x0) / (x1 - x0), stops)


def rgrad(c, cx, cy, r, stops):
    return ramp(np.hypot(c.x - cx, c.y - cy) / r, stops)


def mix(a, b, t):
    a = np.asarray(a, np.float64)
    b = np.asarray(b, np.float64)
    t = np.asarray(t, np.float64)
    if t.ndim == 2:
        t = t[..., None]
    return a + (b - a) * t


# ---- blur ------------------------------------------------------------------------

def blur(a, sigma):
    """Separable gaussian blur of a 2-D float array (zero outside)."""
    if sigma <= 0:
        return a
    r = int(math.ceil(3.0 * sigma))
    k = np.exp(-0.5 * (np.arange(-r, r + 1) / sigma) ** 2)
    k /= k.sum()
    # convolve along one axis with a cumulative trick-free direct sum in frequency space
    def conv(arr, axis):
        n = arr.shape[axis]
        size = n + 2 * r
        nfft = 1 << (size - 1).bit_length()
        fa = np.fft.rfft(arr, nfft, axis=axis)
        kk = np.zeros(nfft)
        kk[:2 * r + 1] = k
        fk = np.fft.rfft(kk)
        shape = [1, 1]
        shape[axis] = fk.shape[0]
        out = np.fft.irfft(fa * fk.reshape(shape), nfft, axis=axis)
        out = np.take(out, np.arange(r, r + n), axis=axis)
        return out
    out = conv(conv(np.asarray(a, np.float64), 0), 1)
    return np.clip(out, 0.0, None)


# ---- masks drawn with Pillow -----------------------------------------------------------

def _down(img, w, h):
    return np.asarray(img.reduce(SS), np.float64)[:h, :w] / 255.0


def font(size, bold=True):
    return ImageFont.truetype(FONT_BOLD if bold else FONT, int(round(size * SS)))


def text_mask(c, text, size, cx, cy, bold=True, anchor="mm", spacing=0.0):
    """Mask of `text` centred (by default) on cx, cy; size in output pixels."""
    img = Image.new("L", (c.w * SS, c.h * SS), 0)
    dr = ImageDraw.Draw(img)
    f = font(size, bold)
    if spacing == 0.0:
        dr.text((cx * SS, cy * SS), text, fill=255, font=f, anchor=anchor)
    else:
        widths = [f.getlength(ch) for ch in text]
        total = sum(widths) + spacing * SS * (len(text) - 1)
        x = cx * SS - total / 2.0
        for ch, wd in zip(text, widths):
            dr.text((x, cy * SS), ch, fill=255, font=f, anchor="lm" if anchor == "mm" else anchor)
            x += wd + spacing * SS
    return _down(img, c.w, c.h)


def text_box(text, size, bold=True):
    """Ink bounding box of text in output pixels (x0, y0, x1, y1) drawn at anchor 'mm' at 0,0."""
    f = font(size, bold)
    x0, y0, x1, y1 = f.getbbox(text, anchor="mm")
    return x0 / SS, y0 / SS, x1 / SS, y1 / SS


def poly_mask(c, pts):
    img = Image.new("L", (c.w * SS, c.h * SS), 0)
    ImageDraw.Draw(img).polygon([(x * SS, y * SS) for x, y in pts], fill=255)
    return _down(img, c.w, c.h)


def lines_mask(c, pts, width, closed=False):
    img = Image.new("L", (c.w * SS, c.h * SS), 0)
    dr = ImageDraw.Draw(img)
    p = [(x * SS, y * SS) for x, y in pts]
    if closed:
        p = p + [p[0]]
    dr.line(p, fill=255, width=int(round(width * SS)), joint="curve")
    r = width * SS / 2.0
    for x, y in p:
        dr.ellipse([x - r, y - r, x + r, y + r], fill=255)
    return _down(img, c.w, c.h)


def pil_mask(c, fn):
    """Mask drawn by fn(draw, s) with Pillow at s-times size (s = SS) in white."""
    img = Image.new("L", (c.w * SS, c.h * SS), 0)
    fn(ImageDraw.Draw(img), SS)
    return _down(img, c.w, c.h)


def normalise(a):
    lo, hi = float(a.min()), float(a.max())
    return (a - lo) / max(hi - lo, 1e-9)
