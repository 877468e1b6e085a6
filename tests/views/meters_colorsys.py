#!/usr/bin/python3
"""Checks the lit meter picture's segment colours against Python's colorsys.

Runs the meter test that draws a 203-row two-bar meter at full level into a PNG, reads the PNG with
python3-png and compares every segment line (rows 3, 5, ... below 201, at both edges) with
colorsys.hsv_to_rgb((y - 3) * 180 / (H - 6) degrees, 1, 1), each component times 255 and truncated.

usage: meters_colorsys.py TEST_PROGRAM WORK_FOLDER
"""
import colorsys
import os
import shutil
import subprocess
import sys

import png

LEFT, TOP, WIDTH, HEIGHT = 10, 20, 40, 203


def main():
    program, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ, HALVORSTINE_TEST_TMP=work, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_DATA_HOME=os.path.join(work, "data"))
    subprocess.run([program, "--gtest_filter=MeterTest.FullLevelPictureForTheColourCheck"], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    width, height, rows, info = png.Reader(filename=os.path.join(work, "meters", "full-level-vu.png")).asRGBA8()
    rows = [list(r) for r in rows]
    failures = 0
    checked = 0
    for y in range(3, HEIGHT - 2, 2):
        hue = (y - 3) * 180.0 / max(1, HEIGHT - 6)
        expected = tuple(int(c * 255.0) for c in colorsys.hsv_to_rgb(hue / 360.0, 1.0, 1.0))
        for x in (LEFT, LEFT + 14, LEFT + WIDTH - 15, LEFT + WIDTH - 1):
            r = rows[TOP + y]
            got = tuple(r[4 * x:4 * x + 3])
            checked += 1
            if got != expected:
                failures += 1
                print(f"row {y} x {x}: {got} != colorsys {expected} (hue {hue})")
    print(f"{checked} segment pixels checked, {failures} differ")
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
