"""Every picture of the game: heart, buttons, enemy, attack bar, slice,
labels and the game-over title.

Hand-drawn pieces (letters, icons, the heart) are pixel maps in the text
files of sprites/; the rest is drawn by the code below. Most pictures are
designed on a grid of two screen pixels a cell, the game's chunky look;
the heart, the cursor and the slash are drawn pixel for pixel.
"""

import math
import os

import numpy as np

import pixelart as pa

HERE = os.path.dirname(os.path.abspath(__file__))
SPRITES = os.path.join(HERE, "sprites")


def load_sheet(name):
    """Reads a sheet of pixel maps: '== NAME ==' lines start a map, '#' lines
    before the first map are comments."""
    maps, current, lines = {}, None, []
    with open(os.path.join(SPRITES, name), encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("== ") and line.endswith(" =="):
                if current is not None:
                    maps[current] = "\n".join(lines)
                current, lines = line[3:-3], []
            elif current is not None:
                lines.append(line)
    if current is not None:
        maps[current] = "\n".join(lines)
    return maps


def word_mask(sheet, word, gap=1, space=3):
    """Sets the letters of word side by side, gap empty cells apart, and
    returns the ink as a boolean array (rows, columns)."""
    pieces = []
    for ch in word:
        if ch == " ":
            height = len(pa.parse_map(next(iter(sheet.values()))))
            pieces.append(np.zeros((height, space), dtype=bool))
        else:
            rows = pa.parse_map(sheet[ch])
            pieces.append(np.array([[c == "#" for c in r] for r in rows]))
    height = max(p.shape[0] for p in pieces)
    out = []
    for i, p in enumerate(pieces):
        if i:
            out.append(np.zeros((height, gap), dtype=bool))
        out.append(p)
    return np.concatenate(out, axis=1)


def paint_mask(c, mask, x, y, colour, scale=1):
    for j, i in zip(*np.nonzero(mask)):
        c[y + j * scale:y + (j + 1) * scale, x + i * scale:x + (i + 1) * scale] = colour


def map_mask(text):
    return np.array([[ch == "#" for ch in row] for row in pa.parse_map(text)])


# ---------------------------------------------------------------- heart

def heart():
    return pa.map_from_text(load_sheet("heart.txt")["heart"], {"#": pa.WHITE})


# -------------------------------------------------------------- buttons

BUTTON_CELLS = (55, 21)          # 110 x 42 pixels
HEART_SLOT = (5, 6)              # cell of the icon: 10, 12 pixels from the corner
BUTTON_COLOURS = {
    # plain: warm orange; highlighted: yellow. (face, shade)
    0: ((255, 132, 28, 255), (150, 62, 10, 255)),
    1: ((255, 236, 56, 255), (168, 128, 8, 255)),
}
BUTTONS = ["FIGHT", "ACT", "ITEM", "MERCY"]
BUTTON_FILES = {"FIGHT": "fightbt", "ACT": "actbt", "ITEM": "itembt", "MERCY": "mercybt"}


def button(word, form):
    """One command button; form 0 is plain, 1 highlighted.

    The highlighted form leaves the icon's cell block empty: the heart is
    drawn there beneath the button and shows through.
    """
    face, shade = BUTTON_COLOURS[form]
    w, h = BUTTON_CELLS
    c = pa.canvas(w, h)
    pa.outline_rect(c, 0, 0, w, h, face)
    # a darker inner line gives the frame some depth
    pa.outline_rect(c, 1, 1, w - 2, h - 2, shade)
    c[1, 1] = c[1, w - 2] = c[h - 2, 1] = c[h - 2, w - 2] = face
    # rounded outer corners
    for x, y in [(0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)]:
        c[y, x] = pa.TRANSPARENT
    ix, iy = HEART_SLOT
    if form == 0:
        icon = map_mask(load_sheet("icons.txt")[word])
        paint_mask(c, icon, ix, iy, face)
    letters = word_mask(load_sheet("font_button.txt"), word)
    left, right = ix + 10, w - 3
    tx = left + (right - left - letters.shape[1]) // 2
    # the word's shadow, one cell down, then the word itself
    paint_mask(c, letters, tx, 8, shade)
    paint_mask(c, letters, tx, 7, face)
    return pa.upscale(c, 2)


# ---------------------------------------------------------------- enemy

ENEMY_CELLS = 75   # drawn stretched to 150 x 150

# tones of each band: deep shadow, shadow, base, light, shine
BAND_TONES = [
    [(14, 14, 20), (30, 30, 40), (48, 48, 60), (74, 74, 92), (132, 132, 156)],   # black
    [(120, 0, 14), (172, 8, 22), (222, 22, 32), (248, 78, 66), (255, 160, 140)],  # red
    [(168, 110, 0), (214, 154, 0), (255, 200, 0), (255, 228, 86), (255, 248, 190)],  # gold
]
OUTLINE = (10, 8, 14)
EYE_WHITE = (255, 255, 255)
EYE_SHADE = (196, 206, 222)


def enemy():
    """A round ball in three horizontal bands with a dark outline and two
    white eyes, lit from the upper left in a few flat tones."""
    n = ENEMY_CELLS
    c = pa.canvas(n, n)
    cx = cy = n / 2.0
    r = n / 2.0 - 1.0
    lx, ly, lz = -0.45, -0.6, 0.66
    ln = math.sqrt(lx * lx + ly * ly + lz * lz)
    lx, ly, lz = lx / ln, ly / ln, lz / ln
    top, bottom = cy - r, cy + r
    band_h = (bottom - top) / 3.0
    # 4 x 4 ordered dither, used to soften the steps between tones
    bayer = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
    for y in range(n):
        for x in range(n):
            dx, dy = (x + 0.5 - cx) / r, (y + 0.5 - cy) / r
            d2 = dx * dx + dy * dy
            if d2 > 1.0:
                continue
            if d2 > (1.0 - 1.6 / r) ** 2:
                c[y, x] = OUTLINE + (255,)
                continue
            dz = math.sqrt(1.0 - d2)
            light = dx * lx + dy * ly + dz * lz
            band = min(2, int((y + 0.5 - top) / band_h))
            level = light + (bayer[y % 4][x % 4] / 16.0 - 0.5) * 0.08
            tone = 0 if level < -0.05 else 1 if level < 0.3 else 2 if level < 0.78 else 3
            if light > 0.99:
                tone = 4
            c[y, x] = BAND_TONES[band][tone] + (255,)
    # a thin dark seam between the bands keeps them crisp
    for k in (1, 2):
        yb = int(round(top + k * band_h))
        for x in range(n):
            if c[yb, x, 3] and tuple(c[yb, x, :3]) != OUTLINE:
                shadow = BAND_TONES[k][0]
                c[yb, x] = shadow + (255,)
    _eyes(c)
    return c


EYE = """
...####...
..#WWWW#..
.#WWWWWW#.
#WWWWWWWW#
#WWWWWWWW#
#WWWWWWWW#
#WWWWWWWW#
#WWWWWWWW#
#WWWWWWSS#
.#WWWSSS#.
..#SSSS#..
...####...
"""


def _eyes(c):
    pal = {"#": OUTLINE + (255,), "W": EYE_WHITE + (255,), "S": EYE_SHADE + (255,)}
    # set a little apart, just under the top band, looking at the player
    pa.stamp_map(c, EYE, pal, 21, 29)
    pa.stamp_map(c, EYE, pal, 42, 29)


# ------------------------------------------------------ attack target bar

TARGET_CELLS = (249, 55)   # stretched to 498 x 110
TARGET_FIELD = (14, 14, 26, 255)
TARGET_ZONES = [
    # (outer edge of the zone as a fraction of the lens, colour), outside in
    (1.00, (22, 30, 58, 255)),
    (0.80, (26, 52, 94, 255)),
    (0.60, (30, 90, 128, 255)),
    (0.42, (40, 140, 146, 255)),
    (0.27, (96, 200, 150, 255)),
    (0.15, (190, 240, 166, 255)),
    (0.07, (250, 255, 226, 255)),
]
TARGET_SEAM = (8, 8, 16, 255)


def _target_zone(u):
    zone = -1
    for k, (edge, _) in enumerate(TARGET_ZONES):
        if u < edge:
            zone = k
    return zone


def target():
    """The FIGHT timing target: a dark field in a white frame, with nested
    lens-shaped bands that brighten toward a white centre line."""
    w, h = TARGET_CELLS
    c = pa.canvas(w, h, TARGET_FIELD)
    cx, cy = (w - 1) // 2, (h - 1) / 2.0
    half_w = (w - 6) / 2.0
    half_h = (h - 4) / 2.0
    for y in range(2, h - 2):
        v = (y - cy) / half_h
        bulge = 0.35 + 0.65 * math.sqrt(max(0.0, 1.0 - v * v))
        for x in range(2, w - 2):
            d = abs(x - cx)
            z = _target_zone(d / (half_w * bulge))
            if z < 0:
                continue
            # a dark seam on the inner edge of each zone keeps the steps crisp
            inner = _target_zone((d - 1.0) / (half_w * bulge)) if d >= 1 else z
            c[y, x] = TARGET_SEAM if inner != z else TARGET_ZONES[z][1]
    # the centre line
    c[2:h - 2, cx] = pa.WHITE
    # ticks along the top and bottom, longer every fourth
    for i in range(-10, 11):
        x = cx + i * 12
        if 2 <= x < w - 2:
            length = 4 if i % 4 == 0 else 2
            c[2:2 + length, x] = pa.WHITE
            c[h - 2 - length:h - 2, x] = pa.WHITE
    pa.outline_rect(c, 0, 0, w, h, pa.WHITE)
    pa.outline_rect(c, 1, 1, w - 2, h - 2, (40, 40, 60, 255))
    return c


# --------------------------------------------------------------- cursor

CURSOR_SIZE = (14, 128)


def cursor(form):
    """The attack cursor: form 0 white with a black core, form 1 the inverse."""
    w, h = CURSOR_SIZE
    black = (0, 0, 0, 255)
    outer, core = (pa.WHITE, black) if form == 0 else (black, pa.WHITE)
    c = pa.canvas(w, h, outer)
    pa.fill_rect(c, 4, 4, w - 8, h - 8, core)
    return c


# ---------------------------------------------------------------- slice

SLICE_SIZE = (30, 92)
# (start, end along the cut, half thickness, core colour, rim colour, alpha, glow)
SLICE_FRAMES = [
    (0.36, 0.64, 1.2, (255, 255, 255), (255, 236, 150), 255, False),   # the cut appears
    (0.14, 0.86, 2.2, (255, 255, 255), (255, 236, 150), 255, False),   # it grows
    (0.00, 1.00, 3.0, (255, 255, 255), (255, 226, 120), 255, False),   # full length
    (0.00, 1.00, 4.4, (255, 255, 255), (255, 255, 210), 255, True),    # the flash
    (0.04, 0.96, 2.4, (255, 244, 214), (255, 190, 110), 170, False),   # fading
    (0.14, 0.86, 1.3, (255, 220, 170), (240, 150, 90), 90, False),     # almost gone
]


def _slash_point(t):
    """A point of the cut, from top right (t = 0) to bottom left (t = 1),
    bowed slightly to the right."""
    w, h = SLICE_SIZE
    x0, y0, x1, y1 = w - 6.0, 3.0, 6.0, h - 3.0
    bow = 5.0 * math.sin(math.pi * t)
    # the bow is perpendicular to the cut
    length = math.hypot(x1 - x0, y1 - y0)
    nx, ny = (y1 - y0) / length, -(x1 - x0) / length
    return x0 + (x1 - x0) * t + nx * bow, y0 + (y1 - y0) * t + ny * bow


def slice_frame(k):
    t0, t1, thick, core, rim, alpha, glow = SLICE_FRAMES[k]
    w, h = SLICE_SIZE
    c = pa.canvas(w, h)
    samples = [i / 400.0 for i in range(401)]
    pts = [_slash_point(t) for t in samples]
    for y in range(h):
        for x in range(w):
            px, py = x + 0.5, y + 0.5
            best, bt = 1e9, 0.0
            for t, (qx, qy) in zip(samples, pts):
                d = (px - qx) ** 2 + (py - qy) ** 2
                if d < best:
                    best, bt = d, t
            if not (t0 <= bt <= t1):
                continue
            # thickness tapers to points at both ends of the visible cut
            s = (bt - t0) / (t1 - t0)
            half = thick * math.sin(math.pi * s) ** 0.8
            d = math.sqrt(best)
            if d <= half * 0.55:
                c[y, x] = core + (alpha,)
            elif d <= half + 0.35:
                c[y, x] = rim + (alpha,)
            elif glow and d <= half + 2.2:
                c[y, x] = (255, 250, 200, 110)
    if glow:
        # sparks thrown off at the flash
        for sx, sy in [(3, 24), (26, 64), (2, 50), (27, 34), (7, 82), (22, 10)]:
            c[sy, sx] = (255, 255, 255, 255)
            for ex, ey in [(sx - 1, sy), (sx + 1, sy), (sx, sy - 1), (sx, sy + 1)]:
                if 0 <= ex < w and 0 <= ey < h and c[ey, ex, 3] < 200:
                    c[ey, ex] = (255, 236, 150, 200)
    return c


# ---------------------------------------------------------------- labels

def miss():
    """MISS in heavy letters, pure white (the game turns it red)."""
    mask = word_mask(load_sheet("font_bold.txt"), "MISS", gap=2)
    c = pa.canvas(mask.shape[1] * 2, mask.shape[0] * 2)
    paint_mask(c, mask, 0, 0, pa.WHITE, 2)
    return c


def small_label(text):
    """HP and KR beside the HP bar: small white letters."""
    mask = word_mask(load_sheet("font_small.txt"), text)
    c = pa.canvas(mask.shape[1] * 2, mask.shape[0] * 2)
    paint_mask(c, mask, 0, 0, pa.WHITE, 2)
    return c


GAMEOVER_SIZE = (600, 212)
TITLE_SCALE = 8
TITLE_SHADOW = (92, 92, 104, 255)
# the letters darken a little toward their feet, in flat steps
TITLE_TONES = [(255, 255, 255, 255)] * 7 + [(232, 232, 240, 255)] * 2 + [(204, 204, 218, 255)] * 2


def gameover():
    """GAME above OVER in big pixel letters with a drop shadow, centred
    in a transparent picture that spans the window's middle 600 pixels."""
    sheet = load_sheet("font_title.txt")
    w, h = GAMEOVER_SIZE
    s = TITLE_SCALE
    c = pa.canvas(w, h)
    lines = [word_mask(sheet, "GAME", gap=2), word_mask(sheet, "OVER", gap=2)]
    y = 4
    for mask in lines:
        x = (w // s - mask.shape[1]) // 2 * s
        paint_mask(c, mask, x + s // 2, y + s // 2, TITLE_SHADOW, s)
        for j in range(mask.shape[0]):
            paint_mask(c, mask[j:j + 1], x, y + j * s, TITLE_TONES[j], s)
        y += (mask.shape[0] + 3) * s
    return c


# -------------------------------------------------------------- the set

def all_pictures():
    """Maps every picture's path under resources/ to its canvas."""
    out = {}
    for word in BUTTONS:
        for form in (0, 1):
            out["Sprites/UI/Buttons/%s_%d.png" % (BUTTON_FILES[word], form)] = button(word, form)
    out["Sprites/UI/Battle/spr_target_0.png"] = target()
    out["Sprites/UI/Battle/spr_targetchoice_0.png"] = cursor(0)
    out["Sprites/UI/Battle/spr_targetchoice_1.png"] = cursor(1)
    for k in range(6):
        out["Sprites/UI/Battle/spr_slice_o_%d.png" % k] = slice_frame(k)
    out["Sprites/UI/spr_gameoverbg_0.png"] = gameover()
    out["Sprites/UI/kr.png"] = small_label("KR")
    out["Sprites/UI/spr_hpname_0.png"] = small_label("HP")
    out["Sprites/Germany/GermanyR1.png"] = enemy()
    out["Sprites/miss.png"] = miss()
    out["Sprites/qz-heart.png"] = heart()
    return out
