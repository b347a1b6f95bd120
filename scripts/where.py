#!/usr/bin/env python3
"""Finds the step a fatal error report names: "at address FFFF:LLLL" is a code of the source
file's name and the line of the failing call, in hexadecimal.

    scripts/where.py 3A7F:0042
"""

import os
import sys


def file_code(name):
    """The 16-bit code of a file name (FNV-1a, folded), as the report computes it."""
    h = 2166136261
    for byte in name.encode():
        h ^= byte
        h = (h * 16777619) & 0xFFFFFFFF
    return (h >> 16) ^ (h & 0xFFFF)


def main():
    if len(sys.argv) != 2 or ":" not in sys.argv[1]:
        sys.exit(__doc__)
    code, line = (int(part, 16) for part in sys.argv[1].split(":"))
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    for folder, _, files in os.walk(top):
        for name in files:
            if file_code(name) == code:
                print("%s:%d" % (os.path.relpath(os.path.join(folder, name)), line))


if __name__ == "__main__":
    main()
