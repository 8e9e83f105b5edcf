#!/usr/bin/env python3
"""A terminal of these tests leaves nothing behind: once it is closed its
processes have ended and its scratch directory is gone, whether its shell
was idle with a history to write or the program was still running in it
(as when a test fails half-way).

Usage: cleanup_tty_test.py path/to/tolvane"""

import os
import shutil
import sys
import tempfile

from tty_support import Terminal, check, process_tree, running

ROUNDS = 2


def close_and_check(term, what):
    processes = process_tree(term.shell_pid())
    term.close()
    left = os.listdir(tempfile.gettempdir())
    check(left == [], "%s: left in the temporary directory: %r" % (what, left))
    still = [pid for pid in processes if running(pid)]
    check(still == [], "%s: still running: %r" % (what, still))


def main():
    binary = os.path.abspath(sys.argv[1])
    scratch = tempfile.mkdtemp(prefix="tolvane-tty-cleanup-")
    try:
        tempfile.tempdir = scratch
        for i in range(ROUNDS):
            term = Terminal()
            term.type("echo round''%d ended\n" % i)
            term.wait_for("round%d ended" % i)
            close_and_check(term, "an idle shell")

            term = Terminal()
            drive = os.path.join(term.root, "c")
            os.makedirs(drive)
            open(os.path.join(drive, "a.txt"), "w").write("x")
            term.type("cd %s && TOLVANE_DRIVE_C=%s %s\n" % (drive, drive, binary))
            term.wait_for("1. C:A       .TXT")
            close_and_check(term, "the program running")
    finally:
        tempfile.tempdir = None
        shutil.rmtree(scratch, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
