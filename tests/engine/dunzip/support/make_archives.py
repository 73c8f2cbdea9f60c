#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Builds the crafted archives of the engine tests: python3 make_archives.py KIND OUTPUT.
import io
import struct
import sys
import zipfile


def entry(name, date=(2021, 3, 4, 5, 6, 8), system=3, mode=None, dos=0, utf8=False):
    info = zipfile.ZipInfo(name, date_time=date)
    info.create_system = system
    attr = dos
    if mode is not None:
        attr |= mode << 16
    info.external_attr = attr
    if utf8:
        info.flag_bits |= 0x800
    return info


def attrs(out):
    with zipfile.ZipFile(out, "w") as z:
        z.writestr(entry("dos-ro-hidden.txt", system=0, dos=0x23), b"a")
        z.writestr(entry("unix-ro.txt", mode=0o100444), b"b")
        z.writestr(entry("unix-dir/", mode=0o040755), b"")
        z.writestr(entry("dos-dir/", system=0, dos=0x10), b"")
        z.writestr(entry("volume", system=0, dos=0x08), b"")
        z.writestr(entry("setuid.sh", mode=0o104755), b"#!/bin/sh\n")
        z.writestr(entry("dated.txt", date=(1999, 12, 31, 23, 59, 58)), b"c")


def names(out):
    with zipfile.ZipFile(out, "w") as z:
        z.writestr(entry("cp437-@@.txt", system=0), b"1")
        z.writestr(entry("utf8-\u00e4\u00df.txt"), b"2")  # zipfile sets the flag itself
        z.writestr(entry("dir/sub/" + "n" * 200 + ".txt"), b"3")
        z.writestr(entry("unix-@@@@.txt"), b"4")
        z.writestr(entry("dos-@@@@.txt", system=0), b"5")
        z.writestr(entry("win\\dir\\file.txt", system=0), b"6")
        z.writestr(entry("unix\\name.txt"), b"7")
    # Names without the UTF-8 flag: CP437 bytes (0x84 a-umlaut, 0xE1 sharp s) from DOS, and
    # the UTF-8 bytes of the same letters as a Unix zip writes them, from Unix and from DOS.
    data = open(out, "rb").read().replace(b"cp437-@@", b"cp437-\x84\xe1")
    data = data.replace(b"unix-@@@@", b"unix-\xc3\xa4\xc3\x9f")
    data = data.replace(b"dos-@@@@", b"dos-\xc3\xa4\xc3\x9f")
    open(out, "wb").write(data)


def many(out):
    with zipfile.ZipFile(out, "w", allowZip64=True) as z:
        for i in range(70000):
            z.writestr(entry("f%05d" % i), b"")


def slip(out):
    with zipfile.ZipFile(out, "w") as z:
        z.writestr(entry("good.txt"), b"good")
        z.writestr(entry("../evil.txt"), b"evil")
        z.writestr(entry("/abs/evil.txt"), b"evil")
        z.writestr(entry("a/../../evil2.txt"), b"evil")
        z.writestr(entry("inside-link", mode=0o120777), b"good.txt")
        z.writestr(entry("outside-link", mode=0o120777), b"../../etc/passwd")
        z.writestr(entry("abs-link", mode=0o120777), b"/etc/passwd")
        z.writestr(entry("sub/up-link", mode=0o120777), b"../good.txt")
        # "hop" leads back to the destination, so "hop/hop/../.." names its parent.
        z.writestr(entry("hop", mode=0o120777), b".")
        z.writestr(entry("hop-escape", mode=0o120777), b"hop/hop/../..")


def links(out):
    # Links whose targets climb: from the top, from two levels down, and after a name.
    with zipfile.ZipFile(out, "w") as z:
        z.writestr(entry("x"), b"x")
        z.writestr(entry("a/b/x"), b"x")
        for name, target in (("up", b"../x"), ("a/b/l", b"x/../.."), ("a/b/in", b"../../x"),
                             ("a/b/out", b"../../../x"), ("a/b/down", b"x/../x")):
            z.writestr(entry(name, mode=0o120777), target)


def badcrc(out):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(entry("data.txt"), b"hello world " * 1000)
    data = bytearray(open(out, "rb").read())
    # The stored CRC sits at offset 14 of the local header and 16 of the central one.
    cd = data.rfind(b"PK\x01\x02")
    for pos in (14, cd + 16):
        data[pos] ^= 0xFF
    open(out, "wb").write(data)


def overlap(out):
    # Two central records naming one local header: the same bytes extracted twice.
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(entry("one.txt"), b"x" * 5000)
    data = bytearray(open(out, "rb").read())
    eocd = data.rfind(b"PK\x05\x06")
    cd_size, cd_off = struct.unpack("<II", data[eocd + 12:eocd + 20])
    record = bytes(data[cd_off:cd_off + cd_size])
    twin = record.replace(b"one.txt", b"two.txt")
    tail = bytearray(data[eocd:])
    struct.pack_into("<HHII", tail, 8, 2, 2, cd_size * 2, cd_off)
    open(out, "wb").write(bytes(data[:cd_off]) + record + twin + bytes(tail))


def prefixed(out):
    # A stub in front of an archive whose offsets still count from the archive's own start.
    with zipfile.ZipFile(out + ".tmp", "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(entry("inside.txt"), b"stub test " * 100)
        z.writestr(entry("second.txt"), b"second")
    body = open(out + ".tmp", "rb").read()
    open(out, "wb").write(b"#!/bin/sh\necho self-extractor stub\nexit 0\n" + b"\0" * 917 + body)


def split(out):
    with zipfile.ZipFile(out, "w") as z:
        z.writestr(entry("part.txt"), b"p")
    data = bytearray(open(out, "rb").read())
    eocd = data.rfind(b"PK\x05\x06")
    struct.pack_into("<HH", data, eocd + 4, 1, 1)
    open(out, "wb").write(data)


def write_split(out, names, firsts, cut=None, zip64=False):
    # Writes a split set of stored entries (each holding 200 times one letter): the segments
    # start at the local headers of the entries numbered in firsts (the first at the split
    # signature), the directory in the last one. With cut, the segment holding that entry loses
    # its bytes from that entry's header on. With zip64, every directory record keeps its
    # offset and disk in a ZIP64 field, the 32- and 16-bit fields full.
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        for k, name in enumerate(names):
            z.writestr(entry(name), bytes([65 + k]) * 200)
    data = b"PK\x07\x08" + buf.getvalue()
    heads = [p for p in range(len(data)) if data[p:p + 4] == b"PK\x03\x04"]
    starts = [0] + [heads[k] for k in firsts]
    cd = data.find(b"PK\x01\x02")

    def place(pos):
        disk = max(k for k in range(len(starts)) if starts[k] <= pos)
        return disk, pos - starts[disk]

    records, at = b"", cd
    while data[at:at + 4] == b"PK\x01\x02":
        rec = bytearray(data[at:at + 46])
        n, x, c = struct.unpack("<HHH", rec[28:34])
        tail = data[at + 46:at + 46 + n + x + c]
        disk, rel = place(struct.unpack("<I", rec[42:46])[0] + 4)
        if zip64:
            struct.pack_into("<H", rec, 34, 0xFFFF)
            struct.pack_into("<I", rec, 42, 0xFFFFFFFF)
            tail = tail[:n] + struct.pack("<HHQI", 1, 12, rel, disk) + tail[n:]
            struct.pack_into("<H", rec, 30, x + 16)
        else:
            struct.pack_into("<H", rec, 34, disk)
            struct.pack_into("<I", rec, 42, rel)
        records += bytes(rec) + tail
        at += 46 + n + x + c
    last, cd_rel = place(cd)
    end = struct.pack("<IHHHHIIH", 0x06054B50, last, last, len(names), len(names), len(records),
                      cd_rel, 0)
    whole = data[:cd] + records + end
    stem = out[:-4] if out.endswith(".zip") else out
    for k in range(len(starts)):
        seg = whole[starts[k]:starts[k + 1]] if k + 1 < len(starts) else whole[starts[k]:]
        if cut is not None and starts[k] <= heads[cut] < starts[k] + len(seg):
            seg = seg[:heads[cut] - starts[k]]
        name = out if k + 1 == len(starts) else f"{stem}.z{k + 1:02d}"
        open(name, "wb").write(seg)


def splitcut(out):
    # The middle segment lost c.txt's bytes: c.txt's offset now lies past its segment's end,
    # exactly as far as d.txt's header is from the start of the segment that follows.
    write_split(out, ["a.txt", "b.txt", "c.txt", "d.txt"], [1, 3], cut=2)


def splitzip64(out):
    write_split(out, ["a.txt", "b.txt", "c.txt", "d.txt"], [1, 2, 3], zip64=True)


def methods(out):
    # Entries whose method numbers no decoder knows: 7 (tokenize) and 97 (WavPack).
    with zipfile.ZipFile(out, "w") as z:
        z.writestr(entry("token.txt"), b"t" * 10)
        z.writestr(entry("wavpack.txt"), b"w" * 10)
        z.writestr(entry("plain.txt"), b"plain")
    data = bytearray(open(out, "rb").read())
    for name, method in ((b"token.txt", 7), (b"wavpack.txt", 97)):
        pos = 0
        while True:
            pos = data.find(name, pos + 1)
            if pos < 0:
                break
            if data[pos - 30:pos - 26] == b"PK\x03\x04":
                struct.pack_into("<H", data, pos - 30 + 8, method)
            elif data[pos - 46:pos - 42] == b"PK\x01\x02":
                struct.pack_into("<H", data, pos - 46 + 10, method)
    open(out, "wb").write(data)


def one_entry():
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        z.writestr(entry("a.txt"), b"hello")
    data = bytearray(buf.getvalue())
    return data, data.rfind(b"PK\x05\x06")


def zip64_tail(data, eocd, entries, cd_size):
    # A ZIP64 end record and locator in front of a plain end record that defers to them.
    cd_off = struct.unpack("<I", data[eocd + 16:eocd + 20])[0]
    rec = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, entries, entries, cd_size,
                      cd_off)
    loc = struct.pack("<IIQI", 0x07064B50, 0, eocd, 1)
    end = bytearray(data[eocd:])
    struct.pack_into("<HHII", end, 8, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
    return bytes(data[:eocd]) + rec + loc + bytes(end)


def hugecount(out):
    data, eocd = one_entry()
    cd_size = struct.unpack("<I", data[eocd + 12:eocd + 16])[0]
    open(out, "wb").write(zip64_tail(data, eocd, 2**62, cd_size))


def hugecdsize(out):
    data, eocd = one_entry()
    open(out, "wb").write(zip64_tail(data, eocd, 1, 2**62))


def plaincount(out):
    data, eocd = one_entry()
    struct.pack_into("<HHI", data, eocd + 8, 0xFFFE, 0xFFFE, 0xFFFFFFFE)
    open(out, "wb").write(data)


def sparsecd(out):
    # 5 GiB, nearly all a hole: a directory said to fill 4 GiB of it, with one record's
    # signature at its start and zeros after.
    size = 5 * 2**30
    with open(out, "wb") as f:
        f.write(struct.pack("<I", 0x02014B50))
        f.truncate(size - 22)
        f.seek(size - 22)
        f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFE, 0, 0))


def longfields(out):
    # Names and extra fields of the largest length the format allows.
    with zipfile.ZipFile(out, "w") as z:
        for i in range(20):
            info = entry("n%02d" % i + "x" * 65000)
            info.extra = struct.pack("<HH", 0xCAFE, 65000) + b"e" * 65000
            z.writestr(info, b"")


def oddnames(out):
    # Each placeholder is swapped for the bytes named beside it, in both headers.
    odd = [("good.txt", None, {}),
           ("bad-@@.txt", b"bad-\xff\xfe.txt", {}),
           ("half-@@@@.txt", b"half-\xc3\xa4\xe2\x82.txt", {}),
           ("osx-@@@@.txt", b"osx-\xc3\xa4\xc3\x9f.txt", {"system": 19}),
           ("nul-@.txt", b"nul-\x00.txt", {}),
           ("...", None, {}),
           (". .", None, {}),
           (" ", None, {}),
           ("dir/ ../file.txt", None, {}),
           ("dots.../.hidden", None, {}),
           ("...x", None, {}),
           ("last.txt", None, {})]
    with zipfile.ZipFile(out, "w") as z:
        for i, (name, _, how) in enumerate(odd):
            z.writestr(entry(name, **how), b"entry %d" % i)
    data = bytearray(open(out, "rb").read())
    # zipfile sets the UTF-8 flag only for names it had to encode: the faulty ones get it here.
    for name in (b"bad-@@.txt", b"half-@@@@.txt"):
        pos = data.find(name)
        while pos >= 0:
            if data[pos - 30:pos - 26] == b"PK\x03\x04":
                struct.pack_into("<H", data, pos - 30 + 6, 0x800)
            elif data[pos - 46:pos - 42] == b"PK\x01\x02":
                struct.pack_into("<H", data, pos - 46 + 8, 0x800)
            pos = data.find(name, pos + 1)
    data = bytes(data)
    for name, raw, _ in odd:
        if raw is not None:
            data = data.replace(name.encode("ascii"), raw)
    open(out, "wb").write(data)


def run_entries(z, first, count):
    # Small files over several directories, text and binary, stored and deflated, as a run
    # of many entries meets them; a few larger ones take more than one chunk.
    for i in range(first, first + count):
        method = zipfile.ZIP_STORED if i % 3 == 0 else zipfile.ZIP_DEFLATED
        if i % 2 == 0:
            data = b"".join(b"line %d of file %d\n" % (k, i) for k in range(40 + i % 100))
        else:
            data = bytes((k * 7 + i) % 256 for k in range(1000 + (i * 37) % 3000))
        info = entry("d%02d/f%04d.%s" % (i % 10, i, "txt" if i % 2 == 0 else "bin"))
        info.compress_type = method
        z.writestr(info, data)
        if i % 50 == 25:
            big = entry("big/b%04d.txt" % i)
            big.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(big, b"".join(b"big %d row %d\n" % (i, k) for k in range(150000)))


def run(out):
    with zipfile.ZipFile(out, "w") as z:
        z.writestr(entry("d00/", mode=0o040755), b"")
        run_entries(z, 0, 150)
        z.writestr(entry("links/to-f0001", mode=0o120777), b"../d01/f0001.bin")
        run_entries(z, 150, 150)


def run_damaged(out):
    # As run, with an entry whose data is damaged in the middle and one whose name is refused.
    with zipfile.ZipFile(out, "w") as z:
        run_entries(z, 0, 100)
        damaged = entry("damaged/stored.txt")
        z.writestr(damaged, b"the stored bytes of the damaged entry\n" * 20)
        z.writestr(entry("../escape.txt"), b"never written")
        run_entries(z, 100, 100)
    with zipfile.ZipFile(out) as z:
        info = z.getinfo("damaged/stored.txt")
    data = bytearray(open(out, "rb").read())
    start = info.header_offset + 30 + len(info.filename) + len(info.extra)
    data[start + 5] ^= 0x20
    open(out, "wb").write(data)


if __name__ == "__main__":
    globals()[sys.argv[1]](sys.argv[2])
