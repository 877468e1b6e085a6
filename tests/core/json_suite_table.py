#!/usr/bin/python3
"""Writes json_suite_table.inc: for every accept case (y_*.json) of the public JSON test suite, the tree the
reader must build, read by Python's own json module and then given the reader's rules (a \\u0000 escape
stands for nothing; every number is a double).

The tree is written as a flat text that the test builds from its own tree the same way:
  F T N                 false, true, null
  D<16 hex digits>      a number: the bits of the double
  S<hex bytes>          a string: its UTF-8 bytes
  A[item,item]          an array
  O{<name hex>:value,}  an object, members in document order (duplicates kept)

Run from the project root: /usr/bin/python3 tests/core/json_suite_table.py ../shared/testdata/json
"""
import json
import os
import struct
import sys


class Pairs(list):
    pass


def text(s):
    return s.replace("\x00", "").encode("utf-8").hex()


def dump(value):
    if value is True:
        return "T"
    if value is False:
        return "F"
    if value is None:
        return "N"
    if isinstance(value, float):
        return "D" + struct.pack(">d", value).hex()
    if isinstance(value, str):
        return "S" + text(value)
    if isinstance(value, Pairs):
        return "O{" + ",".join(text(k) + ":" + dump(v) for k, v in value) + "}"
    if isinstance(value, list):
        return "A[" + ",".join(dump(v) for v in value) + "]"
    raise TypeError(value)


def main():
    folder = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    lines = ["// Written by json_suite_table.py from the public JSON test suite's accept cases; do not edit."]
    for name in sorted(os.listdir(folder)):
        if not (name.startswith("y_") and name.endswith(".json")):
            continue
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read().decode("utf-8")
        tree = json.loads(data, object_pairs_hook=Pairs, parse_int=float, parse_float=float)
        lines.append('{"%s", "%s"},' % (name, dump(tree)))
    with open(os.path.join(here, "json_suite_table.inc"), "w") as f:
        f.write("\n".join(lines) + "\n")


main()
