#!/usr/bin/env python3
"""The progress of a long job on one file, on a terminal of 64 columns.

Usage: progress_tty_test.py path/to/tolvane

Each job runs twice: at full speed, where it ends before a second has
passed and shows no progress, and slowed by the test seam
TOLVANE_TEST_CHUNK_DELAY to some seconds. Slowed, its line shows the bytes
done of the total, the percent and the rate once it has run a second:
below the answer of 'C', at the end of the line of 'M' and 'Q', cut there
so that it never wraps. When the job is done the figure is gone: the
screen reads exactly as after the fast run, nothing of the figure is left
in the terminal's history, and the output is whole.
"""

import os
import re
import sys

from tty_support import Terminal, check, wait_until

PROGRESS = re.compile(r"\d+(\.\d)?[KMG] of ")
WIDTH = 64
# A build without the Linux-only host calls copies through the memory
# buffer, read and write a chunk of it at a time, each slowed by the seam,
# where the kernel copies a megabyte a call: its copies are slowed less.
COPY_DELAY = 20 if os.environ.get("TOLVANE_BUILD_PORTABLE") == "1" else 500


def text_data(size):
    line = b"the quick brown fox jumps over the lazy dog %d\n"
    out = bytearray()
    i = 0
    while len(out) < size:
        out += line % i
        i += 1
    return bytes(out[:size])


# name, delay, source, its data, keys, the entry line shown before and
# after the job, the output
CASES = [
    ("copy", COPY_DELAY, "big.dat", os.urandom(4 << 20), "Cout\r", "1. C:BIG", "out/big.dat"),
    ("mass copy", COPY_DELAY, "big.dat", os.urandom(4 << 20), "TMout\r", "2.  <OUT", "out/big.dat"),
    ("squeeze", 20, "a.txt", text_data(2 << 20), "TQSout\r", "2.  <OUT", "out/a.tqt"),
]


def run(term, binary, name, delay, source, data, keys, entry, output):
    """The job's run; the screen from its first line on, once the program
    has ended, and whether the figure was seen."""
    drive = os.path.join(term.root, "%s-%d" % (name.replace(" ", "-"), delay))
    os.makedirs(os.path.join(drive, "out"))
    with open(os.path.join(drive, source), "wb") as f:
        f.write(data)
    term.clear()
    setting = "TOLVANE_TEST_CHUNK_DELAY=%d " % delay if delay else ""
    term.type("cd %s && %sTOLVANE_DRIVE_C=%s %s; echo exited=$?\n" % (drive, setting, drive, binary))
    term.wait_for("   1. ")
    term.type(keys)
    seen = None
    if delay:
        def figure():
            lines = term.screen().splitlines()
            for i, line in enumerate(lines):
                if PROGRESS.search(line):
                    return lines[i:i + 2]
            return None
        seen = wait_until(figure, name + ": the progress")
        check(len(seen[0]) < WIDTH, "%s: the figure runs to the window's edge: %r" % (name, seen[0]))
        check(len(seen) < 2 or seen[1].strip() == "", "%s: the figure wrapped: %r" % (name, seen))
    wait_until(lambda: os.path.exists(os.path.join(drive, output)), name + ": the output")
    wait_until(lambda: term.screen().count(entry) >= 2, name + ": the entry line after the job")
    term.type("X")
    screen = term.wait_for("exited=0")
    with open(os.path.join(drive, output), "rb") as f:
        written = f.read()
    if output.endswith(".dat"):
        check(written == data, "%s: the copy differs from its source" % name)
    lines = screen.splitlines()
    first = next(i for i, line in enumerate(lines) if line.startswith("   1. "))
    # The program's screen ends at the shell's word of its exit: the shell's
    # prompt may or may not be drawn below it yet.
    last = max(i for i, line in enumerate(lines) if line.startswith("exited="))
    return lines[first:last + 1], seen


def main():
    binary = os.path.abspath(sys.argv[1])
    term = Terminal(width=WIDTH, height=30)
    try:
        for name, delay, source, data, keys, entry, output in CASES:
            fast, seen = run(term, binary, name, 0, source, data, keys, entry, output)
            check(seen is None, "%s: a fast job showed progress" % name)
            slow, seen = run(term, binary, name, delay, source, data, keys, entry, output)
            check(slow == fast, "%s: after the progress the screen reads\n%s\nnot\n%s"
                  % (name, "\n".join(slow), "\n".join(fast)))
            check(not PROGRESS.search(term.history()), "%s: the figure is left in the history" % name)
            print("%s: %s" % (name, seen[0].strip()))
    finally:
        term.close()
    print("ok")


if __name__ == "__main__":
    main()
