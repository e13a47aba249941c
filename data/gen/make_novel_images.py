#!/usr/bin/env python3
"""Writes the drawn pictures of the paged story scene into data/paks/StoryImgs (run from the
repository root): the squad's badge that the field report's last page shows, and a plain page
background and picture that the paged scene's tests show. The report's pages show the foundry yard,
its wreck the morning after and the town, rendered by the engine (make_story_renders.py)."""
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


def badge(x, y):
    # A hexagonal squad badge with a chevron.
    cx, cy = x - 47.5, y - 47.5
    hexagon = abs(cx) <= 44 and abs(cx) * 0.5 + abs(cy) * 0.866 <= 44
    if not hexagon:
        return (0, 0, 0, 0)
    chevron = abs(abs(cx) - (cy + 10)) < 7 and -20 < cy < 24
    return ((240, 200, 60, 255) if chevron else (40, 60, 110, 255))


write_png(OUT + "vt_novel_control.png", W, H, control_room)
write_png(OUT + "vt_novel_reactor.png", 128, 128, reactor)
write_png(OUT + "vt_novel_badge.png", 96, 96, badge)
