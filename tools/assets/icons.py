"""The game's icon for desktop menus: the player's red heart, as the game
shows it, at the sizes of the hicolor icon theme.

The heart is a 16 x 16 pixel map, so every size is a whole multiple of it,
enlarged pixel for pixel: sharp at every size and the same bytes each run.
"""

import numpy as np

import pictures
import pixelart as pa

ICON_NAME = "kestrune"
ICON_SIZES = [16, 32, 48, 64, 128, 256]
HEART_RED = (255, 0, 0, 255)   # the colour the game gives the white heart


def red_heart():
    c = pictures.heart()
    white = np.all(c == (255, 255, 255, 255), axis=2)
    c[white] = HEART_RED
    return c


def all_icons():
    """Maps every icon's path under the icon folder to its canvas."""
    heart = red_heart()
    base = heart.shape[0]
    out = {}
    for size in ICON_SIZES:
        assert size % base == 0, size
        out["hicolor/%dx%d/apps/%s.png" % (size, size, ICON_NAME)] = pa.upscale(heart, size // base)
    return out
