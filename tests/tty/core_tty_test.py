#!/usr/bin/env python3
"""On a real terminal: raw mode, an arrow key, Ctrl-C as a key at a prompt,
and the terminal settings restored after 'X'."""

import os
import sys

from tty_support import Terminal, check


def main():
    binary = os.path.abspath(sys.argv[1])
    term = Terminal()
    try:
        drive = os.path.join(term.root, "c")
        os.makedirs(drive)
        for name in ("a.txt", "b.txt", "c.txt"):
            open(os.path.join(drive, name), "w").write("x")
        term.type("cd %s && stty -g > before && TOLVANE_DRIVE_C=%s %s; stty -g > after; echo E''ND\n"
                  % (drive, drive, binary))
        term.wait_for("1. C:A       .TXT")
        term.send("Down")
        term.wait_for("2. C:B       .TXT")
        shown = term.screen()
        check("P" not in shown.split("2. C:B")[0].splitlines()[-1], "the scan code of Down was shown")
        term.send("Up")
        term.wait_for("1. C:A       .TXT      2K :", timeout=5)
        term.type("J")
        term.wait_for("Number to jump to")
        term.type("3")
        term.send("C-c")            # cancels the answer, does not stop the program
        term.type("T")
        term.wait_for("Tagged files")
        term.type("X")
        term.wait_for("END")
        before = open(os.path.join(drive, "before")).read()
        after = open(os.path.join(drive, "after")).read()
        check(before == after, "terminal settings differ after exit:\n%s\n%s" % (before, after))
        screen = term.screen()
        check("Tagged files =       2K (      1K)." in screen, "Ctrl-C ended the prompt wrongly:\n" + screen)
    finally:
        term.close()
    print("ok")


if __name__ == "__main__":
    main()
