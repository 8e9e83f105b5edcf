#!/usr/bin/env python3
"""An abort key typed while the tree search reads one big directory.

Usage: find_abort_tty_test.py path/to/tolvane

The search polls the keyboard at every entry it reads, so an 'x' typed
while a directory of 200,000 files without a match is being read ends the
search there: "--Aborted--", no totals, and the program goes on with the
entry line. A key that waited until the search ended would be read as the
command 'X' and end the program.
"""

import os
import sys

from tty_support import Terminal, check, wait_until

FILES = 200000
# Hard links to a few files: a file system allows each only so many names.
NAMES_PER_FILE = 50000


def make_big_directory(path):
    os.makedirs(path)
    for i in range(FILES):
        source = os.path.join(path, "f%06d.txt" % (i - i % NAMES_PER_FILE))
        if i % NAMES_PER_FILE == 0:
            open(source, "w").close()
        else:
            os.link(source, os.path.join(path, "f%06d.txt" % i))


def main():
    binary = os.path.abspath(sys.argv[1])
    term = Terminal(width=100, height=30)
    try:
        drive = os.path.join(term.root, "c")
        make_big_directory(os.path.join(drive, "big"))
        # The shell prints "exited=0" once the program has ended; the command
        # line itself shows "exited=$?".
        term.type("cd %s && TOLVANE_DRIVE_C=%s %s; echo exited=$?\n" % (drive, drive, binary))
        term.wait_for("1.  <BIG")
        term.type("F")
        term.wait_for("Find what?")
        term.type("\\*.ZZZ")
        term.send("Enter")
        term.wait_for('Searching for "\\*.ZZZ"')
        term.type("x")
        # Either the abort, or (when the key waited) the program's end.
        def aborted_or_ended():
            shown = term.screen()
            return shown if "--Aborted--" in shown or "exited=0" in shown else None
        shown = wait_until(aborted_or_ended, "the abort or the end of the program")
        check("--Aborted--" in shown, "the key typed during the read did not abort the search:\n" + shown)
        check("files found." not in shown, "an aborted search printed totals:\n" + shown)

        # The program goes on: the entry line comes back below the message.
        def entry_after_abort():
            lines = term.screen().splitlines()
            last = max(i for i, line in enumerate(lines) if "--Aborted--" in line)
            return any(line.lstrip().startswith("1.  <BIG") for line in lines[last:])
        wait_until(entry_after_abort, "the entry line after the abort")
        check("exited=0" not in term.screen(), "the program ended after the abort:\n" + term.screen())
        term.type("X")
        term.wait_for("exited=0")
    finally:
        term.close()
    print("ok")


if __name__ == "__main__":
    main()
