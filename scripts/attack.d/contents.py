# SPDX-License-Identifier: MIT
# The files the attacks lay in the program's way: a user's settings, mimeapps.list and desktop
# entry of known content, and hostile variants of each.
import os

HOSTILE_KINDS = ("random bytes", "huge lines", "NULs", "BOM", "CRLF", "non-UTF-8", "duplicates",
                 "FIFO", "symlink", "directory")
# Kinds that are no file of text; the first two have no content to compare afterwards.
FILE_KINDS = ("FIFO", "directory", "symlink")
UNREADABLE_KINDS = FILE_KINDS[:2]


def settings_ini(paths_dir):
    """A settings file of many lines: the four sections with most of their keys (some left out,
    so that every save changes the file), other programs' sections, comments and blank lines."""
    d = paths_dir.encode()
    # A section header first, so that a mark before it (a BOM) stands in the way of a reader.
    out = [b"[Settings]", b"Window=131 129 713 519 0 0 0", b"Last Archive=/srv/archives/old.zip",
           b"; kept by hand as well", b""]
    out += [b"[Recent Files]"] + [b"File%d=/srv/archives/a%03d.zip" % (i, i) for i in range(40)]
    out += [b"", b"[View]", b"ToolBar=1", b"StatusBar=1", b"Date Time=1", b"Comp. Size=1",
            b"Ratio=1", b"Method=1", b"Attributes=1", b"Sort on=3", b"Font Hint=8", b""]
    for n in range(6):
        out += [b"[Plugin %d]" % n] + [b"Option%d=value %d of %d" % (i, i, n) for i in range(12)]
        out += [b"; end of plugin %d" % n, b""]
    out += [b"[UnZip]", b"Action=2", b"Restore=1", b"Overwrite=0", b""]
    out += [b"[Directories]", b"Temp Path=" + d, b"StartUp Path=" + d, b"UnZip Path=" + d]
    return b"\n".join(out) + b"\n"


def mimeapps():
    return (b"[Default Applications]\ntext/plain=org.example.Editor.desktop;\n"
            b"application/zip=org.example.Archiver.desktop;\nimage/png=org.example.Viewer.desktop;\n"
            b"\n[Added Associations]\napplication/zip=org.example.Archiver.desktop;ark.desktop;\n"
            b"text/plain=org.example.Editor.desktop;\n\n[Removed Associations]\n"
            b"application/x-tar=org.example.Archiver.desktop;\n")


def desktop_entry():
    return (b"[Desktop Entry]\nType=Application\nName=Something Else\nExec=/bin/false %f\n"
            b"MimeType=text/plain;\n")


def _with_crlf(data):
    return data.replace(b"\n", b"\r\n")


def _with_nuls(data, rng):
    lines = data.split(b"\n")
    for i in rng.sample(range(len(lines)), max(1, len(lines) // 4)):
        at = rng.randrange(len(lines[i]) + 1)
        lines[i] = lines[i][:at] + b"\0" + lines[i][at:]
    return b"\n".join(lines)


def _non_utf8(data, rng):
    lines = data.split(b"\n")
    for i in range(len(lines)):
        if b"=" in lines[i] and rng.random() < 0.4:
            lines[i] += bytes([rng.choice((0x80, 0xC3, 0xE9, 0xFE, 0xFF))])
        if lines[i].startswith((b"UnZip Path=", b"Temp Path=")):
            lines[i] += b"/\xe9t\xe9-\xff"
    return b"\n".join(lines)


def _huge(data, rng):
    filler = bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz ") for _ in range(4096))
    return data + b"[Huge]\nLine=" + filler * 256 + b"\n" + b"=" * 200000 + b"\n"


def _duplicates(data):
    # Every section again and every key twice: readers must pick one copy consistently.
    return data + b"\n" + data


def text(kind, base, rng):
    """base turned into the hostile text of kind (one of HOSTILE_KINDS but FILE_KINDS)."""
    if kind == "random bytes":
        return bytes(rng.randrange(256) for _ in range(rng.randrange(1, 6000)))
    if kind == "huge lines":
        return _huge(base, rng)
    if kind == "NULs":
        return _with_nuls(base, rng)
    if kind == "BOM":
        return b"\xef\xbb\xbf" + base
    if kind == "CRLF":
        return _with_crlf(base)
    if kind == "non-UTF-8":
        return _non_utf8(base, rng)
    if kind == "duplicates":
        return _duplicates(base)
    raise ValueError(kind)


def lay(path, kind, base, rng, canary):
    """Puts the hostile kind at path; the bytes laid there (None for FIFO and directory)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if kind == "FIFO":
        os.mkfifo(path)
        return None
    if kind == "directory":
        os.mkdir(path)
        return None
    if kind == "symlink":
        with open(canary, "wb") as f:
            f.write(base)
        os.symlink(canary, path)
        return base
    data = text(kind, base, rng)
    with open(path, "wb") as f:
        f.write(data)
    return data
