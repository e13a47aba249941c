#!/usr/bin/env python3
"""Writes the story images (run from the repository root): the character poses of the cutscenes
into data/paks/Char, their backgrounds and pictures into data/paks/StoryImgs. Flat shapes with
soft edges, drawn in plain Python; fixed seeds, so the output never changes. The pictures of the
play's town by day and by night, the foundry yard and the saucers are rendered by the engine
instead (make_story_renders.py).

A background fills the window, so it is drawn with as many rows as a 1080-row window gives it
(its shapes laid out on 640 x 360 and drawn three times as fine) and stored as JPEG, which keeps a
picture without transparency small; the poses and the inset pictures are shown at their own size
and keep PNG. Needs the ffmpeg program for the JPEG (apt-get install ffmpeg)."""
import math
import os
import random
import struct
import subprocess
import tempfile
import zlib

CHAR_DIR = "data/paks/Char"
STORY_DIR = "data/paks/StoryImgs"


class Canvas:
    """An RGBA image of floats 0..1, drawn with coverage-blended shapes. Shapes are given on a
    w x h layout; the image has `scale` pixels for each unit of it."""

    def __init__(self, w, h, colour=(0, 0, 0, 0), scale=1):
        self.scale = scale
        self.w, self.h = w * scale, h * scale
        self.px = [list(colour) for _ in range(self.w * self.h)]

    def blend(self, x, y, colour, cover):
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        p = self.px[y * self.w + x]
        a = colour[3] * min(1.0, cover) if len(colour) > 3 else min(1.0, cover)
        out_a = a + p[3] * (1 - a)
        if out_a <= 0:
            return
        for i in range(3):
            p[i] = (colour[i] * a + p[i] * p[3] * (1 - a)) / out_a
        p[3] = out_a

    def region(self, x0, y0, x1, y1):
        for y in range(max(0, int(y0) - 1), min(self.h, int(y1) + 2)):
            for x in range(max(0, int(x0) - 1), min(self.w, int(x1) + 2)):
                yield x, y

    def fill(self, colour_at):
        k = self.scale
        for y in range(self.h):
            for x in range(self.w):
                self.blend(x, y, colour_at(x / k, y / k), 1.0)

    def ellipse(self, cx, cy, rx, ry, colour, rotation=0.0):
        k = self.scale
        cx, cy, rx, ry = cx * k, cy * k, rx * k, ry * k
        c, s = math.cos(rotation), math.sin(rotation)
        r = max(rx, ry)
        for x, y in self.region(cx - r, cy - r, cx + r, cy + r):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            u, v = (dx * c + dy * s) / rx, (-dx * s + dy * c) / ry
            d = math.sqrt(u * u + v * v)
            # Distance to the edge in pixels, roughly.
            self.blend(x, y, colour, (1 - d) * min(rx, ry) + 0.5)

    def polygon(self, points, colour):
        points = [(x * self.scale, y * self.scale) for x, y in points]
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        n = len(points)
        for x, y in self.region(min(xs), min(ys), max(xs), max(ys)):
            px, py = x + 0.5, y + 0.5
            inside = False
            best = 1e9
            for i in range(n):
                ax, ay = points[i]
                bx, by = points[(i + 1) % n]
                if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                    inside = not inside
                ex, ey = bx - ax, by - ay
                t = ((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey or 1)
                t = max(0.0, min(1.0, t))
                best = min(best, math.hypot(px - ax - t * ex, py - ay - t * ey))
            self.blend(x, y, colour, 0.5 + best if inside else 0.5 - best)

    def rect(self, x0, y0, x1, y1, colour):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], colour)

    def line(self, x0, y0, x1, y1, width, colour):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy) or 1
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], colour)

    def glow(self, cx, cy, radius, colour, strength=1.0):
        k = self.scale
        cx, cy, radius = cx * k, cy * k, radius * k
        for x, y in self.region(cx - radius, cy - radius, cx + radius, cy + radius):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / radius
            if d < 1:
                self.blend(x, y, colour, strength * (1 - d) ** 2)

    def save(self, path):
        rows = bytearray()
        for y in range(self.h):
            rows.append(0)
            for x in range(self.w):
                rows.extend(max(0, min(255, int(round(c * 255)))) for c in self.px[y * self.w + x])

        def chunk(kind, data):
            c = kind + data
            return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)

    def save_jpeg(self, path):
        """As JPEG, for a picture without transparency: through a PNG, by ffmpeg."""
        with tempfile.TemporaryDirectory() as tmp:
            png = os.path.join(tmp, "picture.png")
            self.save(png)
            to_jpeg(png, path)


def to_jpeg(png, path):
    """A PNG without transparency as a JPEG of good quality (4:2:0, as the engine's reader takes it)."""
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", png, "-frames:v", "1",
                    "-pix_fmt", "yuvj420p", "-q:v", "3", path], check=True)


def rgb(hex_colour, alpha=1.0):
    v = int(hex_colour.lstrip("#"), 16)
    return ((v >> 16) / 255, ((v >> 8) & 255) / 255, (v & 255) / 255, alpha)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def vertical(top, bottom, h):
    return lambda x, y: mix(top, bottom, y / (h - 1))


# ---------------------------------------------------------------- characters (256 x 384)

W, H = 256, 384
SKIN_NOW = [None]  # the skin of the character being drawn (the nose shades it)
SKIN = {"commander": rgb("#d9a47e"), "engineer": rgb("#c68863"), "pilot": rgb("#e8bf9a")}
OUTLINE = rgb("#14161c")


def torso(c, suit, trim, skin):
    # Shoulders and chest down to the bottom edge, with an outline drawn as a larger shape below.
    body = [(28, 384), (36, 300), (60, 262), (100, 246), (156, 246), (196, 262), (220, 300), (228, 384)]
    grown = [(x + (-4 if x < 128 else 4), y - 4) for x, y in body]
    c.polygon(grown, OUTLINE)
    c.polygon(body, suit)
    c.polygon([(112, 246), (144, 246), (128, 292)], trim)  # collar
    c.rect(118, 214, 138, 252, OUTLINE)
    c.rect(121, 214, 135, 250, skin)  # neck


def head(c, skin):
    c.ellipse(128, 160, 50, 64, OUTLINE)
    c.ellipse(128, 160, 46, 60, skin)
    c.ellipse(80, 166, 9, 14, skin)  # ears
    c.ellipse(176, 166, 9, 14, skin)


def eyes(c, mood):
    for side in (-1, 1):
        ex = 128 + side * 19
        c.ellipse(ex, 160, 8, 6, rgb("#f4f1ea"))
        c.ellipse(ex, 161, 4, 4, rgb("#2b2f3a"))
        inner = ex - 10 * side
        outer = ex + 10 * side
        if mood == "stern":
            c.line(inner, 150, outer, 142, 4, OUTLINE)
        elif mood == "worried":
            c.line(inner, 141, outer, 148, 4, OUTLINE)
        elif mood == "hurt":
            c.line(inner, 142, outer, 147, 4, OUTLINE)
        else:
            c.line(ex - 10, 146, ex + 10, 146, 4, OUTLINE)


def mouth(c, mood):
    if mood in ("grin", "smile"):
        c.polygon([(108, 190), (148, 190), (140, 202), (116, 202)], rgb("#5a1e1e"))
        c.rect(112, 190, 144, 194, rgb("#f4f1ea"))
    elif mood == "worried":
        c.ellipse(128, 197, 7, 9, rgb("#5a1e1e"))
    elif mood in ("stern", "hurt"):
        c.line(112, 198, 144, 194 if mood == "hurt" else 198, 4, rgb("#6b2f2a"))
    else:
        c.line(114, 196, 142, 196, 4, rgb("#6b2f2a"))
    c.polygon([(128, 166), (121, 182), (133, 182)], mix(SKIN_NOW[0], OUTLINE, 0.25))  # nose


def arm_salute(c, suit, skin):
    c.polygon([(200, 300), (236, 250), (214, 150), (190, 140), (200, 240), (176, 280)], OUTLINE)
    c.polygon([(202, 294), (230, 250), (210, 156), (196, 150), (204, 242), (182, 280)], suit)
    c.ellipse(186, 138, 18, 12, skin, rotation=-0.5)  # hand at the brow


def commander(mood):
    c = Canvas(W, H)
    SKIN_NOW[0] = SKIN["commander"]
    navy, gold = rgb("#1f2f4f"), rgb("#d4a72c")
    torso(c, navy, rgb("#e8e8e8"), SKIN_NOW[0])
    for x in (62, 178):  # epaulettes
        c.rect(x - 22, 256, x + 22, 268, gold)
    for i in range(3):  # ribbons
        c.rect(72 + i * 14, 300, 84 + i * 14, 310, [rgb("#b83232"), rgb("#2f7a3d"), rgb("#e0c040")][i])
    head(c, SKIN_NOW[0])
    c.polygon([(80, 128), (92, 104), (164, 104), (176, 128), (176, 140), (80, 140)], rgb("#9aa0a8"))  # grey hair
    c.polygon([(70, 116), (186, 116), (176, 84), (80, 84)], navy)  # cap
    c.polygon([(66, 118), (190, 118), (200, 130), (56, 130)], OUTLINE)  # peak
    c.ellipse(128, 100, 9, 9, gold)
    eyes(c, "stern" if mood in ("stern", "salute") else "calm")
    mouth(c, "stern" if mood == "stern" else "calm")
    if mood == "salute":
        arm_salute(c, navy, SKIN_NOW[0])
    return c


def engineer(mood):
    c = Canvas(W, H)
    SKIN_NOW[0] = SKIN["engineer"]
    orange = rgb("#d9661f")
    torso(c, orange, rgb("#3a3a3a"), SKIN_NOW[0])
    c.rect(64, 262, 84, 384, rgb("#3a3a3a"))  # overall straps
    c.rect(172, 262, 192, 384, rgb("#3a3a3a"))
    c.rect(100, 320, 156, 350, rgb("#b5531a"))  # chest pocket
    c.line(110, 322, 112, 300, 5, rgb("#c8c8d0"))  # a screwdriver in it
    c.ellipse(180, 210, 18, 40, rgb("#2a1a12"))  # ponytail behind
    head(c, SKIN_NOW[0])
    c.polygon([(78, 150), (84, 110), (128, 92), (172, 110), (178, 150), (160, 120), (96, 120)], rgb("#3b2418"))
    c.rect(74, 116, 182, 128, rgb("#202020"))  # goggle strap
    for side in (-1, 1):
        c.ellipse(128 + side * 22, 122, 17, 13, rgb("#202020"))
        c.ellipse(128 + side * 22, 122, 12, 9, rgb("#6fc3d8"))
    eyes(c, "worried" if mood == "worried" else "calm")
    mouth(c, "worried" if mood == "worried" else "smile")
    c.ellipse(104, 182, 6, 4, rgb("#5a3a2a", 0.5))  # grease smudge
    return c


def pilot(mood):
    """The Pilot; "hurt" wears a bandage round the head with a pained face, "hurt_grin" the same
    bandage with a grin."""
    c = Canvas(W, H)
    SKIN_NOW[0] = SKIN["pilot"]
    green = rgb("#4d6b3a")
    torso(c, green, rgb("#c8b27a"), SKIN_NOW[0])
    c.rect(140, 300, 190, 322, rgb("#8a2e2e"))  # name patch
    c.rect(150, 306, 180, 316, rgb("#f0e6d0"))
    head(c, SKIN_NOW[0])
    # Helmet with the visor pushed up.
    c.polygon([(70, 176), (72, 120), (96, 88), (160, 88), (184, 120), (186, 176), (172, 176), (170, 132),
               (86, 132), (84, 176)], rgb("#e0e0e4"))
    c.polygon([(84, 110), (172, 110), (164, 92), (92, 92)], rgb("#f2a23a", 0.9))  # visor
    if mood.startswith("hurt"):
        c.polygon([(90, 128), (168, 124), (168, 138), (90, 142)], rgb("#f4f4f0"))  # bandage
        c.ellipse(150, 132, 6, 4, rgb("#b83232", 0.8))
    eyes(c, "hurt" if mood == "hurt" else "calm")
    mouth(c, "grin" if mood in ("grin", "hurt_grin") else ("hurt" if mood == "hurt" else "calm"))
    return c


# ---------------------------------------------------------------- backgrounds (640 x 360, drawn at 1920 x 1080)

BW, BH = 640, 360
BG_SCALE = 3


def bg_command():
    c = Canvas(BW, BH, scale=BG_SCALE)
    c.fill(vertical(rgb("#10232b"), rgb("#0a1216"), BH))
    c.rect(150, 40, 490, 250, OUTLINE)  # big screen
    c.rect(158, 48, 482, 242, rgb("#0b3a34"))
    for r in (90, 60, 30):  # the range rings, outermost first: each one's inside is the screen again
        c.ellipse(320, 145, r + 0.5, r + 0.5, rgb("#4fe0a0", 0.8))
        c.ellipse(320, 145, r - 0.5, r - 0.5, rgb("#0b3a34"))
    c.line(320, 145, 395, 100, 2, rgb("#4fe0a0", 0.8))
    for (x, y) in ((360, 110), (280, 180), (390, 170)):
        c.glow(x, y, 10, rgb("#ff5a3a"), 1.0)
    c.polygon([(0, 280), (640, 280), (640, 360), (0, 360)], rgb("#1d2a30"))  # console
    rnd = random.Random(3)
    for i in range(40):
        x = 20 + i * 15
        c.rect(x, 300, x + 8, 306, [rgb("#ffcc33"), rgb("#33ff88"), rgb("#ff5544")][rnd.randint(0, 2)])
    for x in (40, 600):
        c.rect(x - 12, 0, x + 12, 280, rgb("#16252c"))  # pillars
    return c


def water_tower(c, x, base_y, scale, colour, roof):
    """The town's water tower as the play builds it: four legs, a round tank and a cone roof."""
    leg = 1.6 * scale
    for dx in (-4, 4):
        c.line(x + dx * scale, base_y, x + dx * scale * 0.8, base_y - 18 * scale, leg, colour)
    c.line(x - 4 * scale, base_y - 9 * scale, x + 4 * scale, base_y - 9 * scale, leg * 0.7, colour)  # a brace
    c.rect(x - 6.5 * scale, base_y - 26 * scale, x + 6.5 * scale, base_y - 18 * scale, colour)  # the tank
    c.polygon([(x - 7 * scale, base_y - 26 * scale), (x + 7 * scale, base_y - 26 * scale),
               (x, base_y - 30.5 * scale)], roof)


def town(c, base_y, wall, roof, window, lit, seed, size=1.0):
    """A row of the town's houses on the ground line `base_y`: long, low brick houses and taller
    concrete ones, all with flat roofs, and round trees between them; `size` scales them, as seen
    from further off."""
    rnd = random.Random(seed)
    k = size
    x = -20
    while x < BW:
        tall = rnd.random() < 0.35
        w = (rnd.randint(46, 60) if tall else rnd.randint(80, 110)) * k
        h = (rnd.randint(78, 92) if tall else rnd.randint(40, 50)) * k
        c.rect(x, base_y - h, x + w, base_y, wall)
        c.rect(x - 3 * k, base_y - h - 5 * k, x + w + 3 * k, base_y - h, roof)
        for wy in range(int(base_y - h + 10 * k), int(base_y - 12 * k), max(1, int(20 * k))):
            for wx in range(int(x + 8 * k), int(x + w - 12 * k), max(1, int(18 * k))):
                if rnd.random() < lit:
                    c.rect(wx, wy, wx + 8 * k, wy + 7 * k, window)
        c.rect(x + w / 2 - 5 * k, base_y - 16 * k, x + w / 2 + 5 * k, base_y, roof)  # the door
        x += w
        if rnd.random() < 0.6:  # a tree in the gap
            c.rect(x + 13 * k, base_y - 14 * k, x + 17 * k, base_y, roof)
            c.ellipse(x + 15 * k, base_y - 24 * k, 13 * k, 14 * k, wall)
            x += 30 * k
        else:
            x += rnd.randint(6, 16) * k


def beacon_ring(c, cx, cy, rx, ry, strength=1.0):
    """The beacon as the play shows it: a pale bright ring on the ground, edged in black, with
    fainter golden rings inside it, seen from the side, and its glow rising over it. A ring far off
    (narrower than 192 pixels) has its bands narrowed with it."""
    k = min(1.0, rx / 96)
    c.glow(cx, cy - ry, rx * 1.3, rgb("#e8fbff"), 0.45 * strength)
    c.ellipse(cx, cy, rx + 4 * k, ry + 4 * k, OUTLINE)
    c.ellipse(cx, cy, rx, ry, rgb("#bff0f8"))
    c.ellipse(cx, cy, rx - 4 * k, ry - 2 * k, rgb("#f4feff"))
    c.ellipse(cx, cy, rx - 11 * k, ry - 6 * k, OUTLINE)
    inner_x, inner_y = rx - 14 * k, ry - 8 * k
    c.ellipse(cx, cy, inner_x, inner_y, rgb("#3a3a30"))  # the road inside
    for f in (0.75, 0.5, 0.25):
        c.ellipse(cx, cy, inner_x * f + 2 * k, inner_y * f + 1.5 * k, rgb("#c8a030", 0.8))
        c.ellipse(cx, cy, inner_x * f - k, inner_y * f - k, rgb("#3a3a30"))
    c.glow(cx, cy, rx * 0.5, rgb("#ffe080"), 0.3 * strength)


def bg_dawn():
    """Dawn over the town, seen from a roof above the square: the sun behind the houses and the
    water tower, the beacon's ring still burning on the street before them.

    The picture covers the window in its own proportions, cropped at the sides of a narrower one,
    and the dialog box and the three speakers stand over its lower part at fixed sizes in pixels.
    What every window from 800x600 to a wide one shows clear of them is the band above their heads
    and, on the right of the middle, a stretch of the street past the pilot's helmet: so the
    horizon lies high and the ring at (503, 84), the street's far end, where it stays whole beside
    the speakers at every window shape from 5:4 to 16:9 (the pilot stands on its left, at the
    window's right less 230 pixels). The square before the street fills the rest."""
    c = Canvas(BW, BH, scale=BG_SCALE)
    horizon = 66
    c.fill(vertical(rgb("#34427e"), rgb("#ffb070"), horizon + 30))
    c.glow(300, horizon, 200, rgb("#ffe0a0"), 0.8)
    c.ellipse(300, horizon - 4, 26, 26, rgb("#fff2c8"))
    town(c, horizon, rgb("#2a2038"), rgb("#221a30"), rgb("#ffd080"), 0.06, 51, 0.42)
    water_tower(c, 150, horizon, 1.5, rgb("#1c1628"), rgb("#16111f"))
    # The street along the houses, a pavement on each side, and the square before it, darker
    # towards the viewer.
    c.rect(0, horizon, BW, horizon + 4, rgb("#4a3a4c"))
    street = (horizon + 4, horizon + 34)
    c.rect(0, street[0], BW, street[1], rgb("#3e3046"))
    ring = (503, 84, 36, 11)
    for x in range(8, ring[0] - ring[2] - 24, 30):  # its middle line, up to the ring
        c.rect(x, street[0] + 14, x + 14, street[0] + 15.5, rgb("#8a7468", 0.7))
    c.rect(0, street[1], BW, street[1] + 4, rgb("#4a3a4c"))
    for y in range(street[1] + 4, BH):
        c.rect(0, y, BW, y + 1, mix(rgb("#3a2c40"), rgb("#231a2a"), (y - street[1] - 4) / (BH - street[1] - 4)))
    for x in range(-40, BW + 40, 64):  # the square's paving lines, running towards the street
        c.line(x, BH, 320 + (x - 320) * 0.35, street[1] + 4, 1, rgb("#2c2234", 0.8))
    beacon_ring(c, *ring, 0.8)
    return c


# ---------------------------------------------------------------- pictures (256 x 256)


def pic_map():
    """The command's map of the town and what lies east of it, north up: the town's blocks with our
    position, the saucers' last sightings over it and their trail of marks leading east, off the
    town, to the old foundry at the map's right edge (its chimneys and a furnace's glow)."""
    c = Canvas(256, 256, rgb("#0b2a24"))
    for i in range(0, 257, 32):
        c.line(i, 0, i, 256, 1, rgb("#3aa080", 0.6))
        c.line(0, i, 256, i, 1, rgb("#3aa080", 0.6))
    c.polygon([(14, 196), (40, 120), (96, 104), (128, 150), (112, 226), (40, 236)], rgb("#1f5a48"))  # the town
    for x, y, w, h in ((44, 150, 18, 12), (70, 132, 16, 14), (52, 180, 22, 12), (84, 170, 14, 20), (60, 206, 20, 10)):
        c.rect(x, y, x + w, y + h, rgb("#2f7a62"))  # its blocks
    c.ellipse(76, 196, 9, 9, rgb("#5ad0ff"))  # our position
    # The foundry: a yard at the east edge, two chimneys and a furnace glowing.
    c.rect(196, 96, 250, 150, rgb("#3a2a1e"))
    c.rect(204, 104, 214, 140, rgb("#8a4a2a"))
    c.rect(232, 100, 242, 140, rgb("#8a4a2a"))
    c.glow(224, 132, 22, rgb("#ff9a30"), 0.9)
    c.ellipse(224, 132, 6, 6, rgb("#ffd070"))
    # The trail: the sightings over the town, then marks further and further east to the yard.
    for x, y in ((58, 126), (98, 140)):
        c.ellipse(x, y, 8, 8, rgb("#ff4a3a"))
    for i, (x, y) in enumerate(((118, 134), (134, 130), (150, 127), (166, 125), (180, 124))):
        c.ellipse(x, y, 3.2, 3.2, rgb("#ff4a3a", 0.9))
    c.polygon([(184, 116), (196, 124), (184, 132)], rgb("#ff4a3a"))  # the arrow's head, pointing east
    # North up: an arrow and an N at the top left.
    c.polygon([(22, 12), (30, 32), (22, 27), (14, 32)], rgb("#4fe0a0"))
    c.line(16, 52, 16, 38, 2.5, rgb("#4fe0a0"))
    c.line(28, 52, 28, 38, 2.5, rgb("#4fe0a0"))
    c.line(16, 38, 28, 52, 2.5, rgb("#4fe0a0"))
    c.rect(0, 0, 256, 4, rgb("#4fe0a0"))
    c.rect(0, 252, 256, 256, rgb("#4fe0a0"))
    return c


def pic_beacon():
    """The beacon's ring of light on the ground, as a framed view of the street by night: the
    ground runs under and around it to a dark skyline, so the ring lies on the road, not in the sky
    the picture is shown over."""
    c = Canvas(256, 256)
    c.fill(vertical(rgb("#0b1020"), rgb("#1a2236"), 256))  # the night sky above the houses
    horizon = 86
    town(c, horizon, rgb("#141a26"), rgb("#0e121c"), rgb("#ffd080"), 0.12, 7)
    # The ground in perspective: grass, darker towards the houses, and the road to the ring.
    c.rect(0, horizon, 256, 256, rgb("#1d2a1c"))
    for y in range(horizon, 256):
        c.rect(0, y, 256, y + 1, mix(rgb("#141c16"), rgb("#26351f"), (y - horizon) / (256 - horizon)))
    c.polygon([(112, horizon), (144, horizon), (236, 256), (20, 256)], rgb("#2b2d31"))  # the road
    for k in range(6):  # its middle line
        y0 = horizon + 8 + k * 28
        c.line(128, y0, 128, y0 + 12, 1.5 + k * 0.5, rgb("#8a8470", 0.8))
    c.glow(128, 176, 120, rgb("#dff6ff"), 0.35)  # the light it throws on the ground around it
    beacon_ring(c, 128, 180, 96, 30)
    # A frame, as the story's other inset pictures have.
    frame = rgb("#4fe0a0")
    c.rect(0, 0, 256, 4, frame)
    c.rect(0, 252, 256, 256, frame)
    c.rect(0, 0, 4, 256, frame)
    c.rect(252, 0, 256, 256, frame)
    return c


def main():
    images = {
        f"{CHAR_DIR}/cs_commander_calm.png": lambda: commander("calm"),
        f"{CHAR_DIR}/cs_commander_stern.png": lambda: commander("stern"),
        f"{CHAR_DIR}/cs_commander_salute.png": lambda: commander("salute"),
        f"{CHAR_DIR}/cs_engineer_calm.png": lambda: engineer("calm"),
        f"{CHAR_DIR}/cs_engineer_worried.png": lambda: engineer("worried"),
        f"{CHAR_DIR}/cs_pilot_calm.png": lambda: pilot("calm"),
        f"{CHAR_DIR}/cs_pilot_grin.png": lambda: pilot("grin"),
        f"{CHAR_DIR}/cs_pilot_hurt.png": lambda: pilot("hurt"),
        f"{CHAR_DIR}/cs_pilot_hurt_grin.png": lambda: pilot("hurt_grin"),
        f"{STORY_DIR}/st_pic_map.png": pic_map,
        f"{STORY_DIR}/st_pic_beacon.png": pic_beacon,
    }
    backgrounds = {
        f"{STORY_DIR}/st_bg_command.jpg": bg_command,
        f"{STORY_DIR}/st_bg_dawn.jpg": bg_dawn,
    }
    for path, make in images.items():
        make().save(path)
    for path, make in backgrounds.items():
        make().save_jpeg(path)


if __name__ == "__main__":
    main()
