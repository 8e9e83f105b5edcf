#!/usr/bin/env python3
"""The pager on a real terminal, driven through tmux.

Usage: pager_tty_test.py path/to/tolvane

Scripted input never has a key waiting at a poll, so holding and stopping
the output in the middle of a text can only be shown on a terminal:

  1. 'V' on a 60-line file in 25 rows stops after 24 lines: 'L' there shows exactly
     one more line and Esc at that pause ends the text; a second 'V'
     stops after 24 lines, Enter shows the next 24 and Esc ends the text;
     every line starts at the left margin.
  2. 'P' to a slow printer command: Ctrl-S holds the printing until any
     key, and that key only ends the hold (an 'x' that would stop the
     printing is swallowed); Ctrl-X stops it for good, and what was
     printed is a prefix of the filtered text.
  4. The screen is the window's: in 20 rows of 60 columns a screen is 19
     lines, a line of 70 characters two of them, and the text's first
     line stays in sight; resized to 30 rows at the pause, the next
     screen is 29 lines. A copy whose option block holds 10 lines pauses
     after 10.
  3. 'V' of a text holding escape sequences (clear the screen, red, set
     the window title; 9Bh, which is ESC once bit 7 is stripped) and DEL
     shows them as ^[ and ^? in reverse video: the screen is not cleared,
     nothing turns red, the title stays. 'P' prints every byte as
     filtered.

Exit status 0 when every check passes, 1 on a failure.
"""

import os
import shlex
import sys

from tty_support import Terminal, check, wait_until

PRINTED_LINES = 20000
PIPE_SLACK = 100000

# The printer: reads its pipe at a steady pace, so that the printing of the
# whole text takes seconds and the keys arrive while it goes on.
SLOW_READER = r'''
import os, sys, time
with open(sys.argv[1], "ab", buffering=0) as out:
    while True:
        data = os.read(0, 512)
        if not data:
            break
        out.write(data)
        time.sleep(0.001)
'''


def entry_lines(term, name):
    return sum(1 for line in term.history().splitlines() if ("1. C:" + name) in line)


def size_of(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def start(term, binary, drive, printer):
    term.type("cd %s && TOLVANE_DRIVE_C=%s TOLVANE_DRIVE_C_SIZE=10M TOLVANE_PRINTER=%s %s; echo LEFT$((6*7))\n"
              % (shlex.quote(drive), shlex.quote(drive), shlex.quote(printer), shlex.quote(binary)))


def view_pauses(binary):
    # 25 rows: the window gives the option block's 24 lines a screen.
    term = Terminal(width=100, height=25)
    try:
        drive = os.path.join(term.root, "c")
        os.makedirs(drive)
        with open(os.path.join(drive, "lines.txt"), "w") as f:
            for i in range(1, 61):
                f.write("text line %02d\n" % i)
        start(term, binary, drive, os.path.join(term.root, "unused"))
        term.wait_for("1. C:LINES")

        # Each key below is read at a pause; a pager that went on past a
        # pause would show lines after the one waited for first.
        term.type("V")
        term.wait_for("text line 24")
        term.type("L")
        term.wait_for("text line 25")
        term.send("Escape")
        wait_until(lambda: entry_lines(term, "LINES") == 2, "the entry line after Esc")
        shown = term.history()
        check("Press ^S to pause, ^X to abort, L for line, any key to go to next screen" in shown,
              "no header line:\n" + shown)
        check("text line 26" not in shown, "'L' at the pause showed more than one line:\n" + shown)

        term.type("V")
        wait_until(lambda: term.history().count("text line 24") == 2, "the first screen again")
        term.send("Enter")
        term.wait_for("text line 48")
        term.send("Escape")
        wait_until(lambda: entry_lines(term, "LINES") == 3, "the entry line after Esc")
        shown = term.history()
        check("text line 49" not in shown, "no pause after 24 more lines, or Esc did not end the text:\n" + shown)
        # Line feeds reach the terminal as CR LF: each line at the left margin.
        at_margin = [line for line in shown.splitlines() if line.startswith("text line")]
        check(len(at_margin) == 25 + 48, "%d text lines at the left margin, not 73:\n%s" % (len(at_margin), shown))
        term.type("X")
        term.wait_for("LEFT42")
    finally:
        term.close()


def print_hold_and_stop(binary):
    term = Terminal(width=100, height=30)
    try:
        drive = os.path.join(term.root, "c")
        os.makedirs(drive)
        expected = bytearray()
        with open(os.path.join(drive, "big.txt"), "wb") as f:
            for i in range(PRINTED_LINES):
                # A tab, 1Fh and a letter with bit 7: the printer gets the
                # filtered text. The text starts at column -1, so its first
                # tab is one space longer.
                f.write(b"%05d\tprinted line\x1f\xc1 padding padding padding\n" % i)
                spaces = b"    " if i == 0 else b"   "
                expected += b"%05d" % i + spaces + b"printed line-A padding padding padding\n"
        expected = bytes(expected)
        reader = os.path.join(term.root, "slow_reader.py")
        with open(reader, "w") as f:
            f.write(SLOW_READER)
        out = os.path.join(term.root, "printed")
        printer = "|%s %s %s" % (shlex.quote(sys.executable), shlex.quote(reader), shlex.quote(out))
        start(term, binary, drive, printer)
        term.wait_for("1. C:BIG")
        term.type("P")
        wait_until(lambda: size_of(out) > 8000, "the printing to begin")

        term.send("C-s", "x")
        # More than a pipe's worth of text after the keys: the program went
        # on printing (what the pipe held when it stopped is at most 64K).
        at_hold = size_of(out)
        wait_until(lambda: size_of(out) > at_hold + PIPE_SLACK or entry_lines(term, "BIG") > 1,
                   "the printing to go on after the hold")
        check(entry_lines(term, "BIG") == 1, "the 'x' after Ctrl-S stopped the printing: it did not end a hold")

        term.send("C-x")
        # The entry line comes once the printer command has read all and ended.
        wait_until(lambda: entry_lines(term, "BIG") >= 2, "the entry line after Ctrl-X")
        check(entry_lines(term, "BIG") == 2, "more than one entry line after Ctrl-X:\n" + term.history())
        printed = open(out, "rb").read()
        check(len(printed) < len(expected), "Ctrl-X did not stop the printing (%d bytes printed)" % len(printed))
        if printed != expected[:len(printed)]:
            at = next(i for i in range(len(printed)) if printed[i] != expected[i])
            raise AssertionError("printed text differs from the filtered file at byte %d: %r"
                                 % (at, printed[at:at + 40]))
        term.type("X")
        term.wait_for("LEFT42")
    finally:
        term.close()


CONTROL_TEXT = b"one\n\x1b[2J\x1b[31mred\x1b]2;TITLE\x07 \x9b" b"1;1H\x7f end\ntwo\n"
CONTROL_PRINTED = b"one\n\x1b[2J\x1b[31mred\x1b]2;TITLE\x07 \x1b" b"1;1H\x7f end\ntwo\n"


def control_bytes_shown(binary):
    term = Terminal(width=100, height=30)
    try:
        drive = os.path.join(term.root, "c")
        os.makedirs(drive)
        with open(os.path.join(drive, "escapes.txt"), "wb") as f:
            f.write(CONTROL_TEXT)
        printed = os.path.join(term.root, "printed")
        start(term, binary, drive, printed)
        term.wait_for("1. C:ESCAPES")

        def title():
            return term.tmux("display-message", "-p", "-t", term.name, "#{pane_title}")
        before = title()
        term.type("V")
        term.wait_for("two")
        shown = term.screen()
        check("Current directory is C:\\" in shown, "the text cleared the screen:\n" + shown)
        check("^[[2J^[[31mred^[]2;TITLE" in shown and "^[1;1H^? end" in shown,
              "the control bytes are not shown as carets:\n" + shown)
        coloured = term.tmux("capture-pane", "-p", "-e", "-t", term.name)
        check("\x1b[7m^[" in coloured and "\x1b[7m^?" in coloured, "the carets are not in reverse video:\n" + coloured)
        check("\x1b[31m" not in coloured, "the text turned the screen red:\n" + coloured)
        check(title() == before, "the text set the title: %r" % title())
        term.type("P")
        wait_until(lambda: entry_lines(term, "ESCAPES") == 3, "the entry line after 'P'")
        check(open(printed, "rb").read() == CONTROL_PRINTED, "the printer did not get the bytes: %r"
              % open(printed, "rb").read())
        term.type("X")
        term.wait_for("LEFT42")
        check(title() == before, "the title changed: %r" % title())
    finally:
        term.close()


def patched_copy(binary, directory, screen_lines):
    """A copy of the program whose option block holds `screen_lines`."""
    data = bytearray(open(binary, "rb").read())
    at = data.index(b"Option Start-->\x00")
    data[at + 18:at + 20] = screen_lines.to_bytes(2, "little")
    path = os.path.join(directory, "tolvane-%d" % screen_lines)
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, 0o755)
    return path


def window_size(binary):
    term = Terminal(width=60, height=20)
    try:
        drive = os.path.join(term.root, "c")
        os.makedirs(drive)
        with open(os.path.join(drive, "lines.txt"), "w") as f:
            f.write("w" * 70 + "\n")
            for i in range(1, 61):
                f.write("text line %02d\n" % i)
        start(term, binary, drive, os.path.join(term.root, "unused"))
        term.wait_for("1. C:LINES")
        term.type("V")
        shown = term.wait_for("text line 17")
        # The header line, not counted, wraps into two rows at 60 columns:
        # only its first row may be gone.
        check(" next screen" in shown.splitlines() and "w" * 60 in shown.splitlines(),
              "the first screen did not fit the window:\n" + shown)
        check("text line 18" not in term.history(), "no pause after 19 lines of 60 columns:\n" + shown)

        term.resize(60, 30)
        wait_until(lambda: len(term.screen().splitlines()) == 30, "the window's new size")
        term.send("Enter")
        term.wait_for("text line 46")
        check("text line 47" not in term.history(), "the next screen is not 29 lines:\n" + term.history())
        term.send("Escape")
        wait_until(lambda: entry_lines(term, "LINES") == 2, "the entry line after Esc")
        term.type("X")
        term.wait_for("LEFT42")

        term.resize(60, 20)
        start(term, patched_copy(binary, term.root, 10), drive, os.path.join(term.root, "unused"))
        wait_until(lambda: entry_lines(term, "LINES") == 3, "the patched copy's entry line")
        term.type("V")
        term.wait_for_count("text line 08", 2)
        check(term.history().count("text line 09") == 1, "the patched block's 10 lines did not win:\n"
              + term.screen())
        term.send("Escape")
        wait_until(lambda: entry_lines(term, "LINES") == 4, "the entry line after Esc")
        term.type("X")
        term.wait_for_count("LEFT42", 2)
    finally:
        term.close()


def main():
    binary = os.path.abspath(sys.argv[1])
    view_pauses(binary)
    print_hold_and_stop(binary)
    control_bytes_shown(binary)
    window_size(binary)
    print("ok")


if __name__ == "__main__":
    main()
