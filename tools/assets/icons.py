"""The game's icon: the player's red heart, as the game shows it, at the
sizes of the hicolor icon theme for desktop menus, once more under
resources/ for the window (the game sets it as the window's icon), as a
Windows icon file for the exe (tools/windows), and at the sizes a web app
manifest asks for (tools/web: the installed page's icons).

The heart is a 16 x 16 pixel map, so every size is a whole multiple of it,
enlarged pixel for pixel: sharp at every size and the same bytes each run.
"""

import os

import numpy as np
from PIL import Image

import pictures
import pixelart as pa

ICON_NAME = "kestrune"
ICON_SIZES = [16, 32, 48, 64, 128, 256]
HEART_RED = (255, 0, 0, 255)   # the colour the game gives the white heart
WINDOW_ICON = "Sprites/UI/kestrune_icon.png"  # under resources/, read by the game
WINDOW_ICON_SIZE = 64          # docks and task bars scale it as they need
EXE_ICON = "kestrune.ico"      # under packaging/icons/, linked into kestrune.exe
EXE_ICON_SIZES = [16, 32, 48, 256]  # what Windows' shell asks an exe for
WEB_ICON_SIZES = [192, 512]    # what browsers ask an installable page for


def red_heart():
    c = pictures.heart()
    white = np.all(c == (255, 255, 255, 255), axis=2)
    c[white] = HEART_RED
    return c


def icon(size):
    heart = red_heart()
    assert size % heart.shape[0] == 0, size
    return pa.upscale(heart, size // heart.shape[0])


def window_icon():
    return icon(WINDOW_ICON_SIZE)


def save_exe_icon(path):
    """Writes the Windows icon file: one PNG-compressed image per size,
    each enlarged pixel for pixel (PIL takes a given image of the right
    size as it is, and writes no time stamp)."""
    frames = [Image.fromarray(pa.clean_transparent(icon(size)), "RGBA") for size in EXE_ICON_SIZES]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames[-1].save(path, format="ICO", sizes=[(n, n) for n in EXE_ICON_SIZES],
                    append_images=frames[:-1])


def all_icons():
    """Maps every icon's path under the icon folder to its canvas."""
    heart = red_heart()
    base = heart.shape[0]
    out = {}
    for size in ICON_SIZES:
        assert size % base == 0, size
        out["hicolor/%dx%d/apps/%s.png" % (size, size, ICON_NAME)] = pa.upscale(heart, size // base)
    for size in WEB_ICON_SIZES:
        assert size % base == 0, size
        out["web/%s-%d.png" % (ICON_NAME, size)] = pa.upscale(heart, size // base)
    return out
