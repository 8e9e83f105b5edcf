#!/usr/bin/env python3
"""On a real terminal: raw mode, an arrow key, Ctrl-C as a key at a prompt,
the terminal's erase key in typed answers, a failing printer command
reported, a fresh line after 'X', and the terminal settings restored."""

import os
import sys

from tty_support import Terminal, check, wait_until


def keys_and_exit(binary):
    term = Terminal()
    try:
        drive = os.path.join(term.root, "c")
        os.makedirs(drive)
        for name in ("a.txt", "b.txt", "c.txt"):
            open(os.path.join(drive, name), "w").write("x")
        term.type("cd %s && stty -g > ../before && TOLVANE_DRIVE_C=%s TOLVANE_PRINTER='|false' %s; "
                  "stty -g > ../after; echo E''ND\n" % (drive, drive, binary))
        term.wait_for("1. C:A       .TXT")
        term.send("Down")
        term.wait_for("2. C:B       .TXT")
        shown = term.screen()
        check("P" not in shown.split("2. C:B")[0].splitlines()[-1], "the scan code of Down was shown")
        term.send("Up")
        term.wait_for("1. C:A       .TXT      2K :")
        term.type("J")
        term.wait_for("Number to jump to")
        term.type("3")
        term.send("C-c")            # cancels the answer, does not stop the program
        term.type("T")
        term.wait_for("Tagged files")

        # Backspace sends the terminal's erase character (DEL here).
        term.type("J1")
        term.send("BSpace")
        term.type("3\r")
        term.wait_for("3. C:C       .TXT      2K :")
        term.type(".")
        term.wait_for("New directory name?")
        term.type("ab")
        term.send("BSpace")
        term.type("c\r")
        made = wait_until(lambda: set(os.listdir(drive)) - {"a.txt", "b.txt", "c.txt"}, "the new directory")
        check(made == {"ac"}, "Backspace did not erase in the new name: %r" % made)

        term.type("P")
        term.wait_for('Can\'t open file "PRN".')
        term.type("X")
        term.wait_for("END")
        before = open(os.path.join(term.root, "before")).read()
        after = open(os.path.join(term.root, "after")).read()
        check(before == after, "terminal settings differ after exit:\n%s\n%s" % (before, after))
        screen = term.screen()
        check("Tagged files =       2K (      1K)." in screen, "Ctrl-C ended the prompt wrongly:\n" + screen)
        # The shell's output starts a line of its own.
        check("END" in screen.splitlines(), "no fresh line after 'X':\n" + screen)
    finally:
        term.close()


def erase_from_terminal_settings(binary):
    """The erase character is whatever the terminal is set to use."""
    term = Terminal()
    try:
        drive = os.path.join(term.root, "c")
        os.makedirs(drive)
        for i in range(1, 4):
            open(os.path.join(drive, "f%d.txt" % i), "w").write("x")
        term.type("cd %s && stty erase '#' && TOLVANE_DRIVE_C=%s %s; stty sane; echo E''ND\n" % (drive, drive, binary))
        term.wait_for("1. C:F1      .TXT")
        term.type("J1#2\r")
        term.wait_for("2. C:F2      .TXT      2K :")
        term.type("X")
        term.wait_for("END")
    finally:
        term.close()


def main():
    binary = os.path.abspath(sys.argv[1])
    keys_and_exit(binary)
    erase_from_terminal_settings(binary)
    print("ok")


if __name__ == "__main__":
    main()
