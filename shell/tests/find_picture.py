#!/usr/bin/env python3
"""Where a picture stands in a screenshot, pixel for pixel, and what is
around it: finds EXPECTED (raw RGB, W x H) in SHOT (raw RGB, SW x SH) and
prints "X Y DIFFERING EDGE": its place, how many of its pixels differ
there, and how many of the pixels just outside it on its four sides are
black (a margin of black inside the window shows as all of them).

Usage: find_picture.py SHOT.rgb SW SH EXPECTED.rgb W H
Exits 1 when the picture is nowhere near.
"""
import sys

import numpy


def load(path, width, height):
    return numpy.fromfile(path, dtype=numpy.uint8).reshape(height, width, 3)


def main():
    shot = load(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
    want = load(sys.argv[4], int(sys.argv[5]), int(sys.argv[6]))
    h, w = want.shape[:2]
    # An anchor: the expected picture's rarest colour among its non-black
    # pixels; every place the screenshot has it is a candidate.
    flat = want.reshape(-1, 3).astype(numpy.uint32)
    keys = flat[:, 0] << 16 | flat[:, 1] << 8 | flat[:, 2]
    colours, first, counts = numpy.unique(keys, return_index=True, return_counts=True)
    counts[colours == 0] = 1 << 30
    anchor = first[numpy.argmin(counts)]
    ay, ax = divmod(int(anchor), w)
    skeys = shot.astype(numpy.uint32)
    skeys = skeys[:, :, 0] << 16 | skeys[:, :, 1] << 8 | skeys[:, :, 2]
    ys, xs = numpy.nonzero(skeys == keys[anchor])
    best = None
    for sy, sx in list(zip(ys, xs))[:2000]:
        x, y = int(sx) - ax, int(sy) - ay
        if x < 0 or y < 0 or x + w > shot.shape[1] or y + h > shot.shape[0]:
            continue
        differing = int(numpy.any(shot[y:y + h, x:x + w] != want, axis=2).sum())
        if best is None or differing < best[2]:
            best = (x, y, differing)
    if best is None:
        sys.exit("the picture is nowhere in the screenshot")
    x, y, differing = best
    edge = []
    if y > 0:
        edge.append(shot[y - 1, x:x + w])
    if y + h < shot.shape[0]:
        edge.append(shot[y + h, x:x + w])
    if x > 0:
        edge.append(shot[y:y + h, x - 1])
    if x + w < shot.shape[1]:
        edge.append(shot[y:y + h, x + w])
    black = sum(int(numpy.all(e == 0, axis=1).sum()) for e in edge)
    print(x, y, differing, black)


if __name__ == "__main__":
    main()
