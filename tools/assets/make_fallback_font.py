"""Builds the fallback font for texts the main font cannot draw whole (the Chinese ones): the
characters those texts use and no others, cut from a Debian-packaged CJK font.

Usage: make_fallback_font.py TEXTS_CPP MAIN_FONT OUT_DIR
Writes OUT_DIR/NotoSansSC-Rating.otf and NotoSansSC-Rating-Bold.otf, and prints the characters.
The game picks a font per text: the main one when it has every glyph, else this one.
"""
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

SOURCES = {
    "NotoSansSC-Rating.otf": "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "NotoSansSC-Rating-Bold.otf": "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
}
FAMILY = "Noto Sans CJK SC"

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}


def texts(source_path):
    """The string literals of the file, escapes decoded."""
    out = []
    with open(source_path, encoding="utf-8") as f:
        for line in f:
            if line.lstrip().startswith("#"):
                continue  # includes name files, not texts
            for lit in LITERAL.findall(line):
                out.append(re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(1)), lit))
    return out


def fallback_characters(all_texts, main_font):
    """Every character of the texts that the main font lacks a glyph for, controls aside."""
    main = TTFont(main_font).getBestCmap()
    chars = set()
    for text in all_texts:
        shown = [c for c in text if ord(c) >= 0x20]
        if any(ord(c) not in main for c in shown):
            chars.update(shown)
    return "".join(sorted(chars))


def pick_face(collection_path):
    for font in TTCollection(collection_path).fonts:
        if font["name"].getDebugName(1) == FAMILY:
            return font
    raise SystemExit(f"make_fallback_font: no {FAMILY} face in {collection_path}")


def main():
    source, main_font, out_dir = sys.argv[1], sys.argv[2], sys.argv[3]
    chars = fallback_characters(texts(source), main_font)
    for name, source in SOURCES.items():
        font = pick_face(source)
        options = subset.Options()
        options.name_languages = ["*"]
        options.notdef_outline = True
        sub = subset.Subsetter(options)
        sub.populate(text=chars)
        sub.subset(font)
        missing = [c for c in chars if ord(c) not in font.getBestCmap()]
        if missing:
            raise SystemExit(f"make_fallback_font: {FAMILY} lacks {''.join(missing)!r}")
        # Same bytes on every run.
        font.recalcTimestamp = False
        font.save(f"{out_dir}/{name}")
    print(chars)


if __name__ == "__main__":
    main()
