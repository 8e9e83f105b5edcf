"""A real terminal for tests: tolvane runs under tmux, keys go in with
send-keys and the screen comes back with capture-pane."""

import os
import shutil
import subprocess
import sys
import tempfile
import time


class Terminal:
    def __init__(self, width=100, height=30):
        if shutil.which("tmux") is None:
            if os.environ.get("CI") == "true":
                raise SystemExit("tmux is required when CI=true")
            print("tmux missing: skipped")
            sys.exit(0)
        self.root = tempfile.mkdtemp(prefix="tolvane-tty-")
        self.socket = os.path.join(self.root, "tmux.sock")
        self.name = "t"
        self.tmux("new-session", "-d", "-s", self.name, "-x", str(width), "-y", str(height),
                  "env -i PATH=/usr/bin:/bin HOME=%s TERM=xterm TZ=UTC PS1='$ ' bash --norc --noprofile" % self.root)
        self.wait_for("$")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True).stdout

    def send(self, *keys):
        self.tmux("send-keys", "-t", self.name, *keys)

    def type(self, text):
        self.tmux("send-keys", "-t", self.name, "-l", text)

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", self.name)

    def wait_for(self, text, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            shown = self.screen()
            if text in shown:
                return shown
            time.sleep(0.05)
        raise AssertionError("timed out waiting for %r; screen:\n%s" % (text, self.screen()))

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        shutil.rmtree(self.root, ignore_errors=True)


def check(condition, message):
    if not condition:
        raise AssertionError(message)
