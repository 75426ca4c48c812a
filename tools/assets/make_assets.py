#!/usr/bin/python3
"""Makes the game's whole resources/ tree: pictures, music, sounds, font;
and the icons the desktop menus show.

    /usr/bin/python3 tools/assets/make_assets.py [OUTDIR]

writes OUTDIR/resources/... and OUTDIR/packaging/icons/... (by default the
repository's own, replacing what is there). The output depends only on the sources in
tools/assets/, on the texts in src/ (for the font's characters) and on
the Debian packages named in README.md beside this file; two runs give
the same bytes.
"""

import os
import shutil
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the work tree

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

try:
    import numpy  # noqa: F401
    import PIL  # noqa: F401
    import fontTools  # noqa: F401
except ImportError as e:
    sys.exit("make_assets: %s; install the Debian packages python3-numpy, python3-pil "
             "and fonttools, and run this with /usr/bin/python3" % e)

import font  # noqa: E402
import icons  # noqa: E402
import music  # noqa: E402
import pictures  # noqa: E402
import pixelart  # noqa: E402
import sounds  # noqa: E402
import synth  # noqa: E402
import tunes  # noqa: E402

# Fixed Ogg stream serial numbers, one per tune, so the files never change.
BATTLE_SERIAL = 0x4B455354
GAMEOVER_SERIAL = 0x4F564552


def build(out_root):
    res = os.path.join(out_root, "resources")
    if os.path.isdir(res):
        shutil.rmtree(res)
    os.makedirs(res)

    for rel, c in pictures.all_pictures().items():
        pixelart.save_png(c, os.path.join(res, rel))
    pixelart.save_png(icons.window_icon(), os.path.join(res, icons.WINDOW_ICON))

    for rel, data in sounds.all_sounds().items():
        synth.write_wav(os.path.join(res, rel), data)

    left, right = music.render(tunes.BATTLE, tunes.BATTLE_TEMPO, tunes.BATTLE_SOUND, tunes.CHORDS)
    synth.write_ogg(os.path.join(res, "Audio", "mus_kestrune.ogg"),
                    synth.to_int16([left, right], tunes.BATTLE_SOUND["peak"]), BATTLE_SERIAL)
    left, right = music.render(tunes.GAMEOVER, tunes.GAMEOVER_TEMPO, tunes.GAMEOVER_SOUND, tunes.CHORDS)
    synth.write_ogg(os.path.join(res, "Audio", "mus_gameover.ogg"),
                    synth.to_int16([left, right], tunes.GAMEOVER_SOUND["peak"]), GAMEOVER_SERIAL)

    fonts = os.path.join(res, "Sprites", "UI", "Fonts")
    count = font.make_font(os.path.join(fonts, "defaultV2.ttf"), os.path.join(REPO, "src"))
    with open(os.path.join(fonts, "OFL.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(font.licence_text())

    icon_root = os.path.join(out_root, "packaging", "icons")
    if os.path.isdir(icon_root):
        shutil.rmtree(icon_root)
    for rel, c in icons.all_icons().items():
        pixelart.save_png(c, os.path.join(icon_root, rel))
    icons.save_exe_icon(os.path.join(icon_root, icons.EXE_ICON))
    return count


def main(argv):
    if len(argv) > 2:
        sys.exit("usage: make_assets.py [OUTDIR]")
    out_root = os.path.abspath(argv[1]) if len(argv) == 2 else REPO
    count = build(out_root)
    print("make_assets: wrote %s and %s (font: %d characters)"
          % (os.path.join(out_root, "resources"), os.path.join(out_root, "packaging", "icons"), count))


if __name__ == "__main__":
    main(sys.argv)
