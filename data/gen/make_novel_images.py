#!/usr/bin/env python3
"""Writes the drawn pictures of the paged story scene into data/paks/StoryImgs (run from the
repository root): the squad's badge that the field report's last page shows, and a plain page
background and picture that the paged scene's tests show. The report's pages show the foundry yard,
its wreck the morning after and the town, rendered by the engine (make_story_renders.py).

The badge grows to a fifth of the window's height (0.2 of 1080 rows is 216) and as wide as 0.15 of
it (288 columns on a wide one), so it is drawn 288 pixels square, its edges smoothed."""
import math

from pngwrite import write_png

OUT = "data/paks/StoryImgs/"


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


W, H = 320, 180


def control_room(x, y):
    # Rows of amber panels on a dark wall.
    base = mix((30, 34, 38), (18, 20, 24), y / H)
    if 40 <= y < 120 and (x % 40) < 34 and 10 <= x < 310:
        lit = ((x // 40) + (y // 20)) % 3 == 0
        return ((200, 140, 40) if lit else (60, 70, 60)) + (255,)
    return base + (255,)


def reactor(x, y):
    # A glowing core in a ring; transparent outside.
    d = math.hypot(x - 63.5, y - 63.5)
    if d > 62:
        return (0, 0, 0, 0)
    if d > 52:
        return (90, 96, 110, 255)
    return mix((255, 255, 200), (60, 200, 120), d / 52) + (255,)


BADGE = 288
BADGE_UNIT = BADGE / 96  # its shapes are laid out on 96 x 96


def badge_at(x, y):
    # A hexagonal squad badge with a chevron; None outside it.
    cx, cy = x - 48, y - 48
    hexagon = abs(cx) <= 44 and abs(cx) * 0.5 + abs(cy) * 0.866 <= 44
    if not hexagon:
        return None
    chevron = abs(abs(cx) - (cy + 10)) < 7 and -20 < cy < 24
    return (240, 200, 60) if chevron else (40, 60, 110)


def badge(x, y):
    # Four samples a pixel: the mean colour of those inside, their share as the alpha.
    inside = []
    for sy in (0.25, 0.75):
        for sx in (0.25, 0.75):
            colour = badge_at((x + sx) / BADGE_UNIT, (y + sy) / BADGE_UNIT)
            if colour:
                inside.append(colour)
    if not inside:
        return (0, 0, 0, 0)
    return tuple(sum(c[i] for c in inside) / len(inside) for i in range(3)) + (255 * len(inside) / 4,)


write_png(OUT + "vt_novel_control.png", W, H, control_room)
write_png(OUT + "vt_novel_reactor.png", 128, 128, reactor)
write_png(OUT + "vt_novel_badge.png", BADGE, BADGE, badge)
