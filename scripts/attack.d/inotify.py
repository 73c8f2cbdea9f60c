# SPDX-License-Identifier: MIT
# Tells whether any process opened or read a file, through Linux's inotify (atime can lie).
import ctypes
import os
import struct

_IN_ACCESS = 0x001
_IN_OPEN = 0x020
_IN_NONBLOCK = os.O_NONBLOCK
_IN_CLOEXEC = os.O_CLOEXEC
_libc = ctypes.CDLL(None, use_errno=True)


class Watch:
    """Watches one existing file for opens and reads from now on."""

    def __init__(self, path):
        self.path = path
        self.fd = _libc.inotify_init1(_IN_NONBLOCK | _IN_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if _libc.inotify_add_watch(self.fd, os.fsencode(path), _IN_OPEN | _IN_ACCESS) < 0:
            os.close(self.fd)
            raise OSError(ctypes.get_errno(), "inotify_add_watch " + path)
        self.seen = 0

    def poll(self):
        """Events so far (cumulative)."""
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                return self.seen
            at = 0
            while at + 16 <= len(data):
                _, _, _, size = struct.unpack_from("iIII", data, at)
                at += 16 + size
                self.seen += 1

    def close(self):
        os.close(self.fd)
