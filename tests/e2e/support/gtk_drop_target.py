#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# A plain GTK 3 window that accepts file drops and logs each one, for the drag end-to-end scripts.
#
# Usage: gtk_drop_target.py --title T --geometry WxH+X+Y --log FILE
# Each drop of text/uri-list appends "DROP <x> <y>" (the drop point in the window's coordinates),
# one line per local file path received, then "END", and flushes. "READY" goes to stdout once the
# window is mapped.
import argparse
import os
import re
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def parse_geometry(text):
    match = re.fullmatch(r"(\d+)x(\d+)\+(\d+)\+(\d+)", text)
    if not match:
        raise argparse.ArgumentTypeError("geometry is WxH+X+Y, not %r" % text)
    return tuple(int(n) for n in match.groups())


def local_path(uri):
    try:
        return GLib.filename_from_uri(uri)[0]
    except GLib.Error:
        return None  # not a local file: the contract logs local paths only


def on_data(log, widget, context, x, y, data, info, time):
    lines = ["DROP %d %d\n" % (x, y)]
    for uri in data.get_uris() or []:
        path = local_path(uri)
        if path is not None:
            lines.append(path + "\n")
    lines.append("END\n")
    with open(log, "a", encoding="utf-8", errors="surrogateescape") as f:
        f.writelines(lines)
        f.flush()
        os.fsync(f.fileno())


def on_mapped(widget, event, state):
    if not state["ready"]:
        state["ready"] = True
        print("READY", flush=True)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--title", required=True)
    parser.add_argument("--geometry", required=True, type=parse_geometry)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    width, height, x, y = args.geometry

    window = Gtk.Window(title=args.title)
    window.set_default_size(width, height)
    window.move(x, y)
    # DEFAULT_ALL answers the motion with the proposed copy action, fetches the data on the drop
    # and finishes the drop once it has been received.
    window.drag_dest_set(Gtk.DestDefaults.ALL,
                         [Gtk.TargetEntry.new("text/uri-list", 0, 0)], Gdk.DragAction.COPY)
    window.connect("drag-data-received", lambda *a: on_data(args.log, *a))
    window.connect("map-event", on_mapped, {"ready": False})
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
