#!/usr/bin/python3
"""A rectangle of an X window dump (xwd) as raw 8-bit R, G, B bytes, row by row.

usage: xwd -id WINDOW -silent | xwd-rgb.py X Y W H > region.rgb

Each channel's value is taken through the dump's colour map, as the screen
shows it, and cut to 8 bits: on a 30-bit screen (10 bits a channel) a
colour drawn as 8 bits reads back as drawn, where ImageMagick's reading
rounds some levels one lower. Only dumps of 32 bits a pixel with a channel
mask each (TrueColor and DirectColor windows of 24 and 30 bits) are read.
Dump a window (xwd -id) rather than the root: with windows of several
depths on the screen, xwd -root composes a 24-bit picture.
"""
import struct
import sys

import numpy as np

HEADER_FIELDS = 25  # 32-bit big-endian numbers at the start of the file
COLOUR_ENTRY = ">IHHHBB"  # pixel, red, green, blue (16 bits each), flags, pad
COLOUR_BYTES = struct.calcsize(COLOUR_ENTRY)


def colour_map(data, offset, count):
    """The red, green and blue 16-bit levels of each entry, in order."""
    entries = [struct.unpack_from(COLOUR_ENTRY, data, offset + COLOUR_BYTES * i)
               for i in range(count)]
    return [np.array([entry[1 + c] for entry in entries], dtype=np.uint32) for c in range(3)]


def main():
    x, y, w, h = (int(arg) for arg in sys.argv[1:5])
    data = sys.stdin.buffer.read()
    header = struct.unpack(">%dI" % HEADER_FIELDS, data[:4 * HEADER_FIELDS])
    header_size, height = header[0], header[5]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    masks, colours = header[14:17], header[19]
    if bits_per_pixel != 32 or 0 in masks:
        sys.exit("xwd-rgb.py: only 32-bit dumps with channel masks are read")
    levels = colour_map(data, header_size, colours)
    words = np.frombuffer(data, dtype="<u4" if byte_order == 0 else ">u4",
                          count=height * bytes_per_line // 4,
                          offset=header_size + COLOUR_BYTES * colours)
    region = words.reshape(height, bytes_per_line // 4)[y:y + h, x:x + w]
    channels = []
    for mask, level in zip(masks, levels):
        shift = (mask & -mask).bit_length() - 1
        bits = bin(mask).count("1")
        index = (region & mask) >> shift
        if len(level) >= 1 << bits:
            channels.append(level[index] >> 8)
        else:  # no colour map in the dump: the value's top 8 bits
            channels.append(index >> (bits - 8))
    sys.stdout.buffer.write(np.stack(channels, axis=-1).astype(np.uint8).tobytes())


if __name__ == "__main__":
    main()
