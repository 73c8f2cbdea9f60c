#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes an archive whose entry NAME has a wrong CRC in both its records (its data whole).
"""Usage: wrong_crc.py ARCHIVE NAME [OUT]   (OUT defaults to ARCHIVE itself)"""
import sys

source, name = sys.argv[1], sys.argv[2].encode()
out = sys.argv[3] if len(sys.argv) > 3 else source
d = bytearray(open(source, "rb").read())
i = d.find(name)
while i >= 0:
    if d[i - 30:i - 26] == b"PK\x03\x04":
        d[i - 16] ^= 0x01
    if d[i - 46:i - 42] == b"PK\x01\x02":
        d[i - 30] ^= 0x01
    i = d.find(name, i + 1)
open(out, "wb").write(d)
