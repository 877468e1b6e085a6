#!/usr/bin/python3
"""Decodes a PNG with Debian's python3-png (pypng), independently of the project's own libpng path, and
writes its pixels as a binary PPM (P6, 8-bit RGB): decode_png.py IN.png OUT.ppm"""
import sys

import png


def main():
    width, height, rows, _ = png.Reader(filename=sys.argv[1]).asRGB8()
    with open(sys.argv[2], "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height))
        for row in rows:
            out.write(bytes(row))


if __name__ == "__main__":
    main()
