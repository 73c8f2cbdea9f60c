# SPDX-License-Identifier: MIT
# Hostile settings and association files: each start must end, crash nothing, write through no
# link onto another file, and keep every line of the user's own.
import concurrent.futures
import os
import signal
import stat

import contents
import lines
from results import Result
from sandbox import Sandbox

_ZIP = "application/zip"
_OURS = b"quillbox-lite.desktop"


def _mime_owned(section, line):
    return (section in ("default applications", "added associations")
            and lines.key_of(line) == _ZIP)


def _ids(value):
    return [i for i in value.split(b";") if i]


def _lose(row, label, count, what="lines"):
    row.add(lost=count)
    if count:
        row.detail("%s: %d %s lost" % (label, count, what))


def _check_ini(row, label, before, after):
    _lose(row, label, lines.lost(before, after or b"", lines.settings_line))
    if not lines.has_all_settings(after):
        row.fault("unsaved", detail="%s: the save did not write every key" % label)
    was, now = lines.headers(before), lines.headers(after)
    ours = ("settings", "view", "unzip", "directories")
    if any(was[s] and now[s] > was[s] for s in ours):
        row.fault("misread", detail="%s: a section of ours was added again" % label)


def _check_mimeapps(row, label, before, after):
    _lose(row, label, lines.lost(before, after or b"", _mime_owned))
    # The user's other programs for the type stay in the list the readers use (the last one).
    added = lines.values(after, "added associations", _ZIP)
    kept = set(_ids(added[-1])) if added else set()
    others = {i for v in lines.values(before, "added associations", _ZIP) for i in _ids(v)}
    others.discard(_OURS)
    _lose(row, label, len(others - kept), "other programs of the type")
    defaults = lines.values(after, "default applications", _ZIP)
    if not defaults or _ids(defaults[-1])[:1] != [_OURS]:
        row.fault("not default", detail="%s: readers do not see our default" % label)


def _check_desktop(row, label, before, after):
    if not after or b"MimeType=application/zip;" not in after:
        row.fault("entry not written", detail="%s: no desktop entry of ours" % label)


# Per file: where it lies, the user's content, the check after a run, the lines a run may
# rewrite.
TARGETS = {
    "Quillbox.ini": (lambda sb: sb.ini, lambda sb: contents.settings_ini(sb.root), _check_ini,
                     lines.settings_line),
    "mimeapps.list": (lambda sb: sb.mimeapps, lambda sb: contents.mimeapps(), _check_mimeapps,
                      _mime_owned),
    "quillbox-lite.desktop": (lambda sb: sb.desktop, lambda sb: contents.desktop_entry(),
                              _check_desktop, None),
}


def _read_through(path):
    """The bytes at path, through a link, when that is a regular file."""
    try:
        if not stat.S_ISREG(os.stat(path).st_mode):
            return None
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def _run_program(row, label, sb, opts):
    """Starts, waits for the first answer, ends with SIGTERM; False when it hung."""
    child = sb.start()
    if child.wait_answer(opts.ready_timeout) is None:
        row.add(hangs=1, crashes=int(child.crashed()))
        if child.rc is None:
            row.fault("hung start", detail="%s: no answer within %.0f s" % (label,
                                                                           opts.ready_timeout))
        child.kill()
        return False
    child.signal(signal.SIGTERM)
    if child.wait_exit(opts.exit_timeout) is None:
        row.add(hangs=1)
        child.kill()
        return False
    crashed = child.crashed()
    row.add(crashes=int(crashed))
    if crashed:
        row.fault("crash", detail="%s: status %s" % (label, child.rc))
    elif child.rc != 0:
        row.fault("bad exit", detail="%s: status %s" % (label, child.rc))
    return True


def _case(target, kind, rep, opts, row):
    sb = Sandbox(opts.tmp, opts.program, "files")
    path_of, base_of, check, _ = TARGETS[target]
    path, base = path_of(sb), base_of(sb)
    canary = os.path.join(sb.root, "canary")
    laid = contents.lay(path, kind, base, opts.rng("files", target, kind, rep), canary)
    label = "%s as %s" % (target, kind)
    row.add(trials=1)
    if _run_program(row, label, sb, opts) and kind not in contents.UNREADABLE_KINDS:
        if kind == "symlink":
            _check_link(row, label, target, path, canary, base)
        else:
            check(row, label, laid, lines.read_regular(path))
    sb.remove()


def _check_link(row, label, target, path, canary, base):
    """A link to a file elsewhere: the desktop entry, wholly ours, is never written through;
    for the two edited files what the user reads next (through the link or not) keeps their
    lines, whether the run wrote through the link, replaced it or left it alone."""
    after_canary = lines.read_regular(canary)
    row.count_note("written through" if after_canary != base else "link's target untouched", 1)
    _, _, check, owned = TARGETS[target]
    if owned is None:
        if after_canary != base:
            row.fault("canary overwritten", detail="%s: the link's target was rewritten" % label)
        check(row, label, base, lines.read_regular(path))
        return
    _lose(row, label, lines.lost(base, _read_through(path) or b"", owned))


def run(opts):
    rows = {t: Result("files: " + t) for t in TARGETS}
    repeated = ("random bytes", "NULs", "non-UTF-8")
    cases = [(t, k, r) for t in TARGETS for k in contents.HOSTILE_KINDS
             for r in range(opts.counts["files"] if k in repeated else 1)]
    with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
        list(pool.map(lambda c: _case(c[0], c[1], c[2], opts, rows[c[0]]), cases))
    return list(rows.values())
