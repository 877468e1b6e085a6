#!/usr/bin/python3
"""Reads the default bank after the UI preferences page saved all UI settings, with Python's own json.

Runs the page's test that saves the whole tree and keeps a copy of the file, then checks it: plain
formatted JSON without a terminating NUL (no "ZIP " stream), a bank (20 "presets", 8 "ab") that now holds
"uiprefs": the six sections in order, each with its "open" flag and every preference with a "value" that
indexes its "values", carrying the choice the test made.

usage: ui_defaults_python.py TEST_PROGRAM WORK_FOLDER
"""
import json
import os
import shutil
import subprocess
import sys


def main():
    program, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ, HALVORSTINE_TEST_TMP=work, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_DATA_HOME=os.path.join(work, "data"))
    subprocess.run([program, "--gtest_filter=UIPrefsPage.DefaultUISettingsForThePythonCheck"], env=env,
                   check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(work, "uipreferences", "saved-default-bank.hvp"), "rb") as f:
        data = f.read()
    assert data[:4] != b"ZIP ", "plain text"
    assert b"\0" not in data, "no NUL"
    text = data.decode("utf-8")
    assert "\n\t" in text, "formatted"
    bank = json.loads(text)
    assert isinstance(bank, dict), type(bank)
    assert len(bank.get("presets", [])) == 20 and len(bank.get("ab", [])) == 8
    prefs = bank["uiprefs"]
    assert list(prefs) == ["Layout", "Graph", "BandStrips", "Meters", "Analyser", "Misc"], list(prefs)
    for name, section in prefs.items():
        assert section.get("open") == (1 if name == "Meters" else 0), (name, section.get("open"))
        for key, pref in section.items():
            if key == "open":
                continue
            assert 0 <= pref["value"] < len(pref["values"]), (name, key, pref)
    assert prefs["Misc"]["MIDI Bend Range"]["value"] == 7
    print("ok: a bank of", len(bank["presets"]), "presets with", len(prefs), "UI sections,", len(data), "bytes")


if __name__ == "__main__":
    main()
