#!/usr/bin/env python3
"""Standard output that fails. Written to a full device (/dev/full), the
failure is reported once on standard error, whatever the amount written
after it, the keys still do their work, and the exit status is 1; the
usage and the version report it the same way. A reader that goes away
(the program's output piped to one that stops reading) ends the program
at once, without a word and before the keys that follow do anything.

Usage: stdout_faults_test.py <tolvane> [<fault shim>, not used]"""

import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_support import Drives, fail, finish  # noqa: E402

BINARY = os.path.abspath(sys.argv[1])
REPORT = b"tolvane: can't write to standard output: No space left on device\n"
# Help screens enough to fill a pipe's buffer several times over.
MANY_SCREENS = b"?" * 300

# label, arguments, keys, files on C: afterwards
FULL_CASES = [
    ("usage", ["--help"], b"", ["a.txt"]),
    ("version", ["--version"], b"", ["a.txt"]),
    ("one screen and X", [], b"X", ["a.txt"]),
    ("many screens, then the end of the keys", [], MANY_SCREENS, ["a.txt"]),
    ("a copy after many screens", [], MANY_SCREENS + b"Cb.txt\rX", ["a.txt", "b.txt"]),
]


def environment(drives):
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": drives.root, "TZ": "UTC",
            "TOLVANE_DRIVE_C": drives.c}


def full_device():
    for label, args, keys, files in FULL_CASES:
        drives = Drives(BINARY, None)
        try:
            drives.write(b"text\r\n", "c", "a.txt")
            with open("/dev/full", "wb") as full:
                r = subprocess.run([BINARY] + args, input=keys, stdout=full, stderr=subprocess.PIPE,
                                   cwd=drives.c, env=environment(drives), timeout=120)
            if r.stderr != REPORT:
                fail(label, "standard error %r, expected the report once" % r.stderr)
            if r.returncode != 1:
                fail(label, "exit status %d, expected 1" % r.returncode)
            if sorted(os.listdir(drives.c)) != files:
                fail(label, "C: holds %s, expected %s" % (sorted(os.listdir(drives.c)), files))
        finally:
            drives.close()


def reader_gone():
    label = "reader gone"
    drives = Drives(BINARY, None)
    try:
        drives.write(b"text\r\n", "c", "a.txt")
        keys = MANY_SCREENS + b"Cb.txt\rX"
        p = subprocess.Popen([BINARY], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             cwd=drives.c, env=environment(drives))
        p.stdin.write(keys)
        p.stdin.close()
        # The screens fill the pipe, so the program is still writing them
        # when the reader leaves.
        first = p.stdout.read(100)
        p.stdout.close()
        try:
            err = p.stderr.read()
            status = p.wait(timeout=60)
        except subprocess.TimeoutExpired:
            p.kill()
            fail(label, "the program went on after its reader left")
            return
        if not first.startswith(b"\nTOLVANE 3"):
            fail(label, "the output began %r" % first)
        if err:
            fail(label, "standard error %r, expected nothing" % err)
        if status != -signal.SIGPIPE:
            fail(label, "exit status %d, expected the end by SIGPIPE" % status)
        if sorted(os.listdir(drives.c)) != ["a.txt"]:
            fail(label, "the keys after the reader left were acted on: C: holds %s" % sorted(os.listdir(drives.c)))
    finally:
        drives.close()


def main():
    full_device()
    reader_gone()
    return finish(len(FULL_CASES) + 1, "outputs lost as they should be")


if __name__ == "__main__":
    sys.exit(main())
