#!/usr/bin/env python3
"""On a real terminal: an abort key during wildcard tagging stops the walk;
the entries tagged before it keep their marks and the totals agree."""

import os
import re
import sys

from tty_support import Terminal, check


def main():
    binary = os.path.abspath(sys.argv[1])
    term = Terminal(width=100, height=40)
    try:
        drive = os.path.join(term.root, "c")
        os.makedirs(drive)
        for i in range(3000):
            open(os.path.join(drive, "f%04d.txt" % i), "w").write("x")
        term.type("cd %s && TOLVANE_DRIVE_C=%s %s; echo E''ND\n" % (drive, drive, binary))
        term.wait_for("1. C:F0000   .TXT")
        # The Esc is waiting before the walk reaches its first poll.
        term.type("W*.*\r\x1b")
        shown = term.wait_for("--Aborted--")
        check("Tagging --> C: F2999" not in shown, "the walk went on to the end:\n" + shown)
        term.type("?")
        shown = term.wait_for("used for memory buffer")
        m = re.search(r"\n\s*(\d+)  Tagged files = +(\d+)K \( +(\d+)K\)", shown)
        check(m is not None, "no totals line:\n" + shown)
        count, k2, k1 = (int(g) for g in m.groups())
        check(count < 1024 and k2 == 2 * count and k1 == count,
              "totals disagree with the tags: %d files, %dK (%dK)" % (count, k2, k1))
        term.type("X")
        term.wait_for("END")
    finally:
        term.close()
    print("ok")


if __name__ == "__main__":
    main()
