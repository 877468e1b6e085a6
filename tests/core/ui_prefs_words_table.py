#!/usr/bin/env python3
"""Writes ui_prefs_words_table.inc: the four packed preference words for 200 seeded random choice sets,
transcribed independently from the bit tables of the layout, graph display, graph edit and meter words.
Each row: the choices (in the order of PREFS) and the expected words."""
import random

PREFS = [  # (section, name, number of choices)
    ("Layout", "Graph", 2), ("Layout", "BandStrips", 3), ("Layout", "Channel Meters", 2),
    ("Layout", "Master Meters", 3), ("Layout", "Meter Position", 2), ("Layout", "Keyboard", 2),
    ("Layout", "Scale Tray", 2), ("BandStrips", "Subtype", 2), ("BandStrips", "Groups", 2),
    ("BandStrips", "Extra", 2), ("BandStrips", "Number", 2), ("BandStrips", "Labels", 2),
    ("BandStrips", "Subtype menu", 2), ("Graph", "Handles", 3), ("Graph", "Scrollbar", 2),
    ("Graph", "Filled Bands", 2), ("Graph", "Band Opacity", 4), ("Graph", "Display", 4),
    ("Graph", "Readout", 4), ("Graph", "Background", 4), ("Graph", "BG Fade", 4), ("Graph", "Tooltips", 3),
    ("Graph", "Tooltip for Subtype", 2), ("Graph", "Tooltip type menu", 2), ("Graph", "Crosshairs", 2),
    ("Graph", "Filter Drags", 2), ("Graph", "Band Numbers", 2), ("Graph", "Frequency Labels", 2),
    ("Graph", "Band Colours", 2), ("Graph", "Mousewheel Zoom", 2), ("Graph", "New Band Q Follows Zoom", 2),
    ("Graph", "Right-Click", 3), ("Graph", "Sticky Selection", 2), ("Graph", "MouseWheel Ctrl", 2),
    ("Meters", "Meter Peak/Hold", 3), ("Meters", "Scale", 4), ("Analyser", "Hides EQ", 2),
    ("Analyser", "Opacity", 4), ("Analyser", "Saturation", 4), ("Analyser", "Range", 4), ("Analyser", "Top", 4),
    ("Analyser", "Tilt", 4), ("Analyser", "Smoothing", 4), ("Analyser", "Colour", 2), ("Analyser", "Display", 3),
    ("Analyser", "Curves", 2), ("Misc", "Inverted Q", 2), ("Misc", "Swap Alt/Right", 2),
    ("Misc", "New Band Types", 4),
]

DISPLAY = [("Analyser", "Hides EQ", 0), ("Graph", "Display", 1), ("Graph", "Filled Bands", 3),
           ("Graph", "Readout", 5), ("Analyser", "Opacity", 7), ("Analyser", "Range", 9),
           ("Graph", "Frequency Labels", 11), ("Misc", "Inverted Q", 12), ("Analyser", "Tilt", 13),
           ("Analyser", "Smoothing", 15), ("Analyser", "Colour", 17), ("Graph", "Background", 18),
           ("Graph", "Scrollbar", 20), ("Graph", "Tooltips", 21), ("Graph", "Crosshairs", 23),
           ("Misc", "Swap Alt/Right", 24), ("Analyser", "Display", 25), ("Graph", "Filter Drags", 27),
           ("Analyser", "Top", 28), ("Graph", "Band Numbers", 30)]
EDIT = [("Misc", "New Band Types", 0), ("Analyser", "Curves", 2), ("Graph", "Band Colours", 4),
        ("Graph", "Mousewheel Zoom", 5), ("Graph", "New Band Q Follows Zoom", 6), ("Graph", "Right-Click", 7),
        ("Graph", "Sticky Selection", 9), ("Graph", "MouseWheel Ctrl", 10), ("Graph", "Tooltip type menu", 13),
        ("Graph", "Tooltip for Subtype", 14), ("Analyser", "Saturation", 15), ("Graph", "Band Opacity", 17),
        ("Graph", "BG Fade", 19)]
SHOWN = [("Layout", "Graph", 0x1), ("Layout", "Channel Meters", 0x4), ("BandStrips", "Subtype", 0x40),
         ("BandStrips", "Groups", 0x80), ("BandStrips", "Extra", 0x100), ("BandStrips", "Number", 0x200),
         ("BandStrips", "Labels", 0x400), ("Layout", "Keyboard", 0x800), ("Layout", "Meter Position", 0x1000),
         ("Layout", "Scale Tray", 0x2000), ("BandStrips", "Subtype menu", 0x4000)]


def words(p):
    layout = sum(bit for s, n, bit in SHOWN if p[(s, n)])
    if p[("Layout", "BandStrips")] != 0: layout |= 0x2
    if p[("Layout", "BandStrips")] == 1: layout |= 0x20
    if p[("Layout", "Master Meters")] != 0: layout |= 0x8
    if p[("Layout", "Master Meters")] == 1: layout |= 0x10
    display = sum(p[(s, n)] << shift for s, n, shift in DISPLAY)
    if p[("Graph", "Handles")] == 0: display |= 1 << 4
    edit = sum(p[(s, n)] << shift for s, n, shift in EDIT)
    if p[("Graph", "Handles")] == 2: edit |= 1 << 11
    meter = p[("Meters", "Meter Peak/Hold")] << 2 | p[("Meters", "Scale")]
    return layout, display, edit, meter


def main():
    rng = random.Random(30)
    lines = ["// Written by ui_prefs_words_table.py; do not edit.", "// clang-format off"]
    lines.append("static const char* const kWordPrefs[][2] = {")
    lines += ['    {"%s", "%s"},' % (s, n) for s, n, _ in PREFS]
    lines.append("};")
    lines.append("static const struct { int choices[%d]; unsigned layout, display, edit; int meter; } kWordRows[] = {" % len(PREFS))
    for _ in range(200):
        p = {(s, n): rng.randrange(count) for s, n, count in PREFS}
        layout, display, edit, meter = words(p)
        choices = ", ".join(str(p[(s, n)]) for s, n, _ in PREFS)
        lines.append("    {{%s}, 0x%X, 0x%X, 0x%X, %d}," % (choices, layout, display, edit, meter))
    lines.append("};")
    lines.append("// clang-format on")
    with open(__file__.replace(".py", ".inc"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
