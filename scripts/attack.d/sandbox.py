# SPDX-License-Identifier: MIT
# A private home for runs of the program: its own HOME, XDG dirs, display name and socket names.
import itertools
import os
import shutil
import tempfile

import channel
from child import Child

_serial = itertools.count(1)

# Variables of the harness's own session that would lead a run to the user's files or desktop.
_DROPPED = ("WAYLAND_DISPLAY", "DISPLAY", "XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID",
            "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "QUILLBOX_CONFIG_DIR")


class Sandbox:
    """Everything one series of runs touches lives below root; the display name is unique to
    this sandbox, so its instance sockets meet no other program, ours or another test's."""

    def __init__(self, parent, program, tag):
        self.program = program
        self.root = tempfile.mkdtemp(prefix="%s-" % tag, dir=parent)
        self.home = os.path.join(self.root, "home")
        self.config_home = os.path.join(self.home, ".config")
        self.data_home = os.path.join(self.home, ".local", "share")
        self.config_dir = os.path.join(self.config_home, "quillbox")
        self.applications = os.path.join(self.data_home, "applications")
        runtime = os.path.join(self.home, "run")
        for d in (self.config_dir, self.data_home, os.path.join(self.home, ".cache")):
            os.makedirs(d, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in _DROPPED and not k.startswith("XDG_")}
        self.env.update(
            HOME=self.home, XDG_CONFIG_HOME=self.config_home, XDG_DATA_HOME=self.data_home,
            XDG_CACHE_HOME=os.path.join(self.home, ".cache"), XDG_RUNTIME_DIR=runtime,
            QT_QPA_PLATFORM="offscreen",
            DISPLAY=":qbx-attack-%d-%d" % (os.getpid(), next(_serial)))
        self.env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1")
        self.env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
        self.instance_name = channel.socket_name("QuillboxClass", self.env)
        self.sibling_name = channel.socket_name("CrateworksClass", self.env)
        self.runs = 0

    @property
    def ini(self):
        return os.path.join(self.config_dir, "Quillbox.ini")

    @property
    def mimeapps(self):
        return os.path.join(self.config_home, "mimeapps.list")

    @property
    def desktop(self):
        return os.path.join(self.applications, "quillbox-lite.desktop")

    def start(self, args=()):
        self.runs += 1
        return Child(self, args, os.path.join(self.root, "stderr-%d.txt" % self.runs))

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)
