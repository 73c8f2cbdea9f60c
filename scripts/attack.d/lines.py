# SPDX-License-Identifier: MIT
# Line-level comparison of a file before and after a run: which of the user's lines are gone.
import collections
import os
import stat

# The keys the settings record writes; their values may change, so their lines are not the
# user's own.
SETTINGS_KEYS = frozenset(k.lower() for k in (
    "Window", "ToolBar", "StatusBar", "Date Time", "Orig. Size", "Comp. Size", "Ratio", "Method",
    "Attributes", "Path", "Sort on", "Action", "Restore", "Overwrite", "LFtoCRLF", "UnZip Path",
    "Temp Path", "StartUp Path"))


def split(data):
    """The lines of data, each with its own ending bytes (a CR stays part of its line)."""
    if not data:
        return []
    parts = data.split(b"\n")
    if parts[-1] == b"":
        parts.pop()
    return parts


def key_of(line):
    """The lower-case key of a key=value line, else None."""
    text = line.lstrip(b"\xef\xbb\xbf").strip()
    if b"=" not in text or text.startswith((b";", b"#", b"[")):
        return None
    return text.split(b"=", 1)[0].strip().decode("utf-8", "replace").lower()


def section_of(line):
    """The lower-case name of a section header line, else None."""
    text = line.lstrip(b"\xef\xbb\xbf").strip()
    if text.startswith(b"[") and b"]" in text:
        return text[1:text.index(b"]")].strip().decode("utf-8", "replace").lower()
    return None


def lost(before, after, owned=lambda section, line: False):
    """How many lines of before (a multiset, byte for byte) are missing from after, leaving out
    the lines owned(section, line) says the program may rewrite."""
    have = collections.Counter(split(after))
    missing = 0
    section = None
    for line in split(before):
        section = section_of(line) or section
        if owned(section, line):
            continue
        if have[line] > 0:
            have[line] -= 1
        else:
            missing += 1
    return missing


# The directory values come back as they were read: a run without dialogs changes none.
PATH_KEYS = frozenset(("unzip path", "temp path", "startup path"))


def settings_line(section, line):
    key = key_of(line)
    return key in SETTINGS_KEYS and key not in PATH_KEYS


def has_all_settings(data):
    """Whether data holds every key the settings record writes (a whole save)."""
    keys = {key_of(line) for line in split(data or b"")}
    return SETTINGS_KEYS <= keys


def headers(data):
    """How often each section header occurs in data."""
    return collections.Counter(s for s in map(section_of, split(data or b"")) if s)


def values(data, section, key):
    """The values of key in section, in file order (sections of one name merged)."""
    found, current = [], None
    for line in split(data or b""):
        current = section_of(line) or current
        if current == section and key_of(line) == key:
            found.append(line.split(b"=", 1)[1].strip())
    return found


def read_regular(path):
    """The bytes of path when it is a regular file (never opening a FIFO or a device), else
    None."""
    try:
        if not stat.S_ISREG(os.lstat(path).st_mode):
            return None
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None
