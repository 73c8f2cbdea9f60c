# SPDX-License-Identifier: MIT
# Lists the archive windows of a running program through the AT-SPI bus, one title a line:
# the frames inside its MDI area. Waits for the program to join the bus and, when names are
# given, until every one of them is open (at most the given seconds). Exits 1 when a named
# window never showed.
# Usage: archive_windows.py PID SECONDS [NAME]...
import sys
import time

import pyatspi

pid, seconds, wanted = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3:]


def find_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def windows(app):
    titles = []
    for frame in app:
        if frame is None or frame.getRole() != pyatspi.ROLE_FRAME:
            continue
        for part in frame:
            if part is not None and part.getRole() == pyatspi.ROLE_LAYERED_PANE:
                titles += [w.name for w in part if w is not None and
                           w.getRole() == pyatspi.ROLE_FRAME]
    return titles


deadline = time.monotonic() + seconds
titles = []
while True:
    try:
        app = find_app()
        titles = windows(app) if app is not None else []
    except Exception:  # the tree changes while it is read
        titles = []
    if app is not None and all(w in titles for w in wanted):
        break
    if time.monotonic() > deadline:
        break
    time.sleep(0.2)
for t in titles:
    print(t)
sys.exit(0 if all(w in titles for w in wanted) else 1)
