#!/usr/bin/env python3
"""The terminal's output processing on a real terminal, driven through tmux.

Usage: output_processing_tty_test.py path/to/tolvane

Raw mode takes line editing, echo and the signal keys from the terminal,
not its output processing:

  1. `tolvane | tee run.log`: tee writes the program's lines to the
     terminal, whose output processing adds their CR, so every line starts
     at the left margin; run.log holds the program's own bytes, no CR.
  2. On the terminal itself every LF arrives with exactly one CR, also
     those of the help screen, whose lines end in CR LF: the terminal's
     before it when it adds them (onlcr, its default), the program's
     after it when it does not (stty -onlcr); every line starts at the
     left margin.
  3. While the program runs, the terminal's output flags are those it had
     before (read by a second process); after 'X' every setting is.

Exit status 0 when every check passes, 1 on a failure.
"""

import os
import shlex
import subprocess
import sys

from tty_support import Terminal, check, wait_until

STATUS_LINES = ("Current directory is C:\\", "Drive C:????????.???")


def make_drive(term):
    drive = os.path.join(term.root, "c")
    os.makedirs(drive)
    for name in ("a.txt", "b.txt"):
        with open(os.path.join(drive, name), "w") as f:
            f.write("x")
    return drive


def at_left_margin(term):
    """Every status line of the last start starts in the first column."""
    lines = term.screen().splitlines()
    return all(any(line.startswith(text) for line in lines) for text in STATUS_LINES)


def output_flags(tty):
    """The output flags of `tty` as `stty -g` gives them (its second field)."""
    return subprocess.run(["stty", "-F", tty, "-g"], check=True, stdout=subprocess.PIPE,
                          text=True).stdout.split(":")[1]


def through_tee(binary):
    term = Terminal(width=100, height=30)
    try:
        drive = make_drive(term)
        log = os.path.join(term.root, "run.log")
        term.type("cd %s && TOLVANE_DRIVE_C=%s %s | tee %s; echo E''ND\n"
                  % (shlex.quote(drive), shlex.quote(drive), shlex.quote(binary), shlex.quote(log)))
        term.wait_for("1. C:A       .TXT")
        check(at_left_margin(term), "a staircase through tee:\n" + term.screen())
        term.type("X")
        term.wait_for("END")
        written = open(log, "rb").read()
        check(b"\r" not in written, "the pipe got a CR: %r" % written[:200])
        check(b"\nCurrent directory is C:\\\nDrive C:????????.???" in written,
              "the pipe did not get the status lines: %r" % written[:200])
    finally:
        term.close()


def stray_line_end(data):
    """Where `data` holds an LF without a CR of its own beside it, or a CR
    beside a line end that belongs to none, or -1. (A CR by itself, as at
    the start of the help screen, is the text's.)"""
    claimed = set()
    for i, byte in enumerate(data):
        if byte != 0x0A:
            continue
        if i > 0 and data[i - 1] == 0x0D and i - 1 not in claimed:
            claimed.add(i - 1)
        elif i + 1 < len(data) and data[i + 1] == 0x0D:
            claimed.add(i + 1)
        else:
            return i
    for i, byte in enumerate(data):
        beside = data[max(i - 1, 0):i] + data[i + 1:i + 2]
        if byte == 0x0D and i not in claimed and (b"\n" in beside or b"\r" in beside):
            return i
    return -1


def on_the_terminal(binary, onlcr):
    term = Terminal(width=100, height=30)
    try:
        drive = make_drive(term)
        received = os.path.join(term.root, "received")
        term.record(received)
        before = os.path.join(term.root, "before")
        after = os.path.join(term.root, "after")
        term.type("cd %s && stty %s && stty -g > %s && TOLVANE_DRIVE_C=%s %s; stty -g > %s; stty onlcr; echo E''ND\n"
                  % (shlex.quote(drive), onlcr, before, shlex.quote(drive), shlex.quote(binary), after))
        term.wait_for("1. C:A       .TXT")
        mode = open(before).read().strip()
        running = output_flags(term.pane_tty())
        check(running == mode.split(":")[1],
              "stty %s: output flags %s while the program runs, %s before" % (onlcr, running, mode.split(":")[1]))
        term.type(" ")
        term.wait_for("2. C:B       .TXT")
        check(at_left_margin(term), "stty %s: lines off the left margin:\n%s" % (onlcr, term.screen()))
        # The help screen's own lines end in CR LF.
        term.type("?")
        term.wait_for("used for memory buffer.")
        term.type("X")
        term.wait_for("END")
        wait_until(lambda: os.path.exists(after) and open(after).read().strip(), "the settings after the run")
        check(open(after).read().strip() == mode, "stty %s: the terminal was not restored as found" % onlcr)
        data = wait_until(lambda: (lambda d: d if b"END" in d[d.find(b"TOLVANE 3 -"):] else None)(
            open(received, "rb").read()), "the recorded output")
        start = data.index(b"TOLVANE 3 -") - 2
        program = data[start:data.index(b"END", start)]
        at = stray_line_end(program)
        check(at < 0, "stty %s: an LF without exactly one CR: %r" % (onlcr, program[max(at - 20, 0):at + 20]))
        check(program.count(b"\n") >= 6, "stty %s: too few lines recorded: %r" % (onlcr, program))
        term.stop_recording()
    finally:
        term.close()


def main():
    binary = os.path.abspath(sys.argv[1])
    through_tee(binary)
    on_the_terminal(binary, "onlcr")
    on_the_terminal(binary, "-onlcr")
    print("ok")


if __name__ == "__main__":
    main()
