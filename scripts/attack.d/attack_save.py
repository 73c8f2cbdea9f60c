# SPDX-License-Identifier: MIT
# Crash trials on the settings save: SIGTERM starts the save, SIGKILL lands at a random moment
# in it; the file must then be the old or a whole new one, and no temporary file may outlive
# the next save.
import os
import re
import signal
import threading
import time

import lines
from contents import settings_ini
from results import Result
from sandbox import Sandbox

TEMP_NAME = re.compile(r"^Quillbox\.ini\..+$")


def _temps(sandbox):
    return {n for n in os.listdir(sandbox.config_dir) if TEMP_NAME.match(n)}


def _lay(sandbox, old):
    with open(sandbox.ini, "wb") as f:
        f.write(old)


def _whole(old, after):
    """The old content, or a save that kept every line of the user's and wrote every key."""
    if after == old:
        return True
    return (after is not None and after.endswith(b"\n") and lines.has_all_settings(after)
            and lines.lost(old, after, lines.settings_line) == 0)


def _clean_run(sandbox, old, opts, result):
    """One run ended by SIGTERM and left alone: the exit time and what it left, or None."""
    _lay(sandbox, old)
    child = sandbox.start()
    result.add(trials=1)
    if child.wait_answer(opts.ready_timeout) is None:
        result.add(hangs=1)
        child.kill()
        return None
    begun = time.monotonic()
    child.signal(signal.SIGTERM)
    if child.wait_exit(opts.exit_timeout) is None:
        result.add(hangs=1)
        child.kill()
        return None
    span = time.monotonic() - begun
    result.add(crashes=int(child.crashed()))
    if child.rc != 0:
        result.fault("bad exit", detail="SIGTERM after start: status %s" % child.rc)
    after = lines.read_regular(sandbox.ini)
    if not (after and after != old and _whole(old, after)):
        result.fault("unsaved", detail="SIGTERM after start left no whole new settings file")
    return span


def _trial(sandbox, old, span, rng, result, opts):
    _lay(sandbox, old)
    before = _temps(sandbox)
    child = sandbox.start()
    if child.wait_answer(opts.ready_timeout) is None:
        result.add(trials=1, hangs=1)
        child.kill()
        return
    child.signal(signal.SIGTERM)
    time.sleep(rng.uniform(0, span * 1.25))
    if child.rc is None:
        child.kill()
        result.count_note("killed while running", 1)
    elif child.rc != 0 and not child.crashed():
        result.fault("bad exit", detail="exit status %d after SIGTERM" % child.rc)
    crashed = child.crashed()
    after = lines.read_regular(sandbox.ini)
    lost = lines.lost(old, after or b"", lines.settings_line)
    result.add(trials=1, crashes=int(crashed), lost=lost)
    if not _whole(old, after):
        result.fault("torn file", detail="file of %d bytes after a kill" % len(after or b""))
    result.count_note("new content", int(after is not None and after != old))
    result.count_note("temps left by kills", len(_temps(sandbox) - before))
    if not crashed:
        child.forget()


def _worker(index, count, opts, result):
    sandbox = Sandbox(opts.tmp, opts.program, "save%d" % index)
    rng = opts.rng("save", index)
    old = settings_ini(sandbox.root)
    # Three whole runs first tell how long a save takes; with the last one they are trials too.
    spans = [s for s in (_clean_run(sandbox, old, opts, result) for _ in range(3)) if s]
    span = max(spans) if spans else 0.01
    for _ in range(count - 4):
        _trial(sandbox, old, span, rng, result, opts)
    # The next save after the kills must take their temporary files away.
    _clean_run(sandbox, old, opts, result)
    result.fault("leftover temps", len(_temps(sandbox)),
                 detail="%d temporary files after the next save" % len(_temps(sandbox)))
    result.note("exit after SIGTERM ms", "%.1f" % (span * 1000))
    sandbox.remove()


def run(opts):
    result = Result("settings save, SIGKILL in save")
    total = opts.counts["save"]
    shares = [total // opts.jobs + (1 if i < total % opts.jobs else 0) for i in range(opts.jobs)]
    workers = [threading.Thread(target=_worker, args=(i, max(n, 4), opts, result))
               for i, n in enumerate(shares) if n]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    return [result]
