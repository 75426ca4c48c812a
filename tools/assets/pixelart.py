"""Small pixel-art toolkit: RGBA canvases, text pixel maps and PNG output.

A canvas is a numpy array of shape (height, width, 4), dtype uint8, RGBA.
Fully transparent pixels are always stored as (0, 0, 0, 0) so that the
files carry no hidden colour in their invisible parts.
"""

import os

import numpy as np
from PIL import Image

TRANSPARENT = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)


def canvas(width, height, colour=TRANSPARENT):
    c = np.zeros((height, width, 4), dtype=np.uint8)
    c[:, :] = colour
    return c


def parse_map(text):
    """Turns a multi-line pixel map into a list of equal-length rows.

    Blank lines at the start and the end are dropped, and so is the
    indentation common to all rows, so maps can be written indented
    inside the Python sources.
    """
    lines = text.split("\n")
    while lines and not lines[0].strip():
        lines.pop(0)
    while lines and not lines[-1].strip():
        lines.pop()
    indent = min(len(l) - len(l.lstrip(" ")) for l in lines if l.strip())
    rows = [l[indent:].rstrip() for l in lines]
    width = max(len(r) for r in rows)
    return [r.ljust(width, ".") for r in rows]


def map_size(text):
    rows = parse_map(text)
    return len(rows[0]), len(rows)


def stamp_map(c, text, palette, x=0, y=0, scale=1):
    """Draws a pixel map onto canvas c with its top-left corner at (x, y).

    Each character of the map is looked up in palette (a dict from
    character to RGBA colour); characters not in the palette (such as
    '.') leave the canvas as it is. With scale > 1 every map cell becomes
    a scale x scale block.
    """
    rows = parse_map(text)
    for j, row in enumerate(rows):
        for i, ch in enumerate(row):
            if ch in palette:
                x0, y0 = x + i * scale, y + j * scale
                c[y0:y0 + scale, x0:x0 + scale] = palette[ch]
    return c


def map_from_text(text, palette, scale=1):
    w, h = map_size(text)
    return stamp_map(canvas(w * scale, h * scale), text, palette, 0, 0, scale)


def mask_to_map(mask, on="#", off="."):
    return "\n".join("".join(on if v else off for v in row) for row in mask)


def fill_rect(c, x, y, w, h, colour):
    c[y:y + h, x:x + w] = colour


def outline_rect(c, x, y, w, h, colour, thickness=1):
    t = thickness
    fill_rect(c, x, y, w, t, colour)
    fill_rect(c, x, y + h - t, w, t, colour)
    fill_rect(c, x, y, t, h, colour)
    fill_rect(c, x + w - t, y, t, h, colour)


def upscale(c, factor):
    """Nearest-neighbour enlargement: each pixel becomes a factor x factor block."""
    return np.repeat(np.repeat(c, factor, axis=0), factor, axis=1)


def clean_transparent(c):
    """Makes every pixel with alpha 0 exactly (0, 0, 0, 0)."""
    c[c[:, :, 3] == 0] = TRANSPARENT
    return c


def save_png(c, path):
    """Writes canvas c as a 32-bit RGBA PNG with no metadata.

    PIL writes no time stamp or text chunk unless asked, so the same
    canvas always gives the same bytes.
    """
    os.makedirs(os.path.dirname(path), exist_ok=True)
    c = clean_transparent(np.ascontiguousarray(c, dtype=np.uint8))
    Image.fromarray(c, "RGBA").save(path, format="PNG", optimize=False,
                                    compress_level=9)
