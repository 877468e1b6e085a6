#!/usr/bin/python3
"""Reads the default bank the global preferences page's "Save" writes with Python's own zlib and json.

Runs the preferences test that clicks "Save" and keeps a copy of the file, then checks it: "ZIP " followed
by one zlib stream that inflates to the JSON text and its terminating NUL, parsed as a bank (20 "presets",
8 "ab", each an object with its "parameters"), holding the gain the test set.

usage: default_bank_python.py TEST_PROGRAM WORK_FOLDER
"""
import json
import os
import shutil
import subprocess
import sys
import zlib


def main():
    program, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ, HALVORSTINE_TEST_TMP=work, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_DATA_HOME=os.path.join(work, "data"))
    subprocess.run([program, "--gtest_filter=PrefsPage.DefaultBankForThePythonCheck"], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(work, "preferences", "saved-default-bank.hvp"), "rb") as f:
        data = f.read()
    assert data[:4] == b"ZIP ", data[:4]
    inflater = zlib.decompressobj()
    text = inflater.decompress(data[4:]) + inflater.flush()
    assert inflater.eof and not inflater.unused_data, "one whole zlib stream"
    assert text.endswith(b"\0") and text.count(b"\0") == 1, "the text ends in its one NUL"
    bank = json.loads(text[:-1].decode("utf-8"))
    assert isinstance(bank, dict), type(bank)
    presets, ab = bank.get("presets"), bank.get("ab")
    assert isinstance(presets, list) and len(presets) == 20, len(presets or [])
    assert isinstance(ab, list) and len(ab) == 8, len(ab or [])
    for entry in presets + ab:
        assert isinstance(entry, dict) and isinstance(entry.get("parameters"), dict), entry
    gains = [p["parameters"].get("kGain") for p in presets]
    assert 0.625 in gains, gains
    print("ok: a bank of", len(presets), "presets and", len(ab), "A/B slots,", len(text), "bytes of text")


if __name__ == "__main__":
    main()
