#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Builds the fuzzers' seed corpora from the test archives: whole archives for the engine target,
# each member's raw data behind the 3-byte parameter header for the decoder targets, and split
# sets (the corpus's own, and small archives cut into three segments) for the split target.
import os
import struct
import sys
import zipfile

METHODS = {1: "shrink", 2: "reduce", 3: "reduce", 4: "reduce", 5: "reduce", 6: "implode",
           8: "deflate", 9: "deflate64", 14: "lzma", 93: "zstd", 95: "xz", 98: "ppmd"}
MAX_SEED = 256 * 1024


def stored_members(path):
    # Every member with a local header where the directory says, and its data as stored.
    with open(path, "rb") as f:
        data = f.read()
    try:
        zf = zipfile.ZipFile(path)
    except Exception:
        return
    for info in zf.infolist():
        at = info.header_offset
        if data[at:at + 4] != b"PK\x03\x04":
            continue
        name_len, extra_len = struct.unpack("<HH", data[at + 26:at + 30])
        start = at + 30 + name_len + extra_len
        yield info, data[start:start + info.compress_size]


def raw_members(path):
    for info, raw in stored_members(path):
        if info.compress_type in METHODS and not info.flag_bits & 1:
            yield info, raw


def strong_members(path):
    # Strongly encrypted members, behind the strong target's CRC and 16-bit size.
    for info, raw in stored_members(path):
        if info.flag_bits & 0x41 == 0x41:
            yield struct.pack("<IH", info.CRC, min(info.file_size, 0xFFFF)) + raw


def header(info):
    # The decoder fuzzers read: variant (method or flags), then the entry size / 4, 16 bits.
    variant = info.compress_type - 2 if 2 <= info.compress_type <= 5 else info.flag_bits
    quarter = min((info.file_size + 3) // 4, 0xFFFF)
    return bytes([variant & 0xFF, quarter & 0xFF, quarter >> 8])


def split_seed(segments):
    # The split target reads: a byte with the count of segments before the last, less one, a
    # 24-bit length for each of those, then the segments one after the other.
    head = bytes([len(segments) - 2])
    for seg in segments[:-1]:
        head += struct.pack("<I", len(seg))[:3]
    return head + b"".join(segments)


def cut_into_split(data):
    # Shows a plain archive (no ZIP64, no prefix) as a set of three segments: the split
    # signature first, disk numbers and offsets made relative to the segments.
    eocd = data.rfind(b"PK\x05\x06")
    if eocd < 0 or eocd + 22 > len(data):
        return None
    entries, cd_size, cd_offset = struct.unpack("<HII", data[eocd + 10:eocd + 20])
    if cd_offset + cd_size != eocd or data.find(b"PK\x06\x06") >= 0:
        return None
    whole = bytearray(b"PK\x07\x08" + data)
    cuts = [0, max(5, (cd_offset + 4) // 3), max(6, 2 * (cd_offset + 4) // 3), len(whole)]

    def place(pos):
        disk = max(k for k in range(3) if cuts[k] <= pos)
        return disk, pos - cuts[disk]

    at = cd_offset + 4
    for _ in range(entries):
        if whole[at:at + 4] != b"PK\x01\x02":
            return None
        offset = struct.unpack("<I", whole[at + 42:at + 46])[0]
        disk, rel = place(offset + 4)
        struct.pack_into("<H", whole, at + 34, disk)
        struct.pack_into("<I", whole, at + 42, rel)
        n, x, c = struct.unpack("<HHH", whole[at + 28:at + 34])
        at += 46 + n + x + c
    disk, rel = place(cd_offset + 4)
    struct.pack_into("<HH", whole, eocd + 4 + 4, 2, disk)
    struct.pack_into("<I", whole, eocd + 4 + 16, rel)
    return [bytes(whole[cuts[k]:cuts[k + 1]]) for k in range(3)]


def split_seeds(testdata, out):
    target = os.path.join(out, "split")
    os.makedirs(target, exist_ok=True)
    for root, _, files in os.walk(testdata):
        for name in sorted(files):
            path = os.path.join(root, name)
            stem, ext = os.path.splitext(path)
            with open(path, "rb") as f:
                data = f.read()
            segments = None
            if ext == ".zip" and os.path.exists(stem + ".z01"):
                segments = []
                k = 1
                while os.path.exists(f"{stem}.z{k:02d}"):
                    with open(f"{stem}.z{k:02d}", "rb") as f:
                        segments.append(f.read())
                    k += 1
                segments.append(data)
            elif ext == ".zip" and len(data) <= 32 * 1024 and "bomb" not in name:
                segments = cut_into_split(data)
            if segments and 2 <= len(segments) <= 5:
                with open(os.path.join(target, name), "wb") as f:
                    f.write(split_seed(segments))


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
    split_seeds(sys.argv[1], sys.argv[2])
