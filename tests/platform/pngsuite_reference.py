#!/usr/bin/python3
"""Writes tests/platform/PngSuiteReference.inc: a few expected pixels of PngSuite images, decoded here
independently of libpng, straight from the PNG format's rules (chunks, zlib, the five row filters, Adam7,
sample packing, palettes and tRNS), then cut to 8 bits (the high byte of 16-bit samples) and premultiplied
as the kit stores them: (c * a) >> 8, alpha 255 for images without alpha.

Run with Debian's /usr/bin/python3 from the project root; the output is committed."""
import os
import struct
import sys
import zlib

SUITE = os.path.join(os.path.dirname(__file__), "..", "..", "..", "shared", "testdata", "pngsuite")
IMAGES = [
    "basn0g01", "basn0g02", "basn0g04", "basn0g08", "basn0g16", "basn2c08", "basn2c16", "basn3p01",
    "basn3p02", "basn3p04", "basn3p08", "basn4a08", "basn4a16", "basn6a08", "basn6a16", "basi0g01",
    "basi0g16", "basi2c08", "basi3p04", "basi4a16", "basi6a08", "basi6a16", "tbbn0g04", "tbbn2c16",
    "tbbn3p08", "tbrn2c08", "tbwn0g16", "tp0n3p08", "tp1n3p08", "s01n3p01", "s07i3p02", "s35n3p04",
    "s39i3p04", "f02n2c08", "f04n2c08", "z09n2c08", "cs5n3p08", "bgan6a08",
]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos = 8
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height, bits_per_pixel, pos):
    stride = (width * bits_per_pixel + 7) // 8
    bpp = max(1, bits_per_pixel // 8)
    rows, prior = [], bytearray(stride)
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = prior[i]
            upleft = prior[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, upleft)) & 255
        rows.append(line)
        prior = line
    return rows, pos


def samples(line, count, depth):
    if depth == 8:
        return list(line[:count])
    if depth == 16:
        return [line[2 * i] << 8 | line[2 * i + 1] for i in range(count)]
    per_byte = 8 // depth
    mask = (1 << depth) - 1
    return [(line[i // per_byte] >> (8 - depth * (i % per_byte + 1))) & mask for i in range(count)]


def decode(path):
    data = open(path, "rb").read()
    idat, plte, trns = b"", None, None
    for kind, body in chunks(data):
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            plte = body
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    channels = CHANNELS[ctype]
    bits = channels * depth
    grid = [[None] * width for _ in range(height)]
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    pos = 0
    for xs, ys, dx, dy in passes:
        pw = (width - xs + dx - 1) // dx
        ph = (height - ys + dy - 1) // dy
        if pw <= 0 or ph <= 0:
            continue
        rows, pos = unfilter(raw, pw, ph, bits, pos)
        for j, line in enumerate(rows):
            values = samples(line, pw * channels, depth)
            for i in range(pw):
                grid[ys + j * dy][xs + i * dx] = values[i * channels:(i + 1) * channels]
    to8 = (lambda v: v >> 8) if depth == 16 else ((lambda v: v * 255 // ((1 << depth) - 1)) if depth < 8 else (lambda v: v))
    out = [[None] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            s = grid[y][x]
            if ctype == 3:
                r, g, b = plte[3 * s[0]:3 * s[0] + 3]
                a = trns[s[0]] if trns is not None and s[0] < len(trns) else 255
            elif ctype == 0:
                r = g = b = to8(s[0])
                a = 0 if trns is not None and s[0] == struct.unpack(">H", trns[:2])[0] else 255
            elif ctype == 2:
                r, g, b = (to8(v) for v in s)
                a = 0 if trns is not None and tuple(s) == struct.unpack(">HHH", trns[:6]) else 255
            elif ctype == 4:
                r = g = b = to8(s[0])
                a = to8(s[1])
            else:
                r, g, b, a = (to8(v) for v in s)
            out[y][x] = ((b * a) >> 8, (g * a) >> 8, (r * a) >> 8, a)
    return width, height, out


def main():
    target = os.path.join(os.path.dirname(__file__), "PngSuiteReference.inc")
    lines = ["// Generated by tests/platform/pngsuite_reference.py; do not edit.",
             "// name, width, height, then (x, y, blue, green, red, alpha) for five pixels."]
    for name in IMAGES:
        width, height, px = decode(os.path.join(SUITE, name + ".png"))
        points = [(0, 0), (width - 1, 0), (width // 2, height // 2), (0, height - 1), (width - 1, height - 1)]
        cells = ", ".join("{%d, %d, %d, %d, %d, %d}" % ((x, y) + px[y][x]) for x, y in points)
        lines.append('{"%s", %d, %d, {%s}},' % (name, width, height, cells))
    open(target, "w").write("\n".join(lines) + "\n")
    print("wrote", target)


if __name__ == "__main__":
    sys.exit(main())
