#!/usr/bin/python3
"""Writes hsv_colorsys_table.inc: colours from Python's colorsys.hsv_to_rgb, each component times 255
and truncated, packed as 0x00BBGGRR, over hues (every sector edge, points inside each sector and just
below 360), saturations and values.

Run with Debian's /usr/bin/python3 from this folder:
    /usr/bin/python3 hsv_colorsys.py > hsv_colorsys_table.inc
The output is committed; the build does not run this script.
"""
import colorsys

HUES = [0.0, 0.5, 1.0, 15.0, 30.0, 45.0, 59.99, 60.0, 60.01, 75.0, 90.0, 119.99, 120.0, 135.0, 150.0,
        179.99, 180.0, 200.0, 239.99, 240.0, 255.0, 270.0, 299.99, 300.0, 315.0, 330.0, 345.0, 359.0,
        359.99]
SATURATIONS = [0.0, 0.25, 0.5, 0.75, 1.0]
VALUES = [0.0, 0.3, 0.5, 1.0]


def packed(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h / 360.0, s, v)
    return int(r * 255.0) | int(g * 255.0) << 8 | int(b * 255.0) << 16


def main():
    print("// Written by hsv_colorsys.py from Python's colorsys.hsv_to_rgb; do not edit.")
    print("// {hue in degrees, saturation, value, 0x00BBGGRR}")
    for h in HUES:
        for s in SATURATIONS:
            for v in VALUES:
                print(f"{{{h!r}, {s!r}, {v!r}, 0x{packed(h, s, v):06X}}},")


if __name__ == "__main__":
    main()
