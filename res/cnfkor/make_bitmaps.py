#!/usr/bin/env python3
"""Draws the bitmaps of CnfKor's test animation into OUTDIR (standard library only; run by
the build, with the Canvas of make_icons.py).

  anim_4018.bmp       the picture shown while no test runs (and the first frame of a run)
  anim_4020.bmp .. anim_4023.bmp
                      the frames that follow while a test runs

Each frame is 48 x 32, 24-bit, on the dialog face colour: two stations joined by a line, and
in frames 4020..4023 a request travelling from the left station to the right one and its
answer coming back, so the picture moves once round every five frames. Every frame differs
from every other one.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_icons import Canvas  # noqa: E402

FRAMES = [4018, 4020, 4021, 4022, 4023]
WIDTH, HEIGHT = 48, 32
FACE = (240, 240, 240)


class WideCanvas(Canvas):
    """A Canvas of WIDTH x HEIGHT pixels (Canvas itself is square)."""

    def __init__(self):
        super().__init__(WIDTH)
        self.px = [[(0, 0, 0, 0)] * WIDTH for _ in range(HEIGHT)]

    def fill(self, inside, rgb):
        n = 4
        for y in range(HEIGHT):
            for x in range(WIDTH):
                hits = 0
                for sy in range(n):
                    for sx in range(n):
                        if inside(x + (sx + 0.5) / n, y + (sy + 0.5) / n):
                            hits += 1
                self._blend(x, y, rgb, hits / (n * n))


def station(c, x0):
    """A small computer: screen, stand, base."""
    c.rect(x0, 7, x0 + 12, 17, (40, 60, 110))
    c.rect(x0 + 1.5, 8.5, x0 + 10.5, 15.5, (120, 190, 250))
    c.rect(x0 + 5, 17, x0 + 7, 20, (90, 90, 90))
    c.rect(x0 + 2, 20, x0 + 10, 22, (70, 70, 70))


def frame(index):
    c = WideCanvas()
    c.rect(0, 0, WIDTH, HEIGHT, FACE)
    station(c, 2)
    station(c, 34)
    c.segment(8, 26, 40, 26, 1.6, (110, 110, 110))
    c.segment(8, 22, 8, 26, 1.6, (110, 110, 110))
    c.segment(40, 22, 40, 26, 1.6, (110, 110, 110))
    if index == 1:
        c.disc(16, 26, 2.6, (250, 170, 30))  # request leaves
    elif index == 2:
        c.disc(32, 26, 2.6, (250, 170, 30))  # request arrives
    elif index == 3:
        c.disc(32, 26, 2.6, (40, 190, 60))  # answer leaves
    elif index == 4:
        c.disc(16, 26, 2.6, (40, 190, 60))  # answer arrives
    return c


def write_bmp(path, canvas):
    stride = (WIDTH * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(HEIGHT)):
        row = bytearray()
        for x in range(WIDTH):
            r, g, b, a = canvas.px[y][x]
            # Blend over the face colour: the bitmap has no transparency.
            r = round(r * a / 255 + FACE[0] * (1 - a / 255))
            g = round(g * a / 255 + FACE[1] * (1 - a / 255))
            b = round(b * a / 255 + FACE[2] * (1 - a / 255))
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        pixels += row
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(header + info + bytes(pixels))
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_bitmaps.py OUTDIR")
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    for index, rid in enumerate(FRAMES):
        write_bmp(os.path.join(outdir, "anim_%d.bmp" % rid), frame(index))


if __name__ == "__main__":
    main()
