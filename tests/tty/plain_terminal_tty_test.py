#!/usr/bin/env python3
"""A terminal that takes no escape sequences (TERM=dumb, or no TERM), driven
through tmux.

Usage: plain_terminal_tty_test.py path/to/tolvane

  1. With TERM=dumb, and with TERM unset, not one escape byte reaches the
     terminal in a session that shows a marked attribute (a read-only
     file), the help screen (which clears a screen that can be cleared),
     a file holding escape sequences and a long host name beside its
     prompt; the marked character, the file's ESC (as ^[) and the host
     name show as plain text, the cursor back at the prompt.
  2. With TERM=dumb and standard output a file, the file gets the
     program's sequences as they are: reverse video and the clear screen.

Exit status 0 when every check passes, 1 on a failure.
"""

import os
import shlex
import sys

from tty_support import Terminal, check, wait_until

ESCAPES = b"\x1b[2J\x1b[31mred\x1b]2;TITLE\x07"
LONG_NAME = "long name for a plain terminal.txt"
LONG_PROMPT = "3. C:LONGNA~1.TXT      2K : "


def make_drive(term):
    drive = os.path.join(term.root, "c")
    os.makedirs(drive)
    with open(os.path.join(drive, "a.txt"), "w") as f:
        f.write("x")
    os.chmod(os.path.join(drive, "a.txt"), 0o444)
    with open(os.path.join(drive, "b.txt"), "wb") as f:
        f.write(b"before " + ESCAPES + b" after\n")
    with open(os.path.join(drive, LONG_NAME), "w") as f:
        f.write("x")
    return drive


def recorded_session(binary, setting):
    term = Terminal(width=100, height=40)
    try:
        drive = make_drive(term)
        received = os.path.join(term.root, "received")
        term.record(received)
        term.type("cd %s && %s TOLVANE_DRIVE_C=%s %s; echo E''ND\n"
                  % (shlex.quote(drive), setting, shlex.quote(drive), shlex.quote(binary)))
        term.wait_for("1. C:A       .TXT")
        term.type("?")
        term.wait_for("used for memory buffer.")
        term.type(" ")
        term.wait_for("2. C:B       .TXT")
        term.type("V")
        term.wait_for("after")
        # The host name beside the prompt, the cursor back at the prompt.
        term.type(" ")
        term.wait_for(LONG_PROMPT + "   " + LONG_NAME)
        x, y = term.cursor()
        row = term.screen().splitlines()[y]
        check(row.endswith(LONG_PROMPT + "   " + LONG_NAME) and x == row.index(LONG_PROMPT) + len(LONG_PROMPT),
              "%s: the cursor is at %d of %r" % (setting, x, row))
        term.type("X")
        term.wait_for("END")
        shown = term.history()
        check("before ^[[2J^[[31mred^[]2;TITLE" in shown, "%s: the file's ESC not shown as ^[:\n%s" % (setting, shown))
        data = wait_until(lambda: (lambda d: d if b"END" in d[d.find(b"TOLVANE 3 -"):] else None)(
            open(received, "rb").read()), "the recorded output")
        start = data.index(b"TOLVANE 3 -")
        program = data[start:data.index(b"END", start)]
        at = program.find(b"\x1b")
        check(at < 0, "%s: an escape sequence reached the terminal: %r" % (setting, program[max(at - 30, 0):at + 30]))
        check(b"1. C:A       .TXT" in program, "%s: the marked T not shown as itself: %r" % (setting, program))
    finally:
        term.close()


def into_a_file(binary):
    term = Terminal(width=100, height=40)
    try:
        drive = make_drive(term)
        log = os.path.join(term.root, "run.log")
        term.type("cd %s && TERM=dumb TOLVANE_DRIVE_C=%s %s > %s; echo E''ND\n"
                  % (shlex.quote(drive), shlex.quote(drive), shlex.quote(binary), shlex.quote(log)))
        wait_until(lambda: os.path.exists(log) and b"1. C:A" in open(log, "rb").read(), "the first entry line")
        term.type("?X")
        term.wait_for("END")
        written = open(log, "rb").read()
        check(b"1. C:A       .\x1b[7mT\x1b[0mXT" in written, "no reverse video in the file: %r" % written)
        check(b"\x1b[H\x1b[2J" in written, "no clear screen in the file: %r" % written)
    finally:
        term.close()


def main():
    binary = os.path.abspath(sys.argv[1])
    recorded_session(binary, "TERM=dumb")
    recorded_session(binary, "env -u TERM")
    into_a_file(binary)
    print("ok")


if __name__ == "__main__":
    main()
