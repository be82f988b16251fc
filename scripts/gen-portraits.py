#!/usr/bin/env python3
"""Draws the portraits of the demo's two roles for the menus (the old cop and the recruit) into a
resource root, with the drawing helpers of gen-art.py. Standard library only, deterministic."""

import argparse
import importlib.util
import os

_spec = importlib.util.spec_from_file_location("gen_art", os.path.join(os.path.dirname(__file__), "gen-art.py"))
art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(art)

SIZE = 256


def portrait(backdrop, coat, face, hair):
    c = art.Canvas(SIZE, SIZE, (0, 0, 0, 0))
    c.disc(128, 128, 124, backdrop)
    c.rect(58, 178, 198, 256, coat)  # shoulders
    c.rect(112, 150, 144, 186, face)  # neck
    c.disc(128, 110, 46, face)  # head
    c.rect(82, 64, 174, 86, hair)
    c.disc(111, 108, 4, (25, 25, 30))
    c.disc(145, 108, 4, (25, 25, 30))
    c.rect(114, 132, 142, 136, (120, 70, 60))  # mouth
    return c


def old_cop():
    c = portrait((70, 58, 44), (96, 80, 58), (214, 180, 150), (170, 170, 170))
    c.rect(70, 60, 186, 72, (52, 44, 36))  # hat brim
    c.rect(92, 30, 164, 62, (52, 44, 36))  # hat crown
    c.rect(120, 178, 136, 256, (150, 40, 40))  # tie
    c.rect(100, 124, 156, 128, (160, 160, 160))  # moustache
    return c


def recruit():
    c = portrait((36, 52, 84), (40, 58, 110), (236, 200, 170), (80, 52, 30))
    c.rect(76, 58, 180, 70, (24, 34, 70))  # cap peak
    c.rect(88, 36, 168, 60, (30, 44, 90))  # cap
    c.disc(128, 46, 7, (220, 190, 60))  # badge
    c.rect(70, 196, 92, 204, (220, 190, 60))  # shoulder mark
    c.rect(164, 196, 186, 204, (220, 190, 60))
    return c


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True, help="the resource root")
    args = parser.parse_args()
    old_cop().save(os.path.join(args.out, "Menus", "old_cop.png"))
    recruit().save(os.path.join(args.out, "Menus", "recruit.png"))


if __name__ == "__main__":
    main()
