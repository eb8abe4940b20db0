"""Checks the installed game: the layout `cmake --install` makes, the Debian package cpack makes,
and that the installed command, moved elsewhere and found on PATH, starts the game and runs it
to the menu on its own installed assets.

    python3 tests/install/run_install.py --build build/test --source . --check layout
    python3 tests/install/run_install.py --build build/test --source . --check deb

The desktop entry and metainfo are checked by desktop-file-validate and appstreamcli when they
are installed (tools/setup.sh --test installs them); without them those checks are skipped with
a message. The deb check exits 77 (skipped) without dpkg-deb.
"""
import argparse
import gzip
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

APP_ID = "org.mindquarry.Mindquarry"
# bin/mindquarry is the launcher that starts the game installed here.
GAME = "libexec/mindquarry/mindquarry"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
SKIPPED = 77


class Failure(Exception):
    pass


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, errors="replace", **kw)


def expect(condition, message):
    if not condition:
        raise Failure(message)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    expect(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", "%s is not a PNG" % path)
    return struct.unpack(">II", head[16:24])


def check_layout(prefix):
    """The files a distribution expects, in the places it expects them."""
    share = os.path.join(prefix, "share")
    expect(os.access(os.path.join(prefix, "bin", "mindquarry"), os.X_OK), "no executable bin/mindquarry")
    expect(os.access(os.path.join(prefix, GAME), os.X_OK), "no executable " + GAME)
    for relative in ("sounds", "fonts/DejaVuSans.ttf", "sprites/icon.png", "Resources", "config/game.conf"):
        expect(os.path.exists(os.path.join(share, "mindquarry", relative)), "no share/mindquarry/" + relative)
    expect(os.path.isfile(os.path.join(share, "applications", APP_ID + ".desktop")), "no desktop entry")
    expect(os.path.isfile(os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")), "no metainfo")
    for size in ICON_SIZES:
        icon = os.path.join(share, "icons", "hicolor", "%dx%d" % (size, size), "apps", "mindquarry.png")
        expect(os.path.isfile(icon), "no %dx%d icon" % (size, size))
        expect(png_size(icon) == (size, size), "%s is %dx%d" % ((icon,) + png_size(icon)))


def check_icons_current(source):
    """The small icons were made from the icon that is committed now."""
    with open(os.path.join(source, "packaging", "icons", "source.sha256")) as f:
        recorded = f.read().split()[0]
    with open(os.path.join(source, "assets", "sprites", "icon.png"), "rb") as f:
        actual = hashlib.sha256(f.read()).hexdigest()
    expect(recorded == actual,
           "assets/sprites/icon.png changed since packaging/icons/ were made: "
           "run /usr/bin/python3 packaging/make_icons.py")


def check_validators(root, share):
    desktop = os.path.join(share, "applications", APP_ID + ".desktop")
    metainfo = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
    if shutil.which("desktop-file-validate"):
        r = run(["desktop-file-validate", desktop])
        # It exits 0 on warnings too; any line it prints is a fault in the entry.
        expect(r.returncode == 0 and not (r.stdout + r.stderr).strip(),
               "desktop-file-validate:\n" + r.stdout + r.stderr)
    else:
        print("skipped: desktop-file-validate is not installed (Debian desktop-file-utils)")
    if shutil.which("appstreamcli"):
        for cmd in (["appstreamcli", "validate", "--no-net", metainfo],
                    # The whole tree: the metainfo's launchable must name an installed desktop entry.
                    ["appstreamcli", "validate-tree", "--no-net", root]):
            r = run(cmd)
            expect(r.returncode == 0, " ".join(cmd[:2]) + ":\n" + r.stdout + r.stderr)
            expect(not re.search(r"^\s*[EW]:", r.stdout, re.M), " ".join(cmd[:2]) + " warns:\n" + r.stdout)
    else:
        print("skipped: appstreamcli is not installed (Debian appstream)")


def check_man_page(share, binary):
    """The page lists every flag of --help and renders without warnings."""
    page = os.path.join(share, "man", "man6", "mindquarry.6.gz")
    if not os.path.exists(page):
        page = page[:-3]
    expect(os.path.isfile(page), "no man page in share/man/man6")
    opener = gzip.open if page.endswith(".gz") else open
    with opener(page, "rt") as f:
        roff = f.read()
    help_text = run([binary, "--help"]).stdout
    flags = re.findall(r"^\s+(--[a-z-]+)", help_text, re.M)
    expect(flags, "no flags in --help:\n" + help_text)
    for flag in flags:
        expect("\\fB" + flag.replace("-", "\\-") + "\\fR" in roff, "the man page lacks " + flag)
    if shutil.which("man"):
        r = run(["man", "--warnings", "-l", page], env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING=""))
        expect(r.returncode == 0 and not r.stderr.strip(), "man -l %s:\n%s" % (page, r.stderr))
        expect("OPTIONS" in r.stdout and "--data-dir" in r.stdout, "man -l shows no options:\n" + r.stdout)
    else:
        print("skipped: man is not installed (Debian man-db)")


def check_runs(prefix, scratch):
    """Found on PATH and by its full name, from a folder outside the build, to the menu."""
    data = os.path.join(scratch, "data")
    assets = os.path.join(prefix, "share", "mindquarry")
    env = dict(os.environ, PATH=os.path.join(prefix, "bin") + os.pathsep + os.environ.get("PATH", ""))
    for program in ("mindquarry", os.path.join(prefix, "bin", "mindquarry")):
        # Offline: the installed game would otherwise reach past this machine for its adverts.
        r = run([program, "--headless", "--fixed-step", "--quit-after", "8", "--trace", "--offline", "--data-dir", data],
                cwd=scratch, env=env, timeout=120)
        log = r.stdout + r.stderr
        expect(r.returncode == 0, "%s exited %d:\n%s" % (program, r.returncode, log))
        expect("assets from " + assets + "\n" in log, "%s did not use %s:\n%s" % (program, assets, log))
        expect(re.search(r"load scene \d+ Main\b", log), "%s never reached the menu:\n%s" % (program, log))
        missing = [line for line in log.splitlines() if "missing" in line]
        expect(not missing, "%s lacks files:\n%s" % (program, "\n".join(missing)))


def check_launcher(prefix, scratch):
    """bin/mindquarry starts the game beside it, with its arguments and glibc's per-thread caches
    off, and leaves a caller's own cache setting as it is. A stand-in game shows what it got."""
    top = os.path.join(scratch, "launcher")
    os.makedirs(os.path.join(top, "bin"))
    launcher = os.path.join(top, "bin", "mindquarry")
    shutil.copy2(os.path.join(prefix, "bin", "mindquarry"), launcher)
    game = os.path.join(top, GAME)
    r = run([launcher, "--version"])
    expect(r.returncode == 127 and "cannot find the game at" in r.stderr and r.stderr.count("\n") == 1,
           "without its game the launcher exited %d:\n%s" % (r.returncode, r.stderr))
    os.makedirs(os.path.dirname(game))
    with open(game, "w") as f:
        f.write('#!/bin/sh\nprintf "%s\\n" "$0" "${GLIBC_TUNABLES-unset}" "${MINDQUARRY_ADDED_TUNABLE-}" "$@"\n')
    os.chmod(game, 0o755)
    off = "glibc.malloc.tcache_count=0"
    # The mark tells the game it may take the setting out again for the programs it starts.
    for given, expected, mark in ((None, off, "1"), ("", off, "1"),
                                  ("glibc.malloc.mmap_threshold=4096", "glibc.malloc.mmap_threshold=4096:" + off, "1"),
                                  ("glibc.malloc.tcache_count=7", "glibc.malloc.tcache_count=7", ""),
                                  ("glibc.malloc.mxfast=0:glibc.malloc.tcache_count=3",
                                   "glibc.malloc.mxfast=0:glibc.malloc.tcache_count=3", "")):
        env = {k: v for k, v in os.environ.items() if k not in ("GLIBC_TUNABLES", "MINDQUARRY_ADDED_TUNABLE")}
        if given is not None:
            env["GLIBC_TUNABLES"] = given
        # Through a link, as a packager's /usr/games/mindquarry would be.
        for program in (launcher, os.path.join(top, "link")):
            if not os.path.lexists(program):
                os.symlink(launcher, program)
            r = run([program, "--seed", "3", "two words", ""], env=env)
            expect(r.returncode == 0, "the launcher exited %d:\n%s" % (r.returncode, r.stderr))
            got = r.stdout.split("\n")
            expect(got == [os.path.realpath(game), expected, mark, "--seed", "3", "two words", "", ""],
                   "GLIBC_TUNABLES=%r through %s started %s" % (given, program, got))


def check_no_curl_offline(prefix, scratch):
    """libcurl is opened by the web worker on the first request: never at start-up, never offline."""
    binary = os.path.join(prefix, "bin", "mindquarry")
    # The loader names every library it maps; in a run that never goes online libcurl is not one.
    r = run([binary, "--headless", "--fixed-step", "--quit-after", "2", "--offline", "--data-dir",
             os.path.join(scratch, "data")], cwd=scratch, env=dict(os.environ, LD_DEBUG="files"), timeout=120)
    log = r.stdout + r.stderr
    expect(r.returncode == 0, "%s exited %d:\n%s" % (binary, r.returncode, log[-4000:]))
    expect(re.search(r"file=libSDL2-2\.0\.so\.0\b", log), "LD_DEBUG=files showed no libraries:\n" + log[-4000:])
    loaded = sorted(set(re.findall(r"file=(libcurl[^ \[]*)", log)))
    expect(not loaded, "an offline run loaded %s" % ", ".join(loaded))


def install_layout(args, scratch):
    root = os.path.join(scratch, "root")
    r = run([args.cmake, "--install", args.build, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=root))
    expect(r.returncode == 0, "cmake --install failed:\n" + r.stdout + r.stderr)
    prefix = os.path.join(root, "usr")
    check_layout(prefix)
    check_icons_current(args.source)
    check_validators(root, os.path.join(prefix, "share"))
    check_man_page(os.path.join(prefix, "share"), os.path.join(prefix, "bin", "mindquarry"))
    # A moved prefix keeps working: nothing in it points at where it was installed.
    moved = os.path.join(scratch, "elsewhere", "games")
    os.makedirs(os.path.dirname(moved))
    os.rename(prefix, moved)
    check_runs(moved, scratch)
    check_launcher(moved, scratch)
    check_no_curl_offline(moved, scratch)


def build_deb(args, scratch):
    for tool in ("dpkg-deb", args.cpack):
        if not shutil.which(tool):
            print("skipped: %s is not installed" % tool)
            return SKIPPED
    out = os.path.join(scratch, "out")
    # No compression: the package's contents are what is checked, and CI time is short.
    r = run([args.cpack, "-G", "DEB", "-B", out, "--config", os.path.join(args.build, "CPackConfig.cmake"),
             "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=none"])
    expect(r.returncode == 0, "cpack failed:\n" + r.stdout + r.stderr)
    debs = [f for f in os.listdir(out) if re.fullmatch(r"mindquarry_[^_]+_[^_]+\.deb", f)]
    expect(len(debs) == 1, "cpack made %s" % os.listdir(out))
    deb = os.path.join(out, debs[0])
    fields = dict(re.findall(r"^ ?([A-Z][A-Za-z-]+): (.*)$", run(["dpkg-deb", "-f", deb]).stdout, re.M))
    expect(fields.get("Package") == "mindquarry", "package fields: %s" % fields)
    expect(fields.get("Section") == "games", "section: %s" % fields.get("Section"))
    depends = fields.get("Depends", "")
    # libcurl4 too, though the binary does not link it: the web worker opens it at run time.
    for library in ("libsdl2-2.0-0", "libpng16-16", "libfreetype6",
                    "libsqlite3-0", "libcurl4"):
        expect(re.search(r"(^|, )%s\b" % re.escape(library), depends), "Depends lacks %s: %s" % (library, depends))
    listing = run(["dpkg-deb", "-c", deb]).stdout
    for path in ("bin/mindquarry", GAME):
        expect(" ./usr/%s\n" % path in listing, "the package has no /usr/%s:\n%s" % (path, listing))
    owners = {line.split()[1] for line in listing.splitlines()}
    expect(owners == {"root/root"}, "files owned by %s in the package" % owners)
    root = os.path.join(scratch, "unpacked")
    r = run(["dpkg-deb", "-x", deb, root])
    expect(r.returncode == 0, "dpkg-deb -x failed:\n" + r.stderr)
    prefix = os.path.join(root, "usr")
    check_layout(prefix)
    check_validators(root, os.path.join(prefix, "share"))
    check_man_page(os.path.join(prefix, "share"), os.path.join(prefix, "bin", "mindquarry"))
    check_runs(prefix, scratch)
    check_no_curl_offline(prefix, scratch)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the configured and built build folder")
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("--check", choices=("layout", "deb"), required=True)
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="mindquarry-install-")
    try:
        status = install_layout(args, scratch) if args.check == "layout" else build_deb(args, scratch)
    except Failure as e:
        print("FAIL: %s" % e)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if not status:
        print("ok")
    return status or 0


if __name__ == "__main__":
    sys.exit(main())
