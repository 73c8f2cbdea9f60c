# SPDX-License-Identifier: MIT
# Reads the program's archive window through the AT-SPI bus, as a screen reader would, and
# compares it with the archive: the entry table's headers and cells, its selection, the focus
# a key press moves, the status texts, the sorted state and a sort by pressing a header.
# Usage: a11y_read.py PID ARCHIVE; exits 1 on a mismatch.
import subprocess
import sys
import time
import zipfile

import pyatspi
from gi.repository import GLib

pid, archive = int(sys.argv[1]), sys.argv[2]
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def settle(condition, seconds=60):
    """Polls condition until it holds or the deadline passes (generous: the machine may be
    loaded); returns its last value."""
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.1)


def find_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node, found, depth=0):
    """Every accessible below node, without going into tables (their cells are many)."""
    if node is None or depth > 40:
        return
    found.append(node)
    if node.getRole() == pyatspi.ROLE_TABLE:
        return
    for child in node:
        walk(child, found, depth + 1)


def everything(app):
    found = []
    walk(app, found)
    return found


def size_text(lead, files, size):
    return f"{lead} {files} file(s) ({size} bytes)" if size <= 1024 else \
        f"{lead} {files} file(s) ({size >> 10} K)"


def status(nodes, description):
    for n in nodes:
        if n.getRole() == pyatspi.ROLE_LABEL and n.description == description:
            return n.name
    return None


app = settle(find_app)
check(app is not None, "the program is on the AT-SPI bus")
if app is None:
    sys.exit(1)
with zipfile.ZipFile(archive) as z:
    entries = [i for i in z.infolist() if not i.is_dir()]


def filled_tables():
    """The entry tables once the reading has filled one."""
    found = [n for n in everything(app) if n.getRole() == pyatspi.ROLE_TABLE]
    return found if found and found[0].queryTable().nRows == len(entries) else None


settle(filled_tables)
nodes = everything(app)
tables = [n for n in nodes if n.getRole() == pyatspi.ROLE_TABLE]
check(len(tables) == 1, f"one entry table ({len(tables)})")
if not tables:
    sys.exit(1)
table = tables[0].queryTable()
headers = [table.getColumnHeader(c).name for c in range(table.nColumns)]
print("headers:", headers)
check(headers[:2] == ["File Name", "Date"], "the headers are the band's captions")
check("Original" in headers and "Path" in headers, "Original and Path are shown")
if not {"File Name", "Date", "Original", "Path"} <= set(headers):
    sys.exit(1)

check(table.nRows == len(entries), f"rows {table.nRows} == entries {len(entries)}")
rows = {}
for r in range(table.nRows):
    cells = [getattr(table.getAccessibleAt(r, c), "name", None) for c in range(table.nColumns)]
    rows[cells[headers.index("File Name")]] = cells
print("rows:", rows)
for e in entries:
    name = e.filename.rsplit("/", 1)[-1]
    cells = rows.get(name)
    check(cells is not None, f"a row reads {name}")
    if cells is None:
        continue
    y, mo, d, h, mi, _ = e.date_time
    check(cells[headers.index("Date")] == f"{mo:02d}-{d:02d}-{y} {h:02d}:{mi:02d}",
          f"{name}: date {cells[headers.index('Date')]}")
    check(cells[headers.index("Original")] == str(e.file_size),
          f"{name}: size {cells[headers.index('Original')]}")
    folder = e.filename.rsplit("/", 1)[0] if "/" in e.filename else ""
    check(cells[headers.index("Path")] == folder, f"{name}: path {cells[headers.index('Path')]}")

total = sum(e.file_size for e in entries)
check(status(nodes, "Archive totals") == size_text("Total", len(entries), total),
      f"total status reads {status(nodes, 'Archive totals')!r}")
check(status(nodes, "Selected entries") == size_text("Selected", 0, 0),
      f"selection status reads {status(nodes, 'Selected entries')!r}")

# A key press in the list: the focus event names the caret row's first cell, which is then
# the table's one selected row; the status follows.
focused = []
first = table.getAccessibleAt(0, headers.index("File Name")).name


def on_focus(event):
    if event.detail1 == 1 and event.source.getRole() == pyatspi.ROLE_TABLE_CELL:
        focused.append(event.source.name)
        if event.source.name == first:
            pyatspi.Registry.stop()


def press():
    subprocess.run(["xdotool", "key", "Down"], check=False)
    # Only a guard against a focus event that never comes.
    GLib.timeout_add(60000, lambda: pyatspi.Registry.stop() or False)
    return False


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
GLib.timeout_add(500, press)
pyatspi.Registry.start()
check(focused[-1:] == [first], f"the focus went to the first row's cell {focused!r}")
settle(lambda: list(table.getSelectedRows()) == [0], 30)
check(list(table.getSelectedRows()) == [0], f"row 0 is selected {list(table.getSelectedRows())}")
size = next(e.file_size for e in entries if e.filename.rsplit("/", 1)[-1] == first)
selected = size_text("Selected", 1, size)
settle(lambda: status(everything(app), "Selected entries") == selected, 30)
nodes = everything(app)
check(status(nodes, "Selected entries") == selected,
      f"selection status reads {status(nodes, 'Selected entries')!r}")

# Sorted by name, as the settings say: the header says so, and so does the table.
check(table.getColumnHeader(0).description == "sorted ascending",
      f"File Name's header reads {table.getColumnHeader(0).description!r}")
check(tables[0].description == "Sorted by File Name",
      f"the table reads {tables[0].description!r}")
names = [table.getAccessibleAt(r, 0).name for r in range(table.nRows)]
check(names == sorted(names, key=str.lower), f"rows in name order {names}")

# Pressing the band's Original header, as a screen reader's user would, sorts by size.
band = [n for n in nodes if n.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER
        and n.name == "Original"
        and n.parent.getRole() != pyatspi.ROLE_TABLE]
check(len(band) == 1, f"one Original header in the band ({len(band)})")
if band:
    band[0].queryAction().doAction(0)
    settle(lambda: tables[0].description == "Sorted by Original", 30)
    table = tables[0].queryTable()
    sizes = [int(table.getAccessibleAt(r, headers.index("Original")).name)
             for r in range(table.nRows)]
    check(sizes == sorted(sizes), f"rows by size after the press {sizes}")
    check(tables[0].description == "Sorted by Original",
          f"the table reads {tables[0].description!r}")
sys.exit(1 if failures else 0)
