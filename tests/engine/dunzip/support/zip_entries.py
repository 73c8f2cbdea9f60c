#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Builds an archive from a list of entries: python3 zip_entries.py LIST OUTPUT. Each line of
# LIST is tab-separated: name, file holding the data ("-" for none), internal attributes,
# method (0 stored, 8 deflated), extra field in hex ("-" for none), DOS date and time as
# YYYY-MM-DD-HH-MM-SS, Unix mode in octal ("-" for none).
import sys
import zipfile


def main(listing, out):
    with zipfile.ZipFile(out, "w") as z:
        for line in open(listing, encoding="utf-8").read().splitlines():
            name, data, internal, method, extra, date, mode = line.split("\t")
            info = zipfile.ZipInfo(name, date_time=tuple(int(v) for v in date.split("-")))
            info.create_system = 3
            info.internal_attr = int(internal)
            info.compress_type = int(method)
            if extra != "-":
                info.extra = bytes.fromhex(extra)
            if mode != "-":
                info.external_attr = int(mode, 8) << 16
            elif name.endswith("/"):
                info.external_attr = (0o40755 << 16) | 0x10
            else:
                info.external_attr = 0o100644 << 16
            z.writestr(info, open(data, "rb").read() if data != "-" else b"")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
