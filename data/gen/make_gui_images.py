#!/usr/bin/env python3
"""Writes the small GUI images of data/game/Data/GUI (run from the repository root)."""

from pngwrite import write_png


def pointer(x, y):
    # An arrow: a filled triangle with a dark outline, tip at (0, 0).
    inside = x <= y * 0.62 and y < 22
    edge = inside and (x >= y * 0.62 - 1.5 or x <= 0 or y >= 21)
    stem = 5 <= x <= 8 and 14 <= y <= 27 and x - 5 <= (y - 14) * 0.3 + 2
    if edge:
        return (20, 20, 30, 255)
    if inside or stem:
        return (250, 250, 250, 255)
    return (0, 0, 0, 0)


def button(x, y):
    # 96x32 atlas: the normal look, the highlighted one, and the disabled one: a flat grey face
    # behind a dim border with a dark diagonal hatch, so a button that takes no press never reads
    # as one that does.
    face = x // 32
    border = x % 32 in (0, 31) or y in (0, 31)
    if face == 2:
        if border:
            return (92, 94, 98, 255)
        hatch = (x % 32 + y) % 6 in (0, 1)
        return (*((44, 45, 48) if hatch else (62, 64, 68)), 255)
    base = (40, 64, 96) if face == 0 else (70, 110, 160)
    return (*((200, 210, 230) if border else base), 255)


write_png("data/game/Data/GUI/vt_white.png", 8, 8, lambda x, y: (255, 255, 255, 255))
write_png("data/game/Data/GUI/vt_pointer.png", 32, 32, pointer)
write_png("data/game/Data/GUI/vt_button.png", 96, 32, button)
