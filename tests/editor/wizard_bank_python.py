#!/usr/bin/python3
"""Reads the default bank a first run's setup wizard writes with Python's own zlib and json.

Runs the test that clicks through the wizard in a real window (xdotool under a private X server) and keeps
a copy of the bank it wrote, then checks it: "ZIP " followed by one zlib stream that inflates to the JSON
text and its terminating NUL, parsed as a bank whose "uiprefs" hold the answered choices (Graph and
Textboxes, Mid/Side, pick models, extensive metering, Small) and whose presets carry the answered
processing. Exits 77 (skipped) when the window test skipped (no Xvfb or xdotool).

usage: wizard_bank_python.py TEST_PROGRAM WORK_FOLDER
"""
import json
import os
import shutil
import subprocess
import sys
import zlib

SKIPPED = 77

# Layout and preference choices the answers make (section, name, choice index).
EXPECTED = [
    ("Layout", "Graph", 1),
    ("Layout", "BandStrips", 1),
    ("Layout", "UI Size", 1),
    ("Layout", "Master Meters", 2),
    ("Layout", "Channel Meters", 1),
    ("BandStrips", "Groups", 1),
    ("BandStrips", "Subtype", 1),
    ("BandStrips", "Subtype menu", 0),
    ("Graph", "Tooltip for Subtype", 1),
    ("Graph", "Tooltip type menu", 0),
]


def main():
    program, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ, HALVORSTINE_TEST_TMP=work, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_DATA_HOME=os.path.join(work, "data"))
    run = subprocess.run([program, "--gtest_filter=SetupWizardWindow.AFirstRunIsClickedThroughInARealWindow"],
                         env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        print(run.stdout)
        sys.exit("the window test failed")
    if "[  SKIPPED ]" in run.stdout:
        print(run.stdout)
        sys.exit(SKIPPED)
    with open(os.path.join(work, "wizard-x11", "default-bank.hvp"), "rb") as f:
        data = f.read()
    assert data[:4] == b"ZIP ", data[:4]
    inflater = zlib.decompressobj()
    text = inflater.decompress(data[4:]) + inflater.flush()
    assert inflater.eof and not inflater.unused_data, "one whole zlib stream"
    assert text.endswith(b"\0") and text.count(b"\0") == 1, "the text ends in its one NUL"
    bank = json.loads(text[:-1].decode("utf-8"))
    assert isinstance(bank, dict), type(bank)
    presets = bank.get("presets")
    assert isinstance(presets, list) and len(presets) == 20, len(presets or [])
    prefs = bank.get("uiprefs")
    assert isinstance(prefs, dict), "the bank holds the editor's preferences"
    for section, name, value in EXPECTED:
        got = prefs.get(section, {}).get(name, {}).get("value")
        assert got == value, (section, name, got, value)
    # Mixing with quality: recursive processing with half the compensation length; Mid/Side on.
    current = presets[0]["parameters"]
    assert current.get("kMode") == 0 and current.get("kDPlusLen") == 0.5, current
    assert current.get("kMsState") == 1, current
    print("ok: the wizard's bank of", len(presets), "presets holds the answered preferences")


if __name__ == "__main__":
    main()
