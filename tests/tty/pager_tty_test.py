#!/usr/bin/env python3
"""The pager on a real terminal, driven through tmux.

Usage: pager_tty_test.py path/to/tolvane

Scripted input never has a key waiting at a poll, so holding and stopping
the output in the middle of a text can only be shown on a terminal:

  1. 'V' on a 60-line file stops after 24 lines; Enter shows the next 24;
     Esc at the pause ends the text and the entry line follows; every line
     starts at the left margin.
  2. 'P' to a slow printer command: Ctrl-S holds the printing (the printed
     file stops growing), any key lets it go on, Ctrl-X stops it for good,
     and what was printed is a prefix of the filtered text.

Exit status 0 when every check passes, 1 on a failure.
"""

import os
import shlex
import sys
import time

from tty_support import Terminal, check

PRINTED_LINES = 5000

# The printer: reads its pipe slowly, a little at a time. A small pipe keeps
# it close behind the program, so a hold shows in the printed file within a
# fraction of a second.
SLOW_READER = r'''
import fcntl, os, sys, time
F_SETPIPE_SZ = 1031
try:
    fcntl.fcntl(0, F_SETPIPE_SZ, 4096)
except OSError:
    pass
with open(sys.argv[1], "ab", buffering=0) as out:
    while True:
        data = os.read(0, 128)
        if not data:
            break
        out.write(data)
        time.sleep(0.005)
'''


def history(term):
    return term.tmux("capture-pane", "-p", "-t", term.name, "-S", "-3000")


def entry_lines(term, name):
    return sum(1 for line in history(term).splitlines() if ("1. C:" + name) in line)


def wait_until(condition, what, timeout=15.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def size_of(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def wait_stable(path, quiet=1.0, timeout=20.0):
    """The file's size once it has not changed for `quiet` seconds."""
    deadline = time.time() + timeout
    last = size_of(path)
    since = time.time()
    while time.time() < deadline:
        time.sleep(0.05)
        now = size_of(path)
        if now != last:
            last, since = now, time.time()
        elif time.time() - since >= quiet:
            return now
    raise AssertionError("the printed file kept growing (%d bytes)" % last)


def start(term, binary, drive, printer):
    term.type("cd %s && TOLVANE_DRIVE_C=%s TOLVANE_DRIVE_C_SIZE=10M TOLVANE_PRINTER=%s %s; echo LEFT$((6*7))\n"
              % (shlex.quote(drive), shlex.quote(drive), shlex.quote(printer), shlex.quote(binary)))


def view_pauses(binary):
    term = Terminal(width=100, height=60)
    try:
        drive = os.path.join(term.root, "c")
        os.makedirs(drive)
        with open(os.path.join(drive, "lines.txt"), "w") as f:
            for i in range(1, 61):
                f.write("text line %02d\n" % i)
        start(term, binary, drive, os.path.join(term.root, "unused"))
        term.wait_for("1. C:LINES")
        term.type("V")
        term.wait_for("text line 24")
        time.sleep(0.3)
        shown = history(term)
        check("text line 25" not in shown, "the pager did not stop after 24 lines:\n" + shown)
        check("Press ^S to pause, ^X to abort, L for line, any key to go to next screen" in shown,
              "no header line:\n" + shown)
        term.send("Enter")
        term.wait_for("text line 48")
        time.sleep(0.3)
        check("text line 49" not in history(term), "no pause after 24 more lines:\n" + history(term))
        term.send("Escape")
        wait_until(lambda: entry_lines(term, "LINES") == 2, "the entry line after Esc")
        shown = history(term)
        check("text line 49" not in shown, "Esc at a pause did not end the text:\n" + shown)
        # Line feeds reach the terminal as CR LF: each line at the left margin.
        at_margin = [line for line in shown.splitlines() if line.startswith("text line")]
        check(len(at_margin) == 48, "%d text lines at the left margin, not 48:\n%s" % (len(at_margin), shown))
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

        term.send("C-s")
        held = wait_stable(out)
        check(held < len(expected), "the whole text was printed before Ctrl-S could hold it")
        time.sleep(1.5)
        check(size_of(out) == held, "printing went on during the hold: %d -> %d bytes" % (held, size_of(out)))
        check(entry_lines(term, "BIG") == 1, "Ctrl-S ended the command instead of holding it")

        term.type("a")   # any key ends the hold and is swallowed
        wait_until(lambda: size_of(out) > held + 8000, "the printing to go on after the hold")

        term.send("C-x")
        stopped = wait_stable(out)
        check(stopped < len(expected), "Ctrl-X did not stop the printing (%d bytes printed)" % stopped)
        wait_until(lambda: entry_lines(term, "BIG") == 2, "the entry line after Ctrl-X")
        printed = open(out, "rb").read()
        if printed != expected[:len(printed)]:
            at = next(i for i in range(len(printed)) if printed[i] != expected[i])
            raise AssertionError("printed text differs from the filtered file at byte %d: %r"
                                 % (at, printed[at:at + 40]))
        time.sleep(1.0)
        check(size_of(out) == stopped, "printing went on after Ctrl-X")
        term.type("X")
        term.wait_for("LEFT42")
    finally:
        term.close()


def main():
    binary = os.path.abspath(sys.argv[1])
    view_pauses(binary)
    print_hold_and_stop(binary)
    print("ok")


if __name__ == "__main__":
    main()
