#!/usr/bin/env python3
"""Writes the title menu's images of data/game/Data/GUI (run from the repository root):
the two splash pictures, the title and menu logos, the prompt and the badge of new items (the cogs
come from make_play_panel_images.py).
Words are drawn with the small pixel font below."""

from pngwrite import write_png

OUT = "data/game/Data/GUI/"

# 5x7 glyphs, one string of five characters per row.
FONT = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


def text_mask(text, scale, gap=1):
    """The set of pixels (x, y) the word covers, and its width and height."""
    cells = set()
    x0 = 0
    for ch in text:
        glyph = FONT[ch]
        for gy, row in enumerate(glyph):
            for gx, c in enumerate(row):
                if c == "#":
                    for dy in range(scale):
                        for dx in range(scale):
                            cells.add((x0 + gx * scale + dx, gy * scale + dy))
        x0 += (5 + gap) * scale
    return cells, x0 - gap * scale, 7 * scale


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.w, self.h = width, height
        self.px = [list(fill) for _ in range(width * height)]

    def put(self, x, y, rgba):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(rgba)

    def text(self, text, scale, cx, cy, colour, outline=None):
        cells, tw, th = text_mask(text, scale)
        left, top = cx - tw // 2, cy - th // 2
        if outline:
            for (x, y) in cells:
                for dx in (-2, -1, 0, 1, 2):
                    for dy in (-2, -1, 0, 1, 2):
                        self.put(left + x + dx, top + y + dy, outline)
        for (x, y) in cells:
            # A light top fading to the colour lower down.
            shade = 1.0 - 0.35 * (y / th)
            self.put(left + x, top + y, (int(colour[0] * shade), int(colour[1] * shade), int(colour[2] * shade), 255))

    def save(self, name):
        write_png(OUT + name, self.w, self.h, lambda x, y: self.px[y * self.w + x])


# Studio splash: the name on top, the second picture's word below it (both show at once, the
# first drawn over the second).
s1 = Canvas(480, 153)
s1.text("ORVEL", 12, 240, 52, (240, 200, 90), outline=(60, 30, 10, 255))
s1.save("OrvelSplash1.png")
s2 = Canvas(480, 153)
s2.text("GAMES", 5, 240, 128, (200, 210, 230))
s2.save("OrvelSplash2.png")

# Logos: the small one in the corner of the title is the studio's mark (a cog and its name), the
# big one above the menu the game's own.
def cog_mark(canvas, cx, cy, radius, teeth=10):
    """A steel cog with a hole in it, lit from the top left, with a dark rim."""
    import math
    for y in range(int(cy - radius - 2), int(cy + radius + 3)):
        for x in range(int(cx - radius - 2), int(cx + radius + 3)):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            r = math.hypot(dx, dy)
            a = math.atan2(dy, dx)
            # Square-ish teeth: the rim steps out where the cosine of the tooth angle is high.
            rim = radius * (0.8 if math.cos(teeth * a) < 0.2 else 1.0)
            if r > rim + 1.5 or r < radius * 0.28:
                continue
            if r > rim or r < radius * 0.28 + 1.5:
                canvas.put(x, y, (30, 20, 10, 255))
                continue
            light = 0.75 + 0.25 * (-(dx + dy) / (1.42 * radius))
            base = (120, 190, 215) if r < radius * 0.6 else (90, 150, 180)
            canvas.put(x, y, tuple(min(255, int(c * light)) for c in base) + (255,))


t = Canvas(265, 102)
cog_mark(t, 50, 51, 40)
t.text("ORVEL", 5, 178, 36, (240, 200, 90), outline=(60, 30, 10, 255))
t.text("GAMES", 3, 178, 74, (200, 210, 230), outline=(30, 30, 40, 255))
t.save("Mtitle.png")
b = Canvas(512, 256)
b.text("VANTOREL", 10, 256, 128, (255, 140, 20), outline=(20, 20, 30, 255))
b.save("VNT_LogoB.png")

p = Canvas(190, 24)
p.text("PRESS ENTER", 2, 95, 12, (255, 255, 255), outline=(0, 0, 0, 200))
p.save("vt_pressenter.png")

# The badge of something new: a starburst with no word in it, so it reads the same in every
# language. Its skin draws it in the top-left corner of the 46 x 16 marker, on the corner of the
# button and clear of its caption.
def burst(x, y, size=14, points=8, sub=4):
    """Coverage-weighted pixel of an orange starburst with a pale core."""
    import math
    c = (size - 1) / 2.0
    inside = core = 0
    for sy in range(sub):
        for sx in range(sub):
            px = x + (sx + 0.5) / sub - 0.5 - c
            py = y + (sy + 0.5) / sub - 0.5 - c
            r = math.hypot(px, py)
            a = math.atan2(py, px)
            # The rim swings between the tips and the notches of the star.
            rim = 4.6 + 2.2 * (0.5 + 0.5 * math.cos(points * a))
            if r <= rim:
                inside += 1
                if r <= 2.4:
                    core += 1
    n = sub * sub
    if inside == 0:
        return (0, 0, 0, 0)
    t = core / inside
    colour = [int(235 * (1 - t) + 255 * t), int(70 * (1 - t) + 240 * t), int(20 * (1 - t) + 150 * t)]
    return (*colour, int(255 * inside / n))


write_png(OUT + "vt_new.png", 14, 14, burst)
