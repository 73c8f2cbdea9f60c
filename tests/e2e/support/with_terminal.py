#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Runs a program on a terminal of its own (a pseudo-terminal), as a user at a shell would, and
# types ANSWER and Enter once it asks something. Prints what the program wrote and whether the
# typed characters were echoed, and exits with the program's status.
#   with_terminal.py ANSWER PROGRAM [ARG]...
import os
import pty
import select
import sys
import time

answer, argv = sys.argv[1].encode(), sys.argv[2:]
pid, fd = pty.fork()
if pid == 0:
    os.execvp(argv[0], argv)
out = b""
typed = False
deadline = time.monotonic() + 120
while time.monotonic() < deadline:
    ready, _, _ = select.select([fd], [], [], 0.2)
    if ready:
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
    if not typed and (out.rstrip().endswith(b":") or out.rstrip().endswith(b"?")):
        os.write(fd, answer + b"\n")
        typed = True
_, status = os.waitpid(pid, 0)
text = out.decode(errors="replace")
sys.stdout.write(text)
if typed and answer and answer.decode() in text:
    sys.stdout.write("\nECHOED\n")
sys.exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 99)
