#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Builds the fuzzers' seed corpora from the test archives: whole archives for the engine target,
# and each member's raw data behind the 3-byte parameter header for the decoder targets.
import os
import struct
import sys
import zipfile

METHODS = {1: "shrink", 2: "reduce", 3: "reduce", 4: "reduce", 5: "reduce", 6: "implode",
           9: "deflate64", 14: "lzma", 93: "zstd", 95: "xz", 98: "ppmd"}
MAX_SEED = 256 * 1024


def raw_members(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        zf = zipfile.ZipFile(path)
    except Exception:
        return
    for info in zf.infolist():
        if info.compress_type not in METHODS or info.flag_bits & 1:
            continue
        at = info.header_offset
        if data[at:at + 4] != b"PK\x03\x04":
            continue
        name_len, extra_len = struct.unpack("<HH", data[at + 26:at + 30])
        start = at + 30 + name_len + extra_len
        yield info, data[start:start + info.compress_size]


def strong_members(path):
    # Strongly encrypted members, behind the strong target's CRC and 16-bit size.
    with open(path, "rb") as f:
        data = f.read()
    try:
        zf = zipfile.ZipFile(path)
    except Exception:
        return
    for info in zf.infolist():
        at = info.header_offset
        if info.flag_bits & 0x41 != 0x41 or data[at:at + 4] != b"PK\x03\x04":
            continue
        name_len, extra_len = struct.unpack("<HH", data[at + 26:at + 30])
        start = at + 30 + name_len + extra_len
        yield struct.pack("<IH", info.CRC, min(info.file_size, 0xFFFF)) + \
            data[start:start + info.compress_size]


def header(info):
    # The decoder fuzzers read: variant (method or flags), then the entry size / 4, 16 bits.
    variant = info.compress_type - 2 if 2 <= info.compress_type <= 5 else info.flag_bits
    quarter = min((info.file_size + 3) // 4, 0xFFFF)
    return bytes([variant & 0xFF, quarter & 0xFF, quarter >> 8])


def main(testdata, out):
    count = 0
    for root, _, files in os.walk(testdata):
        for name in sorted(files):
            path = os.path.join(root, name)
            if "bomb" in name or os.path.getsize(path) > MAX_SEED:
                continue
            os.makedirs(os.path.join(out, "archive"), exist_ok=True)
            with open(os.path.join(out, "archive", name), "wb") as f, open(path, "rb") as src:
                f.write(src.read())
            for seed in strong_members(path):
                os.makedirs(os.path.join(out, "strong"), exist_ok=True)
                count += 1
                with open(os.path.join(out, "strong", f"{name}-{count}"), "wb") as f:
                    f.write(seed)
            for info, raw in raw_members(path):
                if len(raw) > MAX_SEED or info.file_size > 0xFFFF * 4:
                    continue
                target = os.path.join(out, METHODS[info.compress_type])
                os.makedirs(target, exist_ok=True)
                count += 1
                with open(os.path.join(target, f"{name}-{count}"), "wb") as f:
                    f.write(header(info) + raw)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
