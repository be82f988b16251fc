#!/usr/bin/env python3
"""Draws the demo story's pictures into a resource root: backgrounds, characters, pictures and the
message bubbles of every skin. Procedural and seeded, standard library only, so the same commit
always gives the same images."""

import argparse
import math
import os
import random
import struct
import zlib

W, H = 540, 960  # portrait phone backgrounds


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 255)):
        self.w, self.h = width, height
        self.px = bytearray(bytes(fill) * (width * height))

    def blend(self, x, y, color, alpha=1.0):
        if not (0 <= x < self.w and 0 <= y < self.h):
            return
        a = alpha * (color[3] / 255.0 if len(color) > 3 else 1.0)
        i = (y * self.w + x) * 4
        p = self.px
        for c in range(3):
            p[i + c] = int(p[i + c] * (1 - a) + color[c] * a)
        p[i + 3] = max(p[i + 3], int(255 * a))

    def rect(self, x0, y0, x1, y1, color, alpha=1.0):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.blend(x, y, color, alpha)

    def vgradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            row = bytes(int(top[c] + (bottom[c] - top[c]) * t) for c in range(3)) + b"\xff"
            self.px[y * self.w * 4:(y + 1) * self.w * 4] = row * self.w

    def disc(self, cx, cy, r, color, alpha=1.0):
        for y in range(int(cy - r), int(cy + r) + 1):
            for x in range(int(cx - r), int(cx + r) + 1):
                d = math.hypot(x - cx, y - cy)
                if d <= r:
                    self.blend(x, y, color, alpha * min(1.0, r - d + 0.5))

    def save(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        raw = b"".join(b"\x00" + bytes(self.px[y * self.w * 4:(y + 1) * self.w * 4]) for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as out:
            out.write(png)


def hex_color(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4)) + (255,)


def skyline(c, rng, base, color, lit, count=9):
    x = 0
    while x < c.w:
        bw = rng.randint(40, 90)
        bh = rng.randint(160, 420)
        c.rect(x, base - bh, x + bw, base, color)
        for wy in range(base - bh + 12, base - 10, 22):
            for wx in range(x + 8, x + bw - 10, 16):
                if rng.random() < 0.35:
                    c.rect(wx, wy, wx + 7, wy + 11, lit, 0.85)
        x += bw + rng.randint(0, 12)


def rain(c, rng, drops, color, alpha):
    for _ in range(drops):
        x, y = rng.randrange(c.w), rng.randrange(c.h)
        for k in range(rng.randint(8, 20)):
            c.blend(x + k // 4, y + k, color, alpha)


class Unpainted:
    """Takes a scene's strokes without painting them: the rain outdoors falls on a layer of its own
    (rain_layer), while the same random draws keep the rest of the art as it was."""

    def __init__(self, width, height):
        self.w, self.h = width, height

    def blend(self, x, y, color, alpha=1.0):
        pass


def rain_layer(out):
    # A transparent sheet of streaks the height of the screen that tiles vertically: the game slides
    # two of them down over the outdoor places.
    rng = random.Random(11)
    c = Canvas(W, H, (0, 0, 0, 0))
    for _ in range(1000):
        x, y = rng.randrange(W), rng.randrange(H)
        for k in range(rng.randint(10, 24)):
            px, py = (x + k // 4) % W, (y + k) % H
            i = (py * W + px) * 4
            c.px[i:i + 4] = bytes((190, 198, 225, max(c.px[i + 3], 95)))
    c.save(os.path.join(out, "Backgrounds", "rain.png"))


def water(c, rng, top, color):
    for y in range(top, c.h):
        for x in range(0, c.w, 3):
            wave = math.sin(x * 0.05 + y * 0.3) * 0.5 + 0.5
            c.blend(x, y, color, 0.25 + 0.35 * wave * ((y - top) / (c.h - top)))


def backgrounds(out):
    rng = random.Random(7)
    scenes = {}

    c = Canvas(W, H)
    c.vgradient((12, 14, 30), (40, 36, 58))
    skyline(c, rng, 760, (18, 18, 26), (230, 190, 90))
    c.rect(0, 760, W, H, (24, 24, 30))
    for x in range(30, W, 120):  # street lamps and their pools of light
        c.rect(x, 560, x + 5, 760, (60, 60, 66))
        c.disc(x + 2, 556, 10, (255, 210, 120), 0.9)
        c.disc(x + 2, 800, 60, (255, 200, 110), 0.12)
    rain(Unpainted(W, H), rng, 900, (170, 180, 210), 0.35)
    scenes["street_night"] = c

    c = Canvas(W, H)
    c.vgradient((20, 22, 34), (8, 8, 12))
    c.rect(40, 120, W - 40, 520, (70, 80, 100), 0.5)  # windscreen
    rain(c, rng, 500, (200, 210, 230), 0.4)
    c.rect(0, 520, W, H, (28, 26, 26))  # dashboard
    c.disc(150, 700, 110, (12, 12, 12))  # steering wheel
    c.disc(150, 700, 90, (28, 26, 26))
    c.rect(330, 600, 470, 650, (90, 220, 120), 0.6)  # radio display
    scenes["car"] = c

    c = Canvas(W, H)
    c.vgradient((16, 20, 32), (30, 40, 50))
    c.rect(300, 260, 320, 640, (50, 50, 60))  # crane
    c.rect(120, 250, 520, 268, (50, 50, 60))
    c.rect(0, 620, W, 680, (44, 38, 34))  # quay
    water(c, rng, 680, (40, 70, 90))
    rain(Unpainted(W, H), rng, 500, (170, 180, 210), 0.3)
    scenes["docks"] = c

    c = Canvas(W, H, (22, 20, 20, 255))
    for i in range(7):  # stacked crates
        x, y = 30 + i * 72, rng.randint(500, 700)
        c.rect(x, y, x + 64, 900, (92, 70, 44))
        c.rect(x + 20, y + 20, x + 44, y + 44, (220, 180, 70), 0.6)
    c.disc(270, 120, 70, (200, 200, 190), 0.15)  # skylight
    scenes["warehouse"] = c

    c = Canvas(W, H)
    c.vgradient((30, 30, 46), (70, 60, 70))
    skyline(c, rng, 900, (26, 24, 32), (220, 180, 90))
    c.rect(0, 600, W, 660, (40, 36, 40))
    rain(Unpainted(W, H), rng, 1100, (190, 190, 220), 0.35)
    scenes["rooftop"] = c

    c = Canvas(W, H)
    c.vgradient((150, 160, 170), (210, 190, 170))
    c.disc(400, 300, 60, (250, 230, 190), 0.8)  # low sun in the fog
    c.rect(0, 640, W, 700, (80, 66, 56))
    water(c, rng, 700, (90, 110, 120))
    c.rect(60, 560, 360, 640, (90, 94, 100))  # the grey boat
    c.rect(220, 500, 300, 560, (100, 104, 110))
    for y in range(0, H, 2):  # fog
        c.rect(0, y, W, y + 1, (220, 220, 222), 0.18)
    scenes["pier_dawn"] = c

    c = Canvas(W, H)
    c.vgradient((120, 130, 150), (200, 200, 210))
    c.rect(0, 640, W, 700, (90, 76, 66))
    water(c, rng, 700, (120, 140, 160))
    for x in (80, 270, 460):
        c.disc(x, 180, 40, (255, 255, 235), 0.9)
        for y in range(220, 640, 4):
            c.rect(x - (y - 180) // 4, y, x + (y - 180) // 4, y + 2, (255, 255, 220), 0.05)
    scenes["pier_lights"] = c

    for name, canvas in scenes.items():
        canvas.save(os.path.join(out, "Backgrounds", name + ".png"))


def character(coat, face, hat=None):
    c = Canvas(400, 600, (0, 0, 0, 0))
    c.rect(90, 300, 310, 600, coat)  # coat
    c.rect(180, 250, 220, 300, face)  # neck
    c.disc(200, 200, 70, face)  # head
    c.disc(175, 190, 6, (20, 20, 20))
    c.disc(225, 190, 6, (20, 20, 20))
    if hat:
        c.rect(110, 130, 290, 148, hat)
        c.rect(145, 70, 255, 135, hat)
    return c


def characters(out):
    character((52, 60, 48), (200, 170, 140), (40, 44, 38)).save(os.path.join(out, "Characters", "informant.png"))
    lantern = character((110, 24, 36), (230, 200, 180))
    lantern.rect(120, 100, 280, 170, (30, 20, 20))  # dark hair
    lantern.save(os.path.join(out, "Characters", "lantern.png"))
    Canvas(4, 4, (0, 0, 0, 0)).save(os.path.join(out, "Characters", "empty.png"))


def figure(coat, hat=False):
    # A silhouette seen from afar, for the cutscene: coat, head, legs.
    c = Canvas(70, 180, (0, 0, 0, 0))
    c.rect(18, 40, 52, 120, coat)
    c.rect(20, 118, 32, 180, coat)
    c.rect(38, 118, 50, 180, coat)
    c.disc(35, 24, 16, coat)
    if hat:
        c.rect(12, 8, 58, 14, coat)
    return c


def cutscenes(out):
    figure((14, 12, 18, 255)).save(os.path.join(out, "Cutscenes", "figure.png"))
    figure((40, 62, 100, 255), hat=True).save(os.path.join(out, "Cutscenes", "cop.png"))


def city_map(out):
    """The map's paper: the harbour town from above, streets, quays and water; and the inside of
    the warehouse for its zoomed view."""
    rng = random.Random(5)
    c = Canvas(300, 300, (30, 34, 44, 255))
    water_top = 210
    for y in range(water_top, 300):
        for x in range(300):
            c.blend(x, y, (34, 64, 92), 0.9)
    for x in range(0, 300, 38):  # streets
        c.rect(x, 0, x + 4, water_top, (58, 62, 74))
    for y in range(20, water_top, 44):
        c.rect(0, y, 300, y + 4, (58, 62, 74))
    c.rect(0, water_top - 8, 300, water_top, (70, 66, 60))  # the quay
    for _ in range(40):  # roofs
        x, y = rng.randrange(6, 280), rng.randrange(6, water_top - 20)
        c.rect(x, y, x + rng.randint(8, 18), y + rng.randint(8, 16), (44, 48, 60))
    c.save(os.path.join(out, "Map", "city.png"))

    inside = Canvas(300, 300, (40, 34, 30, 255))
    for i in range(6):
        x = 20 + i * 46
        inside.rect(x, 120, x + 36, 260, (92, 70, 44))
        inside.rect(x + 10, 150, x + 26, 170, (220, 180, 70), 0.5)
    inside.rect(0, 260, 300, 300, (26, 22, 20))
    inside.save(os.path.join(out, "Map", "warehouse.png"))


def pictures(out):
    rng = random.Random(11)
    ledger = Canvas(512, 384, (230, 220, 190, 255))
    for y in range(40, 360, 24):
        ledger.rect(30, y, 482, y + 1, (150, 160, 190))
        for x in range(40, 470, rng.randint(18, 30)):
            ledger.rect(x, y - 10, x + rng.randint(6, 14), y - 4, (40, 40, 80), 0.8)
    ledger.save(os.path.join(out, "Pictures", "ledger_photo.png"))

    wall = Canvas(512, 384, (110, 100, 96, 255))
    for y in range(0, 384, 32):  # bricks
        for x in range(-(y // 32 % 2) * 32, 512, 64):
            wall.rect(x + 2, y + 2, x + 62, y + 30, (130, 80, 70))
    for x in range(60, 460, 3):  # three painted words
        wall.rect(x, 180 + int(20 * math.sin(x * 0.05)), x + 3, 196 + int(20 * math.sin(x * 0.05)), (240, 230, 80))
    wall.save(os.path.join(out, "Pictures", "graffiti.png"))

    boat = Canvas(512, 384)
    boat.vgradient((170, 176, 182), (90, 110, 120))
    boat.rect(80, 200, 430, 270, (80, 84, 90))
    boat.rect(270, 140, 350, 200, (96, 100, 106))
    boat.save(os.path.join(out, "Pictures", "boat.png"))


def rounded(c, color, radius):
    for y in range(c.h):
        for x in range(c.w):
            dx = max(radius - x, 0, x - (c.w - 1 - radius))
            dy = max(radius - y, 0, y - (c.h - 1 - radius))
            d = math.hypot(dx, dy)
            if d <= radius + 0.5:
                c.blend(x, y, color, min(1.0, radius + 0.5 - d))


def tail(c, color, side):
    # A speech tail hanging under a bottom corner, drawn to sit against the bubble's edge.
    for y in range(c.h):
        reach = c.w * (1 - y / c.h) ** 1.5
        for x in range(c.w):
            u = x if side == "left" else c.w - 1 - x
            if u <= reach:
                c.blend(x, y, color, min(1.0, reach - u + 0.5))


def sprite_settings(path, border):
    with open(path, "w", encoding="utf-8") as out:
        out.write('{"border": [%d, %d, %d, %d]}\n' % (border, border, border, border))


def skins(out, skin_list):
    """White bubble pieces that each skin tints with its own colours (a rounded bubble drawn
    nine-sliced, and a tail for either side), and the frame of every picture skin."""
    import re
    with open(skin_list, encoding="utf-8") as source:
        entries = [dict(re.findall(r'(\w+): "?([^,"}]+)"?', line)) for line in source if "name:" in line]
    folder = os.path.join(out, "Skins")
    bubble = Canvas(72, 72, (0, 0, 0, 0))
    rounded(bubble, (255, 255, 255, 255), 24)
    bubble.save(os.path.join(folder, "Bubble.png"))
    sprite_settings(os.path.join(folder, "Bubble.sprite.json"), 28)
    for side in ("left", "right"):
        piece = Canvas(28, 24, (0, 0, 0, 0))
        tail(piece, (255, 255, 255, 255), side)
        piece.save(os.path.join(folder, "Tail" + side.capitalize() + ".png"))
    for skin in entries:
        if "frame" not in skin:
            continue
        c = Canvas(64, 64, (0, 0, 0, 0))
        rounded(c, hex_color(skin["frame"]), 10)
        for y in range(12, 52):  # a transparent middle where the picture shows, inside the border
            c.px[(y * 64 + 12) * 4:(y * 64 + 52) * 4] = bytes(40 * 4)
        name = skin["name"] + "Frame"
        c.save(os.path.join(folder, name + ".png"))
        sprite_settings(os.path.join(folder, name + ".sprite.json"), 12)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True, help="resource root")
    parser.add_argument("--skins", required=True, help="content/skins/skins.yaml")
    args = parser.parse_args()
    backgrounds(args.out)
    rain_layer(args.out)
    characters(args.out)
    pictures(args.out)
    cutscenes(args.out)
    city_map(args.out)
    skins(args.out, args.skins)


if __name__ == "__main__":
    main()
