#!/usr/bin/env python3
"""Writes the challenge list's and the garage's images into data/game/Data/GUI (run from the
repository root): the skin atlas vt_challenge.png, the lock, the five weapon icons and the "no
weapon" one, and the nine upgrade pictures."""
import math

from pngwrite import write_png

OUT = "data/game/Data/GUI/"


CLEAR = (0, 0, 0, 0)


def disc(x, y, cx, cy, r):
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r


def shade(colour, f):
    return tuple(max(0, min(255, int(c * f))) for c in colour[:3]) + (colour[3] if len(colour) > 3 else 255,)


# A 3 x 5 pixel font for the few letters the badges need.
GLYPHS = {
    "N": ["101", "111", "111", "111", "101"],
    "E": ["111", "100", "110", "100", "111"],
    "W": ["101", "101", "111", "111", "101"],
}


def text_pixel(text, x, y, left, top, scale):
    gx = (x - left) // scale
    gy = (y - top) // scale
    if x < left or y < top or gy >= 5:
        return False
    index, col = divmod(gx, 4)
    if index >= len(text) or col == 3:
        return False
    return GLYPHS[text[index]][gy][col] == "1"


# ---- the skin atlas (256 x 144) ----

MEDALS = [(70, 70, 80), (60, 110, 170), (176, 110, 50), (200, 205, 215), (235, 190, 40)]


def medal_cell(kind, x, y):
    cx = cy = 20
    if not disc(x, y, cx, cy, 17):
        return CLEAR
    base = MEDALS[kind]
    if disc(x, y, cx, cy, 14):
        if kind == 0:
            # a small padlock: shackle and body
            body = 13 <= x <= 26 and 19 <= y <= 29
            shackle = disc(x, y, 20, 17, 6) and not disc(x, y, 20, 17, 3.5) and y <= 19
            return (30, 30, 34, 255) if body or shackle else (*base, 255)
        # a star on the medals, a plain centre on the open challenge
        if kind >= 2:
            ang = math.atan2(y + 0.5 - cy, x + 0.5 - cx)
            rad = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            star = 5 + 4 * math.cos(5 * ang)
            if rad < star:
                return (*shade(base, 1.25)[:3], 255)
        return (*base, 255)
    return (*shade(base, 0.6)[:3], 255)


def new_badge(x, y):
    if text_pixel("NEW", x, y, 6, 3, 2):
        return (40, 20, 0, 255)
    edge = x in (0, 45) or y in (0, 15)
    return (255, 230, 40, 255) if not edge else (200, 140, 0, 255)


def arrow(x, y, right, lit):
    base = (70, 110, 160) if lit else (40, 64, 96)
    border = x in (0, 23) or y in (0, 27)
    if border:
        return (200, 210, 230, 255)
    ax = 23 - x if right else x
    # a triangle pointing to the side
    if 7 <= ax <= 16 and abs(y - 13.5) <= (ax - 7) * 0.9:
        return (255, 255, 255, 255)
    return (*base, 255)


def panel_colour(x, y):
    # dark fill under the item pictures, light rim: tinted by the widget colour
    rim = min(x, y, 63 - x, 63 - y)
    return (40, 46, 56, 255) if rim >= 3 else (200, 200, 200, 255)


def sel_box(x, y):
    rim = min(x, y, 63 - x, 63 - y)
    if rim < 4:
        return (255, 200, 40, 255)
    return CLEAR


def atlas(x, y):
    if y < 40:
        if x < 200:
            return medal_cell(x // 40, x % 40, y)
        return CLEAR
    if y < 80:
        if x < 46 and y < 56:
            return new_badge(x, y - 40)
        if 64 <= x < 160 and y < 68:
            i = (x - 64) // 24
            return arrow((x - 64) % 24, y - 40, i >= 2, i % 2 == 1)
        return CLEAR
    if y < 144:
        if x < 64:
            return panel_colour(x, y - 80)
        if x < 128:
            return sel_box(x - 64, y - 80)
        return CLEAR
    return CLEAR


write_png(OUT + "vt_challenge.png", 256, 144, atlas)


# ---- the lock (128 x 128) ----

def lock(x, y):
    body = 28 <= x <= 99 and 56 <= y <= 112
    shackle = disc(x, y, 64, 52, 30) and not disc(x, y, 64, 52, 20) and y <= 58
    hole = disc(x, y, 64, 78, 7) or (61 <= x <= 66 and 78 <= y <= 98)
    if body:
        if hole:
            return (30, 20, 10, 255)
        return (230, 150, 30, 255) if x < 64 else (200, 120, 20, 255)
    if shackle:
        return (180, 185, 195, 255)
    return CLEAR


write_png(OUT + "Zv_Locked.png", 128, 128, lock)


# ---- the weapon icons (64 x 64) ----

def icon_back(x, y):
    if not disc(x, y, 32, 32, 30):
        return CLEAR
    return (40, 50, 64, 255) if disc(x, y, 32, 32, 28) else (150, 160, 175, 255)


def along(x, y, ax, ay, bx, by):
    """Pixel centre in the frame of the line a -> b: distance along it from a (0 at a, 1 at b) and
    the distance across it, in pixels."""
    dx, dy = bx - ax, by - ay
    length = math.hypot(dx, dy)
    px, py = x + 0.5 - ax, y + 0.5 - ay
    return (px * dx + py * dy) / (length * length), abs(px * dy - py * dx) / length


def gatling(x, y):
    # The twin cannon as the play shows it: two barrels side by side out of a breech block, their
    # muzzles ringed in orange.
    breech = 10 <= x <= 24 and 18 <= y <= 46
    sight = 14 <= x <= 22 and 29 <= y <= 35
    barrel = next((i for i in range(2) if abs(y + 0.5 - (24 + 16 * i)) <= 4), None)
    if breech:
        return (255, 160, 40, 255) if sight else (120, 120, 130, 255)
    if barrel is not None and 24 < x <= 54:
        if x >= 50:
            return (255, 160, 40, 255)
        return (220, 220, 230, 255)
    return icon_back(x, y)


ROCKET_X = (17, 27, 37, 47)


def rocket(x, y):
    # The pod and its salvo of four: a box of four tubes below, four rockets climbing out of it,
    # each a little higher than the one before, each with its flame.
    pod = 10 <= x <= 54 and 40 <= y <= 52
    for i, cx in enumerate(ROCKET_X):
        top = 10 + 4 * (3 - i)
        body = abs(x + 0.5 - cx) <= 3 and top + 6 <= y <= top + 18
        nose = top <= y < top + 6 and abs(x + 0.5 - cx) <= (y + 1 - top) * 0.5
        flame = top + 19 <= y <= top + 24 and abs(x + 0.5 - cx) <= (top + 24 - y) * 0.45
        if nose:
            return (230, 60, 40, 255)
        if body:
            return (230, 230, 235, 255)
        if flame and not pod:
            return (255, 190, 40, 255)
    if pod:
        mouth = any(abs(x + 0.5 - cx) <= 3 for cx in ROCKET_X) and y <= 42
        return (40, 40, 48, 255) if mouth else (120, 120, 130, 255)
    return icon_back(x, y)


def flak(x, y):
    # The arc coil: a coil of windings around a core on its mount, and the blue arc it throws
    # from its end, as the play shows it.
    mount = 10 <= x <= 20 and 22 <= y <= 44
    core = 20 < x <= 42 and 24 <= y <= 42
    winding = core and (x - 21) % 5 < 3
    # The arc: a zigzag from the coil's end to the right.
    points = [(42, 33), (47, 19), (51, 37), (57, 23)]
    arc = any(0.0 <= t <= 1.0 and d <= 2.2 for t, d in
              (along(x, y, *points[i], *points[i + 1]) for i in range(len(points) - 1)))
    if arc:
        return (110, 190, 255, 255)
    if winding:
        return (220, 220, 230, 255)
    if core:
        return (70, 110, 160, 255)
    if mount:
        return (120, 120, 130, 255)
    return icon_back(x, y)


def mortar(x, y):
    # A stubby tube raised steeply toward the upper right on a base plate, its shell in the air.
    t, d = along(x, y, 22, 46, 40, 18)
    tube = 0.0 <= t <= 1.0 and d <= 6.5
    muzzle = 0.82 <= t <= 1.0 and d <= 7.5
    plate = 13 <= x <= 43 and 47 <= y <= 51
    bl, bd = along(x, y, 33, 30, 42, 46)
    bipod = 0.0 <= bl <= 1.0 and bd <= 1.5
    shell = disc(x, y, 50, 12, 4.5)
    trail = any(disc(x, y, 43 + 2 * i, 17 - 2.5 * i, 1.2) for i in (0, 1)) and not shell
    if shell:
        return (255, 150, 30, 255)
    if trail:
        return (255, 210, 120, 255)
    if muzzle:
        return (120, 120, 130, 255)
    if tube:
        return (220, 220, 230, 255)
    if plate or bipod:
        return (120, 120, 130, 255)
    return icon_back(x, y)


def lance(x, y):
    # A jousting lance of plasma across the icon: grip and hand guard at the lower left, a long
    # tapering cone, and a glowing point at the upper right.
    t, d = along(x, y, 12, 52, 53, 11)
    grip = 0.0 <= t <= 0.2 and d <= 2.5
    guard = 0.2 <= t <= 0.32 and d <= 3 + (t - 0.2) * 60
    cone = 0.32 <= t <= 0.92 and d <= 6.5 * (0.92 - t) / 0.6
    glow = disc(x, y, 48, 16, 6.5)
    if guard:
        return (120, 120, 130, 255)
    if grip:
        return (120, 120, 130, 255)
    if cone:
        return (220, 220, 230, 255) if d > 1.5 or t < 0.7 else (255, 240, 255, 255)
    if disc(x, y, 48, 16, 3):
        return (255, 240, 255, 255)
    if glow:
        return (200, 110, 255, 255)
    return icon_back(x, y)


def no_weapon(x, y):
    # No weapon: a bare turret ring, nothing in it, under a struck-through circle.
    rad = math.hypot(x + 0.5 - 32, y + 0.5 - 32)
    _, slash = along(x, y, 18, 46, 46, 18)
    if 17 <= rad <= 21 or (rad < 19 and slash <= 2.2):
        return (215, 70, 55, 255)
    if 8 <= rad <= 11:
        return (120, 120, 130, 255)
    return icon_back(x, y)


for name, fn in [("WNoneL", no_weapon), ("WGatlingL", gatling), ("WRocketL", rocket), ("WFlakL", flak),
                 ("WShieldL", mortar),
                 ("WTimeSL", lance)]:
    write_png(OUT + name + ".png", 64, 64, fn)


# ---- the upgrade pictures (64 x 64): the part, and one to three level bars ----

def level_bars(x, y, level):
    for i in range(level):
        if 6 + 9 * i <= x <= 12 + 9 * i and 52 <= y <= 58:
            return True
    return False


def turret(x, y, level):
    if level_bars(x, y, level):
        return (255, 160, 30, 255)
    dome = disc(x, y, 30, 34, 14) and y <= 34
    base = 12 <= x <= 48 and 34 <= y <= 42
    barrel = 38 <= x <= 58 and 24 - level <= y <= 28 + level
    if dome or base:
        return (150, 165, 140, 255)
    if barrel:
        return (200, 205, 210, 255)
    return (30, 36, 44, 255)


def core(x, y, level):
    if level_bars(x, y, level):
        return (255, 160, 30, 255)
    d = abs(x - 31.5) + abs(y - 28.5)
    if d <= 18:
        glow = 1.0 - d / 22.0
        return (int(60 + 120 * glow * level / 3), int(160 + 90 * glow), 255, 255)
    if d <= 21:
        return (180, 190, 200, 255)
    return (30, 36, 44, 255)


def track(x, y, level):
    if level_bars(x, y, level):
        return (255, 160, 30, 255)
    belt = 6 <= x <= 57 and 18 <= y <= 42
    inner = 9 <= x <= 54 and 21 <= y <= 39
    wheel = any(disc(x, y, 14 + 12 * i, 30, 5) for i in range(4))
    if wheel:
        return (200, 200, 210, 255)
    if belt and not inner:
        return (110, 110, 115, 255) if (x // 3) % 2 else (80, 80, 85, 255)
    if inner:
        return (50, 55, 60, 255)
    return (30, 36, 44, 255)


for name, fn in [("ZV_pTur", turret), ("ZV_pCore", core), ("ZV_pTrack", track)]:
    for level in (1, 2, 3):
        write_png(OUT + name + str(level) + ".png", 64, 64, lambda x, y, f=fn, l=level: f(x, y, l))
