#!/usr/bin/env python3
"""Standard output lost while the keys come from the terminal.

Usage: output_lost_tty_test.py path/to/tolvane

`tolvane | head -n 3`: head takes the first lines and goes; the next
output the program writes ends it, quietly and by SIGPIPE, and the
terminal is in the mode it was in before, not left raw.
`tolvane >/dev/full`: the failure shows once on standard error, the
program goes on taking keys, and 'X' ends it with status 1.
"""

import os
import re
import sys

from tty_support import Terminal, check, wait_until


def shown_after(term, pattern):
    """The screen once it shows what `pattern` matches (a shell's answer,
    which the command line that asks for it does not match)."""
    return wait_until(lambda: term.screen() if re.search(pattern, term.screen()) else None, pattern)


def main():
    binary = os.path.abspath(sys.argv[1])
    term = Terminal(width=100, height=30)
    try:
        drive = os.path.join(term.root, "c")
        os.makedirs(drive)
        for name in ("a.txt", "b.txt"):
            with open(os.path.join(drive, name), "w") as f:
                f.write("text\n")
        term.type("cd %s && export TOLVANE_DRIVE_C=%s && stty -g > ../mode\n" % (drive, drive))
        term.type("%s | head -n 3; echo status=${PIPESTATUS[0]}\n" % binary)
        term.wait_for("TOLVANE 3 - Version")
        # The program waits for a key; the entry line it then writes meets
        # a pipe without a reader.
        term.send("Enter")
        term.wait_for("status=141")
        term.type('test "$(stty -g)" = "$(cat ../mode)"; echo same-mode=$?\n')
        shown = shown_after(term, r"same-mode=\d")
        check("same-mode=0" in shown, "the terminal was left in another mode:\n" + shown)
        check("tolvane:" not in shown, "the program said something as it ended:\n" + shown)

        term.clear()
        term.type("%s >/dev/full; echo exited=$?\n" % binary)
        term.wait_for("can't write to standard output")
        term.type("???")
        term.type("X")
        shown = shown_after(term, r"exited=\d")
        check("exited=1" in shown, "the lost output ended with another status:\n" + shown)
        reports = shown.count("tolvane: can't write to standard output: No space left on device")
        check(reports == 1, "the failure was reported %d times:\n%s" % (reports, shown))
    finally:
        term.close()
    print("ok")


if __name__ == "__main__":
    main()
