"""The program on pipes beside a second process: keys go in as they are
needed, the screen comes back as the program writes it out (before each
read of a key), and trees are compared entry by entry."""

import os
import select
import subprocess

TIMEOUT = 60


class Session:
    def __init__(self, binary, cwd, env):
        self.proc = subprocess.Popen([binary], cwd=cwd, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        self.screen = bytearray()

    def keys(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def wait_for(self, text, after=None):
        """Reads the screen until `text` appears past offset `after` (the end
        of the screen so far when None); returns the offset just past it."""
        start = len(self.screen) if after is None else after
        while True:
            found = self.screen.find(text, start)
            if found >= 0:
                return found + len(text)
            ready, _, _ = select.select([self.proc.stdout], [], [], TIMEOUT)
            if not ready:
                raise RuntimeError("no %r on the screen; got %r" % (text, self.text()[-2000:]))
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise RuntimeError("the program ended (status %s) before %r; got %r" %
                                   (self.proc.wait(TIMEOUT), text, self.text()[-4000:]))
            self.screen += chunk

    def finish(self, data=b""):
        """Types the last keys, closes the input and returns the exit status
        (negative for a signal, as subprocess gives it)."""
        try:
            self.proc.stdin.write(data)
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        self.screen += self.proc.stdout.read()
        return self.proc.wait(TIMEOUT)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(TIMEOUT)

    def text(self):
        return self.screen.decode("latin-1")


def snapshot(path):
    """Every entry below `path`, links not followed: kind, mode, size,
    content or link text, and the time stamps of change (not of reading)."""
    found = {}
    for dirpath, dirnames, filenames in os.walk(path):
        for name in dirnames + filenames:
            full = os.path.join(dirpath, name)
            st = os.lstat(full)
            if os.path.islink(full):
                data = os.readlink(full)
            elif os.path.isfile(full):
                with open(full, "rb") as f:
                    data = f.read()
            else:
                data = None
            found[os.path.relpath(full, path)] = (st.st_mode, st.st_size, st.st_mtime_ns, st.st_ctime_ns, data)
    return found


def differences(before, after):
    """The entries two snapshots differ in, a line each (the first 20)."""
    lines = []
    for name in sorted(set(before) | set(after)):
        if before.get(name) != after.get(name):
            lines.append("  %s: %r -> %r" % (name, before.get(name), after.get(name)))
    return "\n".join(lines[:20])
