"""The game's font: a subset of GNU Unifont with its licence.

The subset holds printable ASCII, U+FFFD and every other character that
appears in the game's sources, which are read afresh on every run: a new
text in the game only needs the generator to be run again.
"""

import glob
import os
import subprocess
import sys

UNIFONT = "/usr/share/fonts/opentype/unifont/unifont.otf"
HERE = os.path.dirname(os.path.abspath(__file__))
OFL_TEXT = os.path.join(HERE, "licenses", "OFL-1.1.txt")

LICENCE_HEADER = """\
The font defaultV2.ttf in this folder is a subset of GNU Unifont %(version)s,
made with pyftsubset from Debian's fonts-unifont package. Unifont is dual
licensed; this game uses it under the SIL Open Font License 1.1, below.

%(copyright)s

This Font Software is licensed under the SIL Open Font License, Version 1.1.
This license is copied below, and is also available with a FAQ at:
https://scripts.sil.org/OFL


"""


def game_characters(src_dir):
    """Every non-ASCII character in the game's C++ sources, sorted."""
    chars = set()
    paths = sorted(glob.glob(os.path.join(src_dir, "**", "*.cpp"), recursive=True) +
                   glob.glob(os.path.join(src_dir, "**", "*.h"), recursive=True))
    for path in paths:
        with open(path, encoding="utf-8") as f:
            chars.update(ch for ch in f.read() if ord(ch) > 0x7F)
    return sorted(chars)


def make_font(out_path, src_dir):
    """Writes the subset font and returns the number of characters in it."""
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    extra = [c for c in game_characters(src_dir) if c != "\ufffd"]
    from fontTools.ttLib import TTFont
    cmap = TTFont(UNIFONT, lazy=True).getBestCmap()
    missing = [c for c in extra if ord(c) not in cmap]
    if missing:
        sys.stderr.write("make_assets: Unifont has no glyph for %s\n"
                         % " ".join("U+%04X" % ord(c) for c in missing))
    unicodes = ["U+0020-007E", "U+FFFD"] + ["U+%04X" % ord(c) for c in extra]
    env = dict(os.environ, SOURCE_DATE_EPOCH="0")
    run = subprocess.run(["/usr/bin/python3", "-m", "fontTools.subset", UNIFONT,
                          "--unicodes=" + ",".join(unicodes),
                          "--no-prune-unicode-ranges",
                          "--no-recalc-timestamp",
                          "--output-file=" + out_path],
                         env=env, capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError("pyftsubset failed:\n" + run.stderr)
    return 95 + 1 + len(extra)


def licence_text():
    """The OFL text headed by Unifont's own copyright line, read from the font."""
    from fontTools.ttLib import TTFont
    names = TTFont(UNIFONT, lazy=True)["name"]
    header = LICENCE_HEADER % {
        "copyright": names.getDebugName(0),
        "version": names.getDebugName(5).replace("Version ", ""),
    }
    with open(OFL_TEXT, encoding="utf-8") as f:
        return header + f.read()
