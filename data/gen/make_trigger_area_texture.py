#!/usr/bin/env python3
"""Writes the two textures of the trigger-area disc (run from the repository root); u runs from the
disc's centre (0) to its rim (1).
- data/game/Data/Textures/zv_trigger_stripes.png: white stripes across u with soft edges over a
  faint fill, so the disc's colour tints it and the u scroll moves the stripes from the centre to
  the rim.
- data/game/Data/Textures/zv_trigger_rim.png: the rim, clear inside, then a bright pale cyan band
  between two dark edges, so the ring stands out from bright ground and dark alike."""
import math

from pngwrite import write_png

STRIPES = "data/game/Data/Textures/zv_trigger_stripes.png"
RIM = "data/game/Data/Textures/zv_trigger_rim.png"
SIZE = 64

# Where the rim's parts lie across u: the inner dark edge, the bright band, the outer dark edge.
INNER_EDGE, BAND, OUTER_EDGE = 0.80, 0.85, 0.95
BRIGHT = (205, 255, 255)
DARK = (10, 20, 28)


def stripe(x, _y):
    # One stripe per texture width: a raised cosine, tileable in u.
    t = 0.5 + 0.5 * math.cos(2 * math.pi * x / SIZE)
    alpha = 60 + 195 * t ** 3
    return (255, 255, 255, alpha)


def rim(x, _y):
    u = (x + 0.5) / SIZE
    if u < INNER_EDGE:
        return (0, 0, 0, 0)
    if u < BAND or u >= OUTER_EDGE:
        return DARK + (200,)
    return BRIGHT + (255,)


if __name__ == "__main__":
    write_png(STRIPES, SIZE, SIZE, stripe)
    write_png(RIM, SIZE, 4, rim)
