#!/usr/bin/env python3
"""Writes the world textures of data/game/Data/Textures (run from the repository root).
Procedural: value noise, bricks, planks, stripes; fixed seeds so the output never changes."""
import math
import os
import random

from pngwrite import write_png

OUT = "data/game/Data/Textures"


def noise_field(size, cells, seed):
    """Tileable value noise in [0, 1]."""
    rnd = random.Random(seed)
    grid = [[rnd.random() for _ in range(cells)] for _ in range(cells)]

    def smooth(t):
        return t * t * (3 - 2 * t)

    def at(x, y):
        fx, fy = x * cells / size, y * cells / size
        x0, y0 = int(fx) % cells, int(fy) % cells
        x1, y1 = (x0 + 1) % cells, (y0 + 1) % cells
        tx, ty = smooth(fx - int(fx)), smooth(fy - int(fy))
        a = grid[y0][x0] + (grid[y0][x1] - grid[y0][x0]) * tx
        b = grid[y1][x0] + (grid[y1][x1] - grid[y1][x0]) * tx
        return a + (b - a) * ty
    return at


def octaves(size, seed, cells=(4, 8, 16, 32)):
    fields = [noise_field(size, c, seed + i) for i, c in enumerate(cells)]

    def at(x, y):
        v, w, total = 0.0, 1.0, 0.0
        for f in fields:
            v += f(x, y) * w
            total += w
            w *= 0.5
        return v / total
    return at


def tint(base, n, amount):
    return tuple(c * (1 - amount + 2 * amount * n) for c in base) + (255,)


S = 128


def ground():
    n = octaves(S, 11)
    return lambda x, y: tint((92, 110, 70), n(x, y), 0.25)


def asphalt():
    n = octaves(S, 21, (8, 16, 32, 64))
    def px(x, y):
        line = 1.0 if (y % 64) in (0, 1) else 0.0
        base = tint((70, 72, 76), n(x, y), 0.2)
        return tuple(c + line * 60 for c in base[:3]) + (255,)
    return px


def bricks():
    n = octaves(S, 31, (16, 32, 64))
    def px(x, y):
        row = y // 16
        off = 16 if row % 2 else 0
        mortar = (y % 16) < 2 or ((x + off) % 32) < 2
        if mortar:
            return (170, 165, 155, 255)
        return tint((150, 78, 58), n(x, y), 0.2)
    return px


def roof():
    n = octaves(S, 41, (8, 16, 32))
    def px(x, y):
        groove = 0.7 if (y % 16) < 2 else 1.0
        return tuple(c * groove for c in tint((120, 50, 40), n(x, y), 0.15)[:3]) + (255,)
    return px


def concrete():
    n = octaves(S, 51, (8, 16, 32, 64))
    return lambda x, y: tint((150, 150, 145), n(x, y), 0.15)


def planks():
    n = octaves(S, 61, (4, 8, 16))
    def px(x, y):
        seam = (x % 32) < 2 or x < 4 or x > S - 5 or y < 4 or y > S - 5
        if seam:
            return (70, 48, 28, 255)
        grain = 0.85 + 0.15 * math.sin(y * 0.35 + n(x, y) * 6)
        return tuple(c * grain for c in (176, 128, 74)) + (255,)
    return px


def bark():
    n = octaves(S, 71, (4, 16, 32))
    return lambda x, y: tint((95, 70, 45), n(x * 4 % S, y), 0.3)


def leaves():
    n = octaves(S, 81, (8, 16, 32, 64))
    return lambda x, y: tint((60, 120, 50), n(x, y), 0.35)


# The skies. The dome lays its texture flat over the whole sky, like a ceiling seen from below,
# repeated in both directions, so each sky tiles both ways: no ramp from one edge to the other
# (that drew a band across the sky wherever two copies met), only tileable noise for its light.
def sky_light(base_low, base_high, seed, size=S):
    """Each texel's base colour: between the two, from a broad tileable noise."""
    n = noise_field(size, 2, seed)
    return lambda x, y: tuple(lo + (hi - lo) * (0.25 + 0.5 * n(x, y)) for lo, hi in zip(base_low, base_high))


def sky():
    n = octaves(S, 91, (4, 8, 16))
    light = sky_light((70, 120, 200), (160, 200, 240), 92)
    def px(x, y):
        base = light(x, y)
        cloud = max(0.0, n(x, y) - 0.55) * 2.2
        return tuple(b + (245 - b) * min(1.0, cloud) for b in base) + (255,)
    return px


def border():
    def px(x, y):
        stripe = ((x + y) // 16) % 2
        glow = 1.0 - abs(y - S / 2) / (S / 2)
        a = int(90 + 140 * glow)
        return ((255, 170, 40, a) if stripe else (255, 90, 20, a))
    return px


def bubble():
    def px(x, y):
        dx, dy = (x - S / 2) / (S / 2), (y - S / 2) / (S / 2)
        r = min(1.0, math.sqrt(dx * dx + dy * dy))
        return (120, 200, 255, int(40 + 150 * r ** 3))
    return px



# The foundry: dark, neutral steel underfoot and a smoky haze above, so the glow of coloured
# saucers keeps its hue over it; the heat is in the self-lit metal and the fires.
def foundry_floor():
    n = octaves(S, 101, (8, 16, 32, 64))
    def px(x, y):
        seam = (x % 64) < 2 or (y % 64) < 2
        rivet = (x % 64 - 6) ** 2 + (y % 64 - 6) ** 2 < 4
        base = tint((78, 76, 73), n(x, y), 0.22)
        if seam:
            return (44, 43, 42, 255)
        if rivet:
            return (108, 105, 100, 255)
        return base
    return px


def metal():
    n = octaves(S, 111, (8, 16, 32))
    def px(x, y):
        ridge = 0.8 + 0.2 * math.cos(x * math.pi / 8)
        return tuple(c * ridge for c in tint((118, 124, 130), n(x, y), 0.12)[:3]) + (255,)
    return px


def rust():
    n = octaves(S, 121, (4, 8, 16, 32, 64))
    def px(x, y):
        v = n(x, y)
        a = max(0.0, min(1.0, (v - 0.4) * 3))
        iron, oxide = (70, 66, 64), (128, 66, 34)
        return tuple(i + (o - i) * a for i, o in zip(iron, oxide)) + (255,)
    return px


def belt():
    n = octaves(S, 131, (16, 32))
    def px(x, y):
        cleat = (y % 16) < 3
        base = tint((40, 40, 42), n(x, y), 0.2)
        return (78, 76, 70, 255) if cleat else base
    return px


def hazard():
    def px(x, y):
        return (220, 170, 30, 255) if ((x + y) // 16) % 2 else (30, 28, 26, 255)
    return px


def molten():
    n = octaves(S, 141, (4, 8, 16, 32))
    def px(x, y):
        v = n(x, y)
        crust = max(0.0, min(1.0, (0.62 - v) * 5))
        hot = (255, 190 + 50 * v, 70 + 90 * v)
        dark = (150, 40, 10)
        return tuple(h + (d - h) * crust for h, d in zip(hot, dark)) + (255,)
    return px


def sky_foundry():
    n = octaves(S, 151, (4, 8, 16))
    light = sky_light((72, 58, 52), (142, 106, 82), 152)
    def px(x, y):
        base = light(x, y)
        smoke = max(0.0, n(x, y) - 0.45) * 1.8
        return tuple(b * (1 - 0.55 * min(1.0, smoke)) for b in base) + (255,)
    return px


# The town at night: a dark sky with small stars. The dome spreads the texture wide, so it is
# finer than the others, and only a slow shade between the stars (each a single texel), which
# keeps it small.
NIGHT = 256


def sky_night():
    rnd = random.Random(171)
    stars = {(rnd.randrange(NIGHT), rnd.randrange(NIGHT)): 110 + rnd.random() * 120 for _ in range(260)}
    light = sky_light((6, 9, 24), (20, 27, 58), 172, NIGHT)
    def px(x, y):
        star = stars.get((x, y), 0)
        return tuple(max(b, star) for b in light(x, y)) + (255,)
    return px


def lamp_glow():
    def px(x, y):
        return (255, 236 - y // 4, 180 - y // 2, 255)
    return px


def window():
    """A lit window at night: warm light behind a cross of dark frames. The frames are thin: the
    play camera shows a window a few pixels wide, where the texture's small mipmaps average them
    into the light, and thick ones turned the panes a dim brown."""
    def px(x, y):
        frame = x < 3 or x > S - 4 or y < 3 or y > S - 4 or abs(x - S // 2) < 2 or abs(y - S // 2) < 2
        if frame:
            return (40, 34, 30, 255)
        return (255, 214 - y // 3, 130 - y // 4, 255)
    return px


def lamp_pool():
    """Across a disc: u runs from its centre (left) to its rim (right)."""
    def px(x, y):
        fall = (1 - x / (S - 1)) ** 2
        return (255, 200, 120, int(150 * fall))
    return px


os.makedirs(OUT, exist_ok=True)
for name, make in [("vt_ground", ground), ("vt_asphalt", asphalt), ("vt_bricks", bricks), ("vt_roof", roof),
                   ("vt_concrete", concrete), ("vt_planks", planks), ("vt_bark", bark), ("vt_leaves", leaves),
                   ("vt_sky", sky), ("vt_border", border), ("vt_bubble", bubble),
                   ("vt_foundry_floor", foundry_floor), ("vt_metal", metal), ("vt_rust", rust), ("vt_belt", belt),
                   ("vt_hazard", hazard), ("vt_molten", molten), ("vt_sky_foundry", sky_foundry),
                   ("vt_lamp_glow", lamp_glow), ("vt_lamp_pool", lamp_pool), ("vt_window", window)]:
    write_png(os.path.join(OUT, name + ".png"), S, S, make())
write_png(os.path.join(OUT, "vt_sky_night.png"), NIGHT, NIGHT, sky_night())
