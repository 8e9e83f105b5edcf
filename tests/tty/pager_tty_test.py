#!/usr/bin/env python3
"""The pager on a real terminal, driven through tmux.

Usage: pager_tty_test.py path/to/tolvane

Scripted input never has a key waiting at a poll, so holding and stopping
the output mid-text can only be shown on a terminal:

  1. 'V' on a 60-line file stops after 24 lines; Enter shows the next 24;
     Esc at the pause ends the text and the entry line follows.
  2. 'P' to a slow printer command: Ctrl-S holds the printing (the printed
     file stops growing), any key lets it go on, Ctrl-X stops it for good,
     and what was printed is a prefix of the filtered text.

Exit status 0 when every check passes, 1 on a failure, 77 when tmux is
missing (a failure instead when CI=true).
"""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

LINES = 5000
SLOW_READER = r'''
import fcntl, os, sys, time
F_SETPIPE_SZ = 1031
try:
    # A small pipe keeps the printer close behind the program, so a hold
    # shows in the printed file within a fraction of a second.
    fcntl.fcntl(0, F_SETPIPE_SZ, 4096)
except OSError:
    pass
with open(sys.argv[1], "ab", buffering=0) as out:
    while True:
        data = os.read(0, 128)
        if not data:
            break
        out.write(data)
        time.sleep(0.005)
'''


class Failure(Exception):
    pass


class Terminal:
    """One tmux server of our own, with one session running the program."""

    def __init__(self, root, command):
        self.socket = "tolvane-tty-%d" % os.getpid()
        self.tmux(["new-session", "-d", "-s", "t", "-x", "100", "-y", "60", command])

    def tmux(self, args, check=True):
        return subprocess.run(["tmux", "-L", self.socket] + args, check=check,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def keys(self, *keys):
        self.tmux(["send-keys", "-t", "t"] + list(keys))

    def screen(self):
        r = self.tmux(["capture-pane", "-p", "-t", "t", "-S", "-2000"], check=False)
        return r.stdout

    def running(self):
        return self.tmux(["has-session", "-t", "t"], check=False).returncode == 0

    def wait_for(self, predicate, what, timeout=10.0):
        end = time.time() + timeout
        while time.time() < end:
            text = self.screen()
            if predicate(text):
                return text
            time.sleep(0.05)
        raise Failure("timed out waiting for %s; screen:\n%s" % (what, self.screen()))

    def close(self):
        self.tmux(["kill-server"], check=False)


def size_of(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def wait_growing(path, beyond, timeout=15.0):
    end = time.time() + timeout
    while time.time() < end:
        if size_of(path) > beyond:
            return
        time.sleep(0.05)
    raise Failure("printed file did not grow beyond %d bytes (now %d)" % (beyond, size_of(path)))


def wait_stable(path, quiet=1.0, timeout=20.0):
    """Size of the file once it has not changed for `quiet` seconds."""
    end = time.time() + timeout
    last = size_of(path)
    since = time.time()
    while time.time() < end:
        time.sleep(0.05)
        now = size_of(path)
        if now != last:
            last, since = now, time.time()
        elif time.time() - since >= quiet:
            return now
    raise Failure("printed file kept growing (%d bytes)" % last)


def entry_lines(text, name):
    return sum(1 for line in text.splitlines() if ("1. C:" + name) in line)


def program_command(binary, root, printer):
    env = {
        "TERM": "xterm",
        "TZ": "UTC",
        "HOME": root,
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "TOLVANE_DRIVE_C": os.path.join(root, "c"),
        "TOLVANE_DRIVE_C_SIZE": "10M",
        "TOLVANE_PRINTER": printer,
    }
    assignments = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in env.items())
    return "cd %s && env -i %s %s" % (shlex.quote(os.path.join(root, "c")), assignments, shlex.quote(binary))


def check_view(binary, root):
    os.makedirs(os.path.join(root, "c"))
    with open(os.path.join(root, "c", "lines.txt"), "w") as f:
        for i in range(1, 61):
            f.write("text line %02d\n" % i)
    term = Terminal(root, program_command(binary, root, os.path.join(root, "unused")))
    try:
        term.wait_for(lambda s: entry_lines(s, "LINES") == 1, "the first entry line")
        term.keys("V")
        text = term.wait_for(lambda s: "text line 24" in s, "the first screen")
        time.sleep(0.3)
        text = term.screen()
        if "text line 25" in text:
            raise Failure("the pager did not stop after 24 lines:\n" + text)
        if "Press ^S to pause, ^X to abort, L for line, any key to go to next screen" not in text:
            raise Failure("no header line:\n" + text)
        term.keys("Enter")
        term.wait_for(lambda s: "text line 48" in s, "the second screen")
        time.sleep(0.3)
        if "text line 49" in term.screen():
            raise Failure("the second screen did not stop after 24 more lines:\n" + term.screen())
        term.keys("Escape")
        text = term.wait_for(lambda s: entry_lines(s, "LINES") == 2, "the entry line after Esc")
        if "text line 49" in text:
            raise Failure("Esc at a pause did not end the text:\n" + text)
        # Each screen line starts at the left edge: line feeds reach the
        # terminal as CR LF.
        shown = [line for line in text.splitlines() if line.startswith("text line")]
        if len(shown) != 48:
            raise Failure("expected 48 text lines at the left margin, saw %d:\n%s" % (len(shown), text))
        term.keys("X")
        end = time.time() + 5
        while term.running() and time.time() < end:
            time.sleep(0.05)
        if term.running():
            raise Failure("the program did not leave after X")
    finally:
        term.close()


def check_print(binary, root):
    c = os.path.join(root, "c")
    os.makedirs(c, exist_ok=True)
    expected = bytearray()
    with open(os.path.join(c, "big.txt"), "wb") as f:
        for i in range(LINES):
            # Tabs, a bit-7 letter and 1Fh: the printer gets the filtered text.
            line = b"%05d\tprinted line\x1f\xc1 padding padding padding\n" % i
            f.write(line)
            # The text starts at column -1, so the first tab is one space longer.
            spaces = b"    " if i == 0 else b"   "
            expected += b"%05d" % i + spaces + b"printed line-A padding padding padding\n"
    expected = bytes(expected)
    reader = os.path.join(root, "slow_reader.py")
    with open(reader, "w") as f:
        f.write(SLOW_READER)
    out = os.path.join(root, "printed")
    printer = "|%s %s %s" % (shlex.quote(sys.executable), shlex.quote(reader), shlex.quote(out))
    term = Terminal(root, program_command(binary, root, printer))
    try:
        term.wait_for(lambda s: entry_lines(s, "BIG") == 1, "the first entry line")
        term.keys("P")
        wait_growing(out, 8000)

        term.keys("C-s")
        held = wait_stable(out)
        if held >= len(expected):
            raise Failure("the whole text was printed before Ctrl-S could hold it")
        time.sleep(1.5)
        if size_of(out) != held:
            raise Failure("printing went on during the hold: %d -> %d bytes" % (held, size_of(out)))
        if entry_lines(term.screen(), "BIG") != 1:
            raise Failure("the command ended at Ctrl-S instead of holding:\n" + term.screen())

        term.keys("a")   # any key ends the hold and is swallowed
        wait_growing(out, held + 8000)

        term.keys("C-x")
        stopped = wait_stable(out)
        if stopped >= len(expected):
            raise Failure("Ctrl-X did not stop the printing (%d bytes printed)" % stopped)
        text = term.wait_for(lambda s: entry_lines(s, "BIG") == 2, "the entry line after Ctrl-X")
        with open(out, "rb") as f:
            printed = f.read()
        if printed != expected[:len(printed)]:
            at = next(i for i in range(len(printed)) if printed[i] != expected[i])
            raise Failure("printed text differs from the filtered file at byte %d: %r" % (at, printed[at:at + 40]))
        if b"\t" in printed or b"\x1f" in printed:
            raise Failure("tabs or 1Fh reached the printer")
        time.sleep(1.0)
        if size_of(out) != stopped:
            raise Failure("printing resumed after Ctrl-X")
        term.keys("X")
    finally:
        term.close()


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 1
    binary = os.path.abspath(sys.argv[1])
    if shutil.which("tmux") is None:
        if os.environ.get("CI") == "true":
            print("tmux is required when CI=true")
            return 1
        print("tmux is not installed: skipped")
        return 77
    failures = 0
    for check in (check_view, check_print):
        with tempfile.TemporaryDirectory(prefix="tolvane-tty-") as root:
            try:
                check(binary, root)
                print("ok   %s" % check.__name__)
            except Failure as e:
                failures += 1
                print("FAIL %s: %s" % (check.__name__, e))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
