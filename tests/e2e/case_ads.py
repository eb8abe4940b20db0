"""End-to-end case for consent and adverts: a loopback region server that answers "DE",
the consent window, the banner, and a step-paced interstitial that pauses the game."""

from __future__ import annotations

import http.server
import json
import os
import sqlite3
import threading

from run_e2e import Ctx, case, click, from_wheel, mean_colour, region_difference, screenshot

WINDOW_W, WINDOW_H = 450, 720
SCALE = WINDOW_W / 800
CHECK_PAGE = b'<!doctype html><html itemscope="" itemtype="http://schema.org/WebPage" lang="en"><head></head></html>'


class _Handler(http.server.BaseHTTPRequestHandler):
    routes: dict = {}

    def do_GET(self):  # noqa: N802 (the library's name)
        status, kind, body = self.routes.get(self.path, (404, "text/plain", b"not here"))
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class LoopbackServer:
    """The check page and the region service, on 127.0.0.1 only."""

    def __init__(self, country: str):
        handler = type("Handler", (_Handler,), {"routes": {
            "/check": (200, "text/html", CHECK_PAGE),
            "/json/": (200, "application/json", json.dumps({"ip": "127.0.0.1", "country_code": country}).encode()),
        }})
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.base = f"http://127.0.0.1:{self.httpd.server_address[1]}"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()


def ui_point(x: float, y: float) -> tuple:
    """Window pixels (origin top-left) of a canvas point given from the centre."""
    return round(WINDOW_W / 2 + x * SCALE), round(WINDOW_H / 2 - y * SCALE)


def stored(data_dir: str, key: str):
    with sqlite3.connect(os.path.join(data_dir, "settings.db")) as db:
        row = db.execute("SELECT int_value FROM settings WHERE key = ?", (key,)).fetchone()
    return row[0] if row else None


@case("ads_consent_banner_interstitial")
def ads_consent_banner_interstitial(ctx: Ctx) -> None:
    """Consent window for a player in the region, yes, the banner, then an interstitial over a paused game."""
    shots = {name: ctx.file(f"{name}.png") for name in ("consent", "answered", "banner", "advert", "closed")}
    wheel, loaded_by = from_wheel("memory", at=5.0)
    start_click = wheel[-1][0]
    close_at = start_click + 1.8
    script = ctx.script([
        screenshot(0.8, shots["consent"]),
        click(1.2, *ui_point(0, -30)),        # yes
        screenshot(1.6, shots["answered"]),
        click(2.0, *ui_point(0, -260)),       # close, on the yes panel
        screenshot(4.0, shots["banner"]),
        *wheel,
        screenshot(start_click + 0.8, shots["advert"]),
        click(close_at, *ui_point(400 - 80, 640 - 80)),  # the advert's close control, top right
        screenshot(close_at + 0.3, shots["closed"]),
    ])
    data_dir = ctx.file("data")
    os.makedirs(data_dir)
    with LoopbackServer("DE") as server:
        args = ["--scene", "1",
                "--set", f"net.check_page={server.base}/check",
                "--set", f"net.region_service={server.base}/",
                "--set", "net.policy_page=https://127.0.0.1/policy",
                "--set", "net.total_policy_page=https://127.0.0.1/partners",
                "--set", "ads.count_step=1"]
        run = ctx.run(script=script, quit_after=loaded_by + 4.0, args=args, offline=False, data_dir=data_dir,
                      window=f"{WINDOW_W}x{WINDOW_H}")
    ctx.check_clean(run)
    ctx.check(run.returncode == 0, "exit status 0", f"status {run.returncode}")
    plain = set(line.strip() for line in run.stderr.splitlines())

    gets = [l.text.split("http get ", 1)[1] for l in run.find(r"\btrace http get ")]
    ctx.check(bool(gets) and all(u.startswith(server.base + "/") for u in gets),
              "every request goes to the test's own server", f"{gets}")
    ctx.check(gets.count(server.base + "/check") == 2 and gets.count(server.base + "/json/") == 1,
              "two connectivity checks and one region request", f"{gets}")
    ctx.check("warning: REQUEST COUNTRY True" in plain, "the region answer is inside", run.tail())

    consent = ctx.screenshot(shots["consent"], "consent window")
    answered = ctx.screenshot(shots["answered"], "after yes")
    if consent and answered:
        yes_box = (0.5 - 0.25, (360 + 30 * SCALE - 25) / WINDOW_H, 0.5 + 0.25, (360 + 30 * SCALE + 25) / WINDOW_H)
        r, g, b = mean_colour(consent, yes_box)
        ctx.check(b > 180 and g > 150 and r < 120, "the window shows the cyan yes button", f"mean {r:.0f},{g:.0f},{b:.0f}")
        ctx.check(region_difference(consent, answered, (0.1, 0.3, 0.9, 0.75)) > 0.05,
                  "yes turns the question into the thank-you panel")
    ctx.check(stored(data_dir, "gdpr") == 1 and stored(data_dir, "gdpr_sdk") == 1, "gdpr and gdpr_sdk stored as 1",
              f"gdpr {stored(data_dir, 'gdpr')}, gdpr_sdk {stored(data_dir, 'gdpr_sdk')}")

    requests = run.find(r"\btrace ad request ")
    ctx.check(len(requests) >= 2 and requests[0].time >= 2.0, "the adverts are requested after the window closed",
              f"{[(l.time, l.text) for l in requests]}")
    ctx.check(all(" npa=" not in l.text for l in requests), "requests after yes are personalised")
    banner_shown = run.find(r"\btrace ad show banner ")
    ctx.check(bool(banner_shown) and banner_shown[0].time < 4.0, "the banner shows", f"{run.tail(30)}")
    banner = ctx.screenshot(shots["banner"], "banner")
    if answered and banner:
        ctx.check(region_difference(answered, banner, (0.1, 0.9, 0.9, 1.0)) > 0.05, "the banner strip is at the bottom")

    ctx.check("SHOW INTER" in plain, "the step count fires", run.tail())
    shows = run.find(r"\btrace ad show interstitial ")
    closes = run.find(r"\btrace ad close interstitial$")
    if ctx.check(bool(shows) and bool(closes), "an interstitial shows and is closed",
                 f"{[(l.time, l.text) for l in run.find(r'trace ad ')]}"):
        ctx.check(closes[0].time - shows[0].time >= 1.0, "its close control waits a second of real time",
                  f"shown {shows[0].time:.2f}, closed {closes[0].time:.2f}")
        loads = [l for l in run.scene_loads() if l[2] == "memories"]
        # The name clip runs on the paused game clock: the game loads only after the close.
        if ctx.check(bool(loads), "the memory game loads after the advert", f"{run.scene_loads()}"):
            ctx.check(loads[0][0] > closes[0].time, "the game stood still under the advert",
                      f"loaded {loads[0][0]:.2f}, closed {closes[0].time:.2f}")
    advert = ctx.screenshot(shots["advert"], "interstitial")
    closed = ctx.screenshot(shots["closed"], "after the close")
    if advert:
        r, g, b = mean_colour(advert, (0.0, 0.0, 1.0, 0.06))
        ctx.check(b < 110, "the advert covers the screen in the game's navy", f"mean {r:.0f},{g:.0f},{b:.0f}")
    if advert and closed:
        ctx.check(region_difference(advert, closed, (0.1, 0.2, 0.9, 0.8)) > 0.05, "the close returns to the game")
