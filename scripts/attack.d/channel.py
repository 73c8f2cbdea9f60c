# SPDX-License-Identifier: MIT
# The instance socket's wire format and the client calls the attacks make on it.
"""Hello: "QBXH", a 16-bit length, the activation token. Answer: one byte, 1 when the instance
takes names and opens them now, 2 when it takes them but a dialog or a reading makes them wait,
0 when it takes none (it is closing). Block: "QBXD", a 32-bit length, the dropped-files block
(16-bit offset 8, x, y, non-client flag, NUL-terminated names, a final NUL), answered with the
byte 1 once taken. Little-endian."""
import os
import socket
import struct
import time

HELLO_MAGIC = b"QBXH"
BLOCK_MAGIC = b"QBXD"


def socket_name(class_name, env):
    """The abstract name the program derives for class_name: the class, the user id, '/' and
    $WAYLAND_DISPLAY (else $DISPLAY), without the leading NUL."""
    display = env.get("WAYLAND_DISPLAY") or env.get("DISPLAY") or ""
    return ("%s%d/%s" % (class_name, os.getuid(), display)).encode()


def hello(token=b""):
    return HELLO_MAGIC + struct.pack("<H", len(token)) + token


def drop_block(names, offset=8, point=(-10, -10), non_client=0, final_nul=True):
    body = b"".join(n + b"\0" for n in names) + (b"\0" if final_nul else b"")
    return struct.pack("<Hhhh", offset, point[0], point[1], non_client) + body


def block_message(block, length=None):
    return BLOCK_MAGIC + struct.pack("<I", len(block) if length is None else length) + block


def connect(name, timeout):
    """A connected socket to the abstract name, or None when nobody listens or the listener's
    queue stays full for timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM | socket.SOCK_CLOEXEC)
        s.settimeout(timeout)
        try:
            s.connect(b"\0" + name)
            return s
        except BlockingIOError:
            # A full queue fails at once on a local socket: wait for the listener to take one.
            s.close()
            if time.monotonic() >= deadline:
                return None
            time.sleep(0.001)
        except OSError:
            s.close()
            return None


def ask(name, timeout=5.0, token=b""):
    """Sends a valid hello; the answer byte (0, 1 or 2), or None for no listener or no answer."""
    s = connect(name, timeout)
    if s is None:
        return None
    try:
        s.sendall(hello(token))
        answer = s.recv(1)
        return answer[0] if answer else None
    except OSError:
        return None
    finally:
        s.close()


def wait_closed(s, timeout):
    """Reads and discards until the peer closes; False when it is still open after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        s.settimeout(left)
        try:
            if not s.recv(65536):
                return True
        except socket.timeout:
            return False
        except OSError:
            return True
