# SPDX-License-Identifier: MIT
# One run of the program under attack: start, readiness, signals, and how it ended.
import os
import resource
import signal
import subprocess
import time

import channel

SANITIZER_MARKS = (b"ERROR: AddressSanitizer", b"ERROR: LeakSanitizer", b"runtime error:",
                   b"ERROR: UndefinedBehaviorSanitizer", b"WARNING: ThreadSanitizer")


def _child_setup():
    # The descriptor limit of a usual desktop session, not the harness's raised one.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(1024, hard), hard))


class Child:
    """A started program. rc is None while it runs, then its exit status (negative: the
    signal that ended it)."""

    def __init__(self, sandbox, args, stderr_path):
        self.sandbox = sandbox
        self.stderr_path = stderr_path
        self.sent = set()  # signals the harness sent; a death by one of them is no crash
        with open(stderr_path, "wb") as err:
            self.popen = subprocess.Popen(
                [sandbox.program] + list(args), env=sandbox.env, cwd=sandbox.root,
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                start_new_session=True, preexec_fn=_child_setup)
        self.pid = self.popen.pid
        self.started = time.monotonic()

    @property
    def rc(self):
        return self.popen.poll()

    def catches(self, number):
        """Whether the program has a handler installed for signal number."""
        try:
            with open("/proc/%d/status" % self.pid) as status:
                for line in status:
                    if line.startswith("SigCgt:"):
                        return bool(int(line.split()[1], 16) >> (number - 1) & 1)
        except OSError:
            pass
        return False

    def wait_catches(self, number, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self.rc is None:
            if self.catches(number):
                return True
            time.sleep(0.001)
        return False

    def wait_answer(self, timeout, accept=(0, 1, 2)):
        """Polls with valid hellos until the instance answers one of accept; the answer or
        None when it did not within timeout (or ended)."""
        deadline = time.monotonic() + timeout
        while self.rc is None:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            answer = channel.ask(self.sandbox.instance_name, timeout=min(left, 0.5))
            if answer in accept:
                return answer
            time.sleep(0.003)
        return None

    def signal(self, number):
        if self.rc is None:
            self.sent.add(number)
            try:
                os.kill(self.pid, number)
            except ProcessLookupError:
                pass

    def wait_exit(self, timeout):
        """The exit status, or None when the program still runs after timeout."""
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        self.signal(signal.SIGKILL)
        self.popen.wait()

    def fd_count(self):
        try:
            return len(os.listdir("/proc/%d/fd" % self.pid))
        except OSError:
            return 0

    def sanitizer_report(self):
        try:
            with open(self.stderr_path, "rb") as err:
                text = err.read()
        except OSError:
            return False
        return any(mark in text for mark in SANITIZER_MARKS)

    def crashed(self):
        """A death by a signal the harness did not send, or a sanitizer report."""
        rc = self.rc
        if rc is not None and rc < 0 and -rc not in self.sent:
            return True
        return self.sanitizer_report()

    def forget(self):
        """Drops the captured standard error of a run that showed nothing."""
        try:
            os.unlink(self.stderr_path)
        except OSError:
            pass
