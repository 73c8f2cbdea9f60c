# SPDX-License-Identifier: MIT
# The figures of one attack and the table they are printed in.
import threading


class Result:
    """Counts of one attack row. crashes, hangs and lost are the table's main figures; faults
    holds the other kinds (bad exit, unsaved, canary, leftover temps, ...), notes what is only
    told. Every count above zero but notes fails the run. Safe to add to from several threads."""

    def __init__(self, name):
        self.name = name
        self.trials = 0
        self.crashes = 0
        self.hangs = 0
        self.lost = 0
        self.faults = {}
        self.notes = {}
        self.details = []
        self.broken = False  # the harness's own check of a detector failed
        self._lock = threading.Lock()

    def add(self, trials=0, crashes=0, hangs=0, lost=0):
        with self._lock:
            self.trials += trials
            self.crashes += crashes
            self.hangs += hangs
            self.lost += lost

    def fault(self, kind, count=1, detail=None):
        if count <= 0:
            return
        with self._lock:
            self.faults[kind] = self.faults.get(kind, 0) + count
        if detail:
            self.detail(detail)

    def detail(self, text):
        with self._lock:
            if len(self.details) < 8:
                self.details.append(text)

    def note(self, kind, value):
        with self._lock:
            self.notes[kind] = value

    def count_note(self, kind, count=1):
        with self._lock:
            self.notes[kind] = self.notes.get(kind, 0) + count

    def failed(self):
        return bool(self.crashes or self.hangs or self.lost or any(self.faults.values()))


def _others(result):
    parts = ["%s %d" % (k, v) for k, v in sorted(result.faults.items()) if v]
    return ", ".join(parts) if parts else "-"


def table(results):
    """The table as text: one row per attack, then the notes and first details of each row."""
    head = ("attack", "trials", "crashes", "hangs", "lost lines", "other faults")
    rows = [(r.name, str(r.trials), str(r.crashes), str(r.hangs), str(r.lost), _others(r))
            for r in results]
    widths = [max(len(row[i]) for row in rows + [head]) for i in range(len(head))]
    out = []
    for row in [head, tuple("-" * w for w in widths)] + rows:
        cells = [row[0].ljust(widths[0])] + [row[i].rjust(widths[i]) for i in range(1, 5)]
        out.append("  ".join(cells + [row[5]]).rstrip())
    for r in results:
        if r.notes or r.details:
            notes = ", ".join("%s %s" % (k, v) for k, v in sorted(r.notes.items()))
            out.append(("  %s: %s" % (r.name, notes)).rstrip(": "))
        for d in r.details:
            out.append("    ! %s" % d)
    return "\n".join(out)
