# SPDX-License-Identifier: MIT
# Signals at every stage of a run, with and without a message box raised during start-up:
# SIGTERM, SIGHUP and SIGINT end the program with its save and status 0; SIGPIPE changes
# nothing.
import concurrent.futures
import os
import signal
import time

import lines
from contents import settings_ini
from results import Result
from sandbox import Sandbox

SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGPIPE)
START_WINDOW = 0.1  # the start-up stages (settings, association, sockets, frame, first box)
LATE_WINDOW = 1.5


def _broken_archive(sb):
    path = os.path.join(sb.root, "broken.zip")
    with open(path, "wb") as f:
        f.write(b"PK\x03\x04 this is no archive at all\n" * 4)
    return path


def _end(child, number):
    """Sends number; for SIGPIPE then checks the program lives on and ends it with SIGTERM.
    The exit status, or None when it did not end in time."""
    child.signal(number)
    if number == signal.SIGPIPE:
        time.sleep(0.3)
        if child.rc is not None:
            return child.rc
        child.signal(signal.SIGTERM)
    return child.wait_exit(5.0)


def _trial(number, box, index, opts, row):
    sb = Sandbox(opts.tmp, opts.program, "signals")
    with open(sb.ini, "wb") as f:
        f.write(settings_ini(sb.root))
    rng = opts.rng("signals", number, box, index)
    delay = rng.uniform(0, START_WINDOW if index % 2 == 0 else LATE_WINDOW)
    child = sb.start([_broken_archive(sb)] if box else [])
    label = "%s at %.3f s%s" % (signal.Signals(number).name, delay, " (box)" if box else "")
    row.add(trials=1)
    # Time counts from the moment the program can catch a signal at all; before that the
    # kernel's default action is no fault of the program's.
    if not child.wait_catches(signal.SIGTERM, opts.ready_timeout):
        row.fault("no handler", detail="%s: SIGTERM never caught" % label)
        child.kill()
        sb.remove()
        return
    time.sleep(delay)
    rc = _end(child, number)
    if rc is None:
        row.add(hangs=1)
        row.detail("%s: no exit within 5 s" % label)
        child.kill()
    crashed = child.crashed() and (number != signal.SIGPIPE or child.rc != -signal.SIGPIPE)
    row.add(crashes=int(crashed))
    if rc is not None and rc != 0 and not crashed:
        row.fault("bad exit", detail="%s: status %d" % (label, rc))
    if not lines.has_all_settings(lines.read_regular(sb.ini)):
        row.fault("unsaved", detail="%s: settings not saved" % label)
    sb.remove()


def run(opts):
    rows = {(n, b): Result("signals: %s%s" % (signal.Signals(n).name,
                                              ", start-up box" if b else ""))
            for b in (False, True) for n in SIGNALS}
    first = rows[(signal.SIGTERM, False)]
    first.note("delays after the handlers are in", "0-%.1f s and 0-%.1f s, alternately" % (
        START_WINDOW, LATE_WINDOW))
    if not _box_shows(opts):
        first.broken = True
        first.fault("no start-up box", detail="a broken archive raised no box: no box trials")
        return list(rows.values())
    cases = [(n, b, i) for (n, b) in rows for i in range(opts.counts["signals"])]
    with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
        list(pool.map(lambda c: _trial(c[0], c[1], c[2], opts, rows[(c[0], c[1])]), cases))
    return list(rows.values())


def _box_shows(opts):
    """Whether a broken archive on the command line raises a box at start-up (the instance
    then keeps names waiting), so that the box trials test what they say."""
    sb = Sandbox(opts.tmp, opts.program, "signals")
    child = sb.start([_broken_archive(sb)])
    shown = child.wait_answer(opts.ready_timeout, accept=(2,)) == 2
    child.kill()
    sb.remove()
    return shown
