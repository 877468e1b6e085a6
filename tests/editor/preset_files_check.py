#!/usr/bin/env python3
"""Has the editor test save a preset and a bank through the save buttons, then reads both files with
Python's own zlib and json: each is "ZIP " and a zlib stream (or plain text) of JSON text ending in one
NUL; the preset carries its name and every value in 0..1, the bank all 20 programs and 8 A/B slots."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

program, base = sys.argv[1], sys.argv[2]
os.makedirs(base, exist_ok=True)
folder = tempfile.mkdtemp(prefix="preset-files-", dir=base)
try:
    run = subprocess.run([program, "--gtest_filter=PresetFiles.SavedFilesAreChunksThatReadBack"],
                         env=dict(os.environ, HALVORSTINE_PRESET_EXPORT=folder),
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    assert run.returncode == 0, run.stdout

    def load(name):
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        if data[:4] == b"ZIP ":
            data = zlib.decompress(data[4:])
        assert data.endswith(b"\0") and not data.endswith(b"\0\0"), name
        return json.loads(data[:-1].decode("utf-8"))

    def check_values(parameters, where):
        assert isinstance(parameters, dict) and len(parameters) > 0, where
        for key, value in parameters.items():
            assert isinstance(value, (int, float)) and 0.0 <= value <= 1.0, (where, key, value)

    preset = load("Exported.hvp")
    assert preset["name"] == "Exported", preset.get("name")
    check_values(preset["parameters"], "preset")
    assert abs(preset["parameters"]["kGain"] - 0.3) < 1e-6, preset["parameters"]["kGain"]

    bank = load("Exported bank.hvk")
    assert len(bank["presets"]) == 20 and len(bank["ab"]) == 8
    for i, entry in enumerate(bank["presets"]):
        assert isinstance(entry["name"], str), i
        check_values(entry["parameters"], "program %d" % i)
    assert bank["presets"][0]["name"] == "Exported"
    print("ok: preset and bank read by zlib and json")
finally:
    shutil.rmtree(folder, ignore_errors=True)
