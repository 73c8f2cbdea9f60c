# SPDX-License-Identifier: MIT
# Malformed messages to a running instance's socket: it must survive, keep answering valid
# hellos, open nothing and keep its descriptors bounded.
import concurrent.futures
import os
import signal
import socket
import threading
import time
import zipfile

import channel
import socket_messages
from inotify import Watch
from results import Result
from sandbox import Sandbox

DROP_LIMIT = 7.0  # the listener times a connection out after 5 s
FD_SLACK = 64     # descriptors above the idle count that a capped listener never needs


def _bait(directory, name):
    os.makedirs(directory, exist_ok=True)
    path = os.path.join(directory, name)
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("inside.txt", "bait\n")
    return path


def _send(name, message):
    """Sends one message; True when the listener dropped it in time, None for no connection."""
    s = channel.connect(name, 2.0)
    if s is None:
        return None
    try:
        mode = message[0]
        if mode == "block":
            s.settimeout(5.0)
            s.sendall(message[1])
            if s.recv(1) != b"\x01":
                return True
            s.sendall(message[2])
            mode = message[3] if len(message) > 3 else mode
        else:
            s.sendall(message[1])
        if mode == "cut":
            return True
        if mode == "halfclose":
            s.shutdown(socket.SHUT_WR)
        return channel.wait_closed(s, DROP_LIMIT)
    except OSError:
        return True  # the listener dropped us while we wrote
    finally:
        s.close()


class _Monitor(threading.Thread):
    """Samples the instance's descriptor count until stopped."""

    def __init__(self, child):
        super().__init__(daemon=True)
        self.child, self.peak, self.stopped = child, 0, threading.Event()

    def run(self):
        while not self.stopped.wait(0.01):
            self.peak = max(self.peak, self.child.fd_count())

    def take_peak(self):
        peak, self.peak = self.peak, self.child.fd_count()
        return peak


def _check_after(row, ctx, peak):
    """What every row ends with: alive, answering, nothing opened, descriptors bounded."""
    if ctx.child.rc is not None:
        row.add(crashes=int(ctx.child.crashed()))
        row.fault("instance ended", detail="status %s" % ctx.child.rc)
        return False
    answer = channel.ask(ctx.sandbox.instance_name, timeout=5.0)
    if answer is None:
        row.add(hangs=1)
        row.fault("no answer after", detail="a valid hello got no answer within 5 s")
    elif answer != 1:
        row.fault("modal box opened", detail="the instance keeps names waiting: something opened")
    opened = ctx.bait_watch.poll() - ctx.bait_seen
    ctx.bait_seen += opened
    row.fault("bait opened", opened, detail="the bait archive was opened %d times" % opened)
    if peak > ctx.fd_base + FD_SLACK:
        row.fault("fd peak", detail="%d descriptors (idle %d)" % (peak, ctx.fd_base))
    row.note("fd peak", peak)
    return True


def _run_messages(row, ctx, messages, workers=16):
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        outcomes = list(pool.map(lambda m: _send(ctx.sandbox.instance_name, m), messages))
    row.add(trials=len(messages), hangs=sum(1 for o in outcomes if o is False))
    row.fault("not connected", sum(1 for o in outcomes if o is None))
    return _check_after(row, ctx, ctx.monitor.take_peak())


def _hold_open(row, ctx, count):
    """count connections at once, each a partial hello left hanging."""
    held, failures = [], 0
    for _ in range(count):
        s = channel.connect(ctx.sandbox.instance_name, 0.5) if failures < 20 else None
        if s is None:
            failures += 1
            continue
        failures = 0
        try:
            s.sendall(b"QB")
        except OSError:
            pass
        held.append(s)
    time.sleep(0.3)
    if channel.ask(ctx.sandbox.instance_name, timeout=5.0) is None:
        row.add(hangs=1)
        row.fault("no answer while held", detail="no answer with %d held open" % len(held))
    row.add(trials=count)
    row.fault("not connected", count - len(held),
              detail="%d of %d connections could not be made" % (count - len(held), count))
    peak = ctx.monitor.take_peak()
    for s in held:
        s.close()
    time.sleep(1.0)
    left = ctx.child.fd_count()
    if left > ctx.fd_base + 16:
        row.fault("fds kept", detail="%d descriptors after release (idle %d)" % (left, ctx.fd_base))
    _check_after(row, ctx, peak)


def _dribble(name, result):
    """Sends a long hello a byte every 10 ms; the listener must give up on it in time."""
    s = channel.connect(name, 2.0)
    if s is None:
        result.append(None)
        return
    begun = time.monotonic()
    try:
        for byte in socket_messages.dribble_message():
            s.send(bytes([byte]))
            time.sleep(0.01)
            if time.monotonic() - begun > DROP_LIMIT:
                result.append(False)
                return
        result.append(channel.wait_closed(s, DROP_LIMIT - (time.monotonic() - begun)))
    except OSError:
        result.append(True)
    finally:
        s.close()


def _control(ctx):
    """A valid hand-over of a second bait: it must be opened, or the bait check sees nothing."""
    path = _bait(os.path.join(ctx.sandbox.root, "control"), "control.zip")
    watch = Watch(path)
    message = ("block", channel.hello(),
               channel.block_message(channel.drop_block([os.fsencode(path)])))
    _send(ctx.sandbox.instance_name, message)
    deadline = time.monotonic() + 5.0
    while time.monotonic() < deadline and not watch.poll():
        time.sleep(0.02)
    seen = watch.poll()
    watch.close()
    return seen > 0


class _Context:
    def __init__(self, opts):
        self.sandbox = Sandbox(opts.tmp, opts.program, "socket")
        bait = _bait(os.path.join(self.sandbox.root, "bait"), "bait.zip")
        self.bait = os.fsencode(bait)
        self.bait_watch = Watch(bait)
        self.bait_seen = 0
        self.child = self.sandbox.start()
        self.fd_base = 0
        self.monitor = _Monitor(self.child)


def _split(total):
    held = 1100 if total >= 5000 else total // 2
    dribbles = 8 if total >= 5000 else 4
    rest = total - held - dribbles
    weights = socket_messages.WEIGHTS
    shares = {k: rest * w // sum(weights.values()) for k, w in weights.items()}
    shares["random bytes"] += rest - sum(shares.values())
    return held, dribbles, shares


def _finish(ctx, row):
    ctx.child.signal(signal.SIGTERM)
    rc = ctx.child.wait_exit(5.0)
    if rc is None:
        row.add(hangs=1)
        row.fault("no exit", detail="no exit within 5 s of SIGTERM after the attack")
        ctx.child.kill()
    crashed = ctx.child.crashed()
    row.add(crashes=int(crashed))
    if rc not in (0, None) and not crashed:
        row.fault("bad exit", detail="status %s after the attack" % rc)


def run(opts):
    ctx = _Context(opts)
    rows = {k: Result("socket: " + k) for k in list(socket_messages.KINDS) +
            ["slow dribble", "held open"]}
    if ctx.child.wait_answer(opts.ready_timeout, accept=(1,)) is None:
        rows["random bytes"].add(hangs=1)
        rows["random bytes"].fault("never ready", detail="the instance never answered")
        ctx.child.kill()
        return list(rows.values())
    ctx.fd_base = ctx.child.fd_count()
    ctx.monitor.start()
    held, dribbles, shares = _split(opts.counts["socket"])
    outcomes = []
    threads = [threading.Thread(target=_dribble, args=(ctx.sandbox.instance_name, outcomes))
               for _ in range(dribbles)]
    for t in threads:
        t.start()
    rng = opts.rng("socket")
    for kind, count in shares.items():
        if ctx.child.rc is None:
            _run_messages(rows[kind], ctx, socket_messages.make(kind, count, rng, ctx.bait))
    for t in threads:
        t.join()
    dribble = rows["slow dribble"]
    dribble.add(trials=len(outcomes), hangs=outcomes.count(False))
    dribble.fault("not connected", outcomes.count(None))
    _check_after(dribble, ctx, ctx.monitor.take_peak())
    if ctx.child.rc is None:
        _hold_open(rows["held open"], ctx, held)
    if ctx.child.rc is None and not _control(ctx):
        rows["hello + bad block"].broken = True
        rows["hello + bad block"].fault("bait check blind", detail="a valid block opened nothing")
    ctx.monitor.stopped.set()
    _finish(ctx, rows["held open"])
    ctx.bait_watch.close()
    ctx.sandbox.remove()
    return list(rows.values())
