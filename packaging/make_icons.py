"""Makes the desktop icon at the hicolor theme's usual sizes from the game's own icon.

    /usr/bin/python3 packaging/make_icons.py

Needs Pillow (Debian: python3-pil). The results are committed in packaging/icons/ with the
checksum of the picture they were made from, so the build needs no image tool and a test
notices when assets/sprites/icon.png was redrawn without running this again.
"""
import hashlib
import pathlib
import sys

from PIL import Image

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE.parent / "assets" / "sprites" / "icon.png"
ICONS = HERE / "icons"
# 256 is the source itself, installed as it is.
SIZES = (16, 24, 32, 48, 64, 128)


def main():
    picture = Image.open(SOURCE).convert("RGBA")
    if picture.size != (256, 256):
        sys.exit("make_icons: %s is %dx%d, not 256x256" % (SOURCE, *picture.size))
    ICONS.mkdir(exist_ok=True)
    for size in SIZES:
        # Lanczos keeps the thin rim and the sparkle readable at 16 px; fixed settings, same bytes.
        small = picture.resize((size, size), Image.Resampling.LANCZOS)
        small.save(ICONS / ("mindquarry-%d.png" % size), optimize=True)
    digest = hashlib.sha256(SOURCE.read_bytes()).hexdigest()
    (ICONS / "source.sha256").write_text("%s  assets/sprites/icon.png\n" % digest)
    print("make_icons: wrote %d sizes to %s" % (len(SIZES), ICONS))


if __name__ == "__main__":
    main()
