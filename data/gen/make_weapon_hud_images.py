#!/usr/bin/env python3
"""Writes the HUD images of the five shop weapons into data/game/Data/GUI (run from the
repository root):
- hudWeap<Name>.png (64 x 64), the icon of the HUD's weapon box. The box draws it twice: once
  tinted black, once in its colours rising from the bottom as the weapon recharges, so each icon
  is one bold silhouette: white metal with the weapon's accent, over a dark edge.
- hudArrow<Name>.png (64 x 64), the weapon's mark around the aim mark: arrowheads in the
  weapon's accent, pointing in at the ring of ZV_aimMark.png.
- vt_play_arrows.png (64 x 384), the atlas of skin "ZVplayArrow" (vt_skins_play.xml): the aim
  mark in its first cell, then the five arrows in the order of ARROW_STATES, one cell each. The
  weapons name their arrow picture as the state the arrow widget takes."""
import math

from make_aim_mark import pixel as aim_mark_pixel
from pngwrite import write_png

GUI = "data/game/Data/GUI/"
SIZE = 64
SAMPLES = 4
EDGE = 1.6  # width of the dark edge around every shape, in pixels


# ---- shapes as signed distances (negative inside), in icon pixels ----

def box(px, py, cx, cy, hw, hh, angle=0.0):
    c, s = math.cos(-angle), math.sin(-angle)
    x, y = px - cx, py - cy
    x, y = x * c - y * s, x * s + y * c
    dx, dy = abs(x) - hw, abs(y) - hh
    return math.hypot(max(dx, 0.0), max(dy, 0.0)) + min(max(dx, dy), 0.0)


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def segment(px, py, ax, ay, bx, by, r):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - ax - vx * t, py - ay - vy * t) - r


def triangle(px, py, a, b, c):
    # Distance to a triangle given counter- or clockwise.
    def side(p, q):
        return (q[0] - p[0]) * (py - p[1]) - (q[1] - p[1]) * (px - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    inside = (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    d = min(segment(px, py, *a, *b, 0), segment(px, py, *b, *c, 0), segment(px, py, *c, *a, 0))
    return -d if inside else d


# ---- colours ----

WHITE = (240, 240, 236)
STEEL = (168, 172, 180)
AMBER = (255, 176, 52)      # the HUD's bar colour
DARK_EDGE = (20, 28, 40)

ACCENTS = {
    "TwinCannon": AMBER,
    "RocketPod": (255, 96, 48),
    "ArcCoil": (96, 190, 255),
    "Mortar": (150, 220, 90),
    "PlasmaLance": (210, 120, 255),
}


# Each icon is a list of (distance function, colour); later parts lie over earlier ones.

def twin_cannon(accent):
    return [
        (lambda x, y: box(x, y, 20, 38, 12, 10), STEEL),                  # receiver
        (lambda x, y: box(x, y, 38, 27, 20, 3.2), WHITE),                 # upper barrel
        (lambda x, y: box(x, y, 38, 41, 20, 3.2), WHITE),                 # lower barrel
        (lambda x, y: box(x, y, 57, 27, 2.2, 4.6), accent),               # muzzles
        (lambda x, y: box(x, y, 57, 41, 2.2, 4.6), accent),
        (lambda x, y: box(x, y, 15, 52, 6, 5), STEEL),                    # mount
        (lambda x, y: box(x, y, 20, 34, 7, 2), accent),                   # sight stripe
    ]


def rocket_pod(accent):
    parts = [(lambda x, y: box(x, y, 32, 34, 22, 18), STEEL)]
    for cx in (21, 32, 43):
        for cy in (26, 42):
            parts.append((lambda x, y, cx=cx, cy=cy: circle(x, y, cx, cy, 5.2), DARK_EDGE))
            parts.append((lambda x, y, cx=cx, cy=cy: circle(x, y, cx, cy, 3.4), WHITE))
            parts.append((lambda x, y, cx=cx, cy=cy: circle(x, y, cx, cy, 1.8), accent))
    parts.append((lambda x, y: box(x, y, 32, 14.5, 22, 1.8), accent))    # top rail
    return parts


def arc_coil(accent):
    parts = [(lambda x, y: box(x, y, 14, 32, 6, 14), STEEL)]             # emitter base
    for i in range(5):
        cx = 22 + i * 6.5
        parts.append((lambda x, y, cx=cx: segment(x, y, cx, 20, cx + 4, 44, 2.4), WHITE))
    parts.append((lambda x, y: box(x, y, 37, 19, 17, 1.6), STEEL))        # coil rails
    parts.append((lambda x, y: box(x, y, 37, 45, 17, 1.6), STEEL))
    bolt = [(50, 14), (58, 26), (53, 30), (60, 46), (49, 30), (54, 27)]
    for (ax, ay), (bx, by) in zip(bolt, bolt[1:]):
        parts.append((lambda x, y, ax=ax, ay=ay, bx=bx, by=by: segment(x, y, ax, ay, bx, by, 2.0), accent))
    return parts


def mortar(accent):
    a = math.radians(-50)  # the tube points up and to the right
    return [
        (lambda x, y: box(x, y, 30, 54, 20, 3.5), STEEL),                  # base plate
        (lambda x, y: segment(x, y, 24, 52, 16, 40, 2.2), STEEL),          # bipod
        (lambda x, y: box(x, y, 30, 36, 19, 7, a), WHITE),                 # tube
        (lambda x, y: box(x, y, 30 + 16 * math.cos(a), 36 + 16 * math.sin(a), 4, 8.4, a), accent),  # muzzle ring
        (lambda x, y: circle(x, y, 52, 12, 5), accent),                    # the shell in flight
        (lambda x, y: circle(x, y, 26, 42, 3.5), STEEL),                   # pivot
    ]


def plasma_lance(accent):
    return [
        (lambda x, y: segment(x, y, 8, 50, 40, 22, 3.4), STEEL),           # shaft
        (lambda x, y: box(x, y, 17, 42, 7, 4, math.radians(-41)), WHITE),  # grip guard
        (lambda x, y: triangle(x, y, (36, 18), (46, 28), (57, 7)), WHITE),  # blade
        (lambda x, y: circle(x, y, 41, 23, 5.5), accent),                  # charge orb
        (lambda x, y: circle(x, y, 41, 23, 2.4), WHITE),
    ]


ICONS = {
    "TwinCannon": twin_cannon,
    "RocketPod": rocket_pod,
    "ArcCoil": arc_coil,
    "Mortar": mortar,
    "PlasmaLance": plasma_lance,
}


def render(parts):
    def pixel(x, y):
        acc = [0.0, 0.0, 0.0]
        cover = 0.0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                px, py = x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES
                colour = None
                nearest = 1e9
                for dist, col in parts:
                    d = dist(px, py)
                    nearest = min(nearest, d)
                    if d <= 0.0:
                        colour = col
                if colour is None:
                    if nearest <= EDGE:
                        colour = DARK_EDGE
                    else:
                        continue
                for i in range(3):
                    acc[i] += colour[i]
                cover += 1.0
        if cover == 0.0:
            return (0, 0, 0, 0)
        n = SAMPLES * SAMPLES
        return (acc[0] / cover, acc[1] / cover, acc[2] / cover, round(255 * cover / n))
    return pixel


# ---- the arrows: arrowheads around the aim ring (radius 19), pointing in ----

ARROW_LAYOUTS = {
    "TwinCannon": [0, 180],                    # left and right
    "RocketPod": [90, 210, 330],               # three, one from below
    "ArcCoil": [45, 135, 225, 315],            # the four diagonals
    "Mortar": [270],                           # one from above: the shell falls
    "PlasmaLance": [90, 270],                  # above and below
}


def arrowhead(px, py, angle_deg):
    # Tip at radius 23, base at radius 30, pointing at the centre.
    a = math.radians(angle_deg)
    ux, uy = math.cos(a), math.sin(a)
    vx, vy = -uy, ux
    c = 31.5
    tip = (c + ux * 23.5, c + uy * 23.5)
    b1 = (c + ux * 30.5 + vx * 5.5, c + uy * 30.5 + vy * 5.5)
    b2 = (c + ux * 30.5 - vx * 5.5, c + uy * 30.5 - vy * 5.5)
    return triangle(px, py, tip, b1, b2)


def arrow_parts(name):
    accent = ACCENTS[name]
    return [(lambda x, y, a=a: arrowhead(x, y, a), accent) for a in ARROW_LAYOUTS[name]]


# The order of the arrow cells in vt_play_arrows.png, after the aim mark's.
ARROW_STATES = ["TwinCannon", "RocketPod", "ArcCoil", "Mortar", "PlasmaLance"]


def atlas_pixel(arrows):
    def pixel(x, y):
        cell, ly = divmod(y, SIZE)
        if cell == 0:
            return aim_mark_pixel(x, ly)
        return arrows[cell - 1](x, ly)
    return pixel


if __name__ == "__main__":
    for name, make in ICONS.items():
        write_png(GUI + "hudWeap" + name + ".png", SIZE, SIZE, render(make(ACCENTS[name])))
    arrows = {name: render(arrow_parts(name)) for name in ARROW_STATES}
    for name, pixel in arrows.items():
        write_png(GUI + "hudArrow" + name + ".png", SIZE, SIZE, pixel)
    write_png(GUI + "vt_play_arrows.png", SIZE, SIZE * (1 + len(ARROW_STATES)),
              atlas_pixel([arrows[n] for n in ARROW_STATES]))
