#!/usr/bin/env python3
"""Reads the uisettings resource with Python's own json module: six sections in order, every preference
an object with an integer "value" within its "values" (all strings), and nothing else."""
import json
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    tree = json.load(f)
assert list(tree) == ["Layout", "Graph", "BandStrips", "Meters", "Analyser", "Misc"], list(tree)
count = 0
for section, prefs in tree.items():
    for name, pref in prefs.items():
        assert set(pref) == {"value", "values"}, (section, name)
        assert all(isinstance(v, str) for v in pref["values"]), (section, name)
        assert isinstance(pref["value"], int) and 0 <= pref["value"] < len(pref["values"]), (section, name)
        count += 1
assert count == 60, count
print("ok:", count, "preferences")
