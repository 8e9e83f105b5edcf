"""The program on pipes while a second process changes its tree.

The program writes out all it has to say before it reads a key, so once a
question is on the screen the program waits for its answer: whatever a
test changes then, it changes between the question and the answer, every
time, without any wait for a fixed time.
"""

import os
import select
import subprocess

TIMEOUT = 60


def read_until(proc, text, seen):
    """Reads the program's output until `text` appears after `seen` bytes."""
    out = bytearray(seen)
    start = len(seen)
    while text not in out[start:]:
        ready, _, _ = select.select([proc.stdout], [], [], TIMEOUT)
        if not ready:
            raise RuntimeError("no %r on the screen; got %r" % (text, bytes(out)))
        chunk = os.read(proc.stdout.fileno(), 4096)
        if not chunk:
            raise RuntimeError("the program ended before %r; got %r" % (text, bytes(out)))
        out += chunk
    return bytes(out)


def snapshot(path):
    """Every entry below `path` with its content (files) and mode; links
    are recorded as links, never entered."""
    found = {}
    for dirpath, dirnames, filenames in os.walk(path):
        for name in dirnames + filenames:
            full = os.path.join(dirpath, name)
            st = os.lstat(full)
            data = open(full, "rb").read() if os.path.isfile(full) and not os.path.islink(full) else None
            link = os.readlink(full) if os.path.islink(full) else None
            found[os.path.relpath(full, path)] = (st.st_mode, data, link)
    return found


class Program:
    """The program started on pipes, and all it has written so far.

    wait_for looks only at what came after the text the last wait found,
    so the same question asked twice is waited for twice."""

    def __init__(self, binary, cwd, env):
        self.proc = subprocess.Popen([binary], cwd=cwd, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        self.out = bytearray()
        self.mark = 0

    def type(self, keys):
        self.proc.stdin.write(keys)
        self.proc.stdin.flush()

    def wait_for(self, *texts):
        """Waits until one of `texts` appears; returns the one that came first."""
        while True:
            hits = [(self.out.find(t, self.mark), t) for t in texts]
            hits = [(at, t) for at, t in hits if at >= 0]
            if hits:
                at, text = min(hits)
                self.mark = at + len(text)
                return text
            ready, _, _ = select.select([self.proc.stdout], [], [], TIMEOUT)
            if not ready:
                raise RuntimeError("none of %r on the screen; got %r" % (texts, bytes(self.out)))
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                raise RuntimeError("the program ended before any of %r; got %r" % (texts, bytes(self.out)))
            self.out += chunk

    def finish(self, keys=b"X"):
        """Types the last keys, ends the input and returns the whole screen."""
        try:
            self.proc.stdin.write(keys)
            self.proc.stdin.close()
            self.out += self.proc.stdout.read()
            self.proc.wait(TIMEOUT)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()
        return bytes(self.out).decode("latin-1")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
