#!/usr/bin/env python3
"""A session on a real terminal: copy a file, escape to the shell (which
gets a normal terminal) and come back, and find the terminal settings
restored after a fatal error and after SIGTERM, SIGQUIT and SIGHUP.

The session's shell is dash, which leaves the terminal as a program left
it (bash would restore its own settings after a program killed by a
signal, hiding a program that does not)."""

import os
import signal
import sys

from tty_support import Terminal, check, need


RUNS = [0]
ENTRY = "1. C:A       .TXT"


def run_and_compare(term, drive, command, wait_text=None, action=None):
    """Runs tolvane under `command` (a shell prefix), optionally acts on it,
    and checks that stty settings afterwards equal those before."""
    for name in ("before", "after"):
        path = os.path.join(drive, name)
        if os.path.exists(path):
            os.remove(path)
    RUNS[0] += 1
    term.type("stty -g > before; %s; echo \"status $?\"; stty -g > after; echo D''ONE%d\n" % (command, RUNS[0]))
    if wait_text:
        term.wait_for(wait_text)
    if action:
        action()
    shown = term.wait_for("DONE%d" % RUNS[0])
    before = open(os.path.join(drive, "before")).read()
    after = open(os.path.join(drive, "after")).read()
    check(before == after, "terminal settings differ:\n%s\n%s\n%s" % (before, after, shown))
    return shown


def main():
    binary = os.path.abspath(sys.argv[1])
    comspec = need("bash")
    term = Terminal(width=100, height=40, shell="dash")
    try:
        drive = os.path.join(term.root, "c")
        os.makedirs(os.path.join(drive, "sub"))
        open(os.path.join(drive, "a.txt"), "w").write("copied on a terminal\n")
        term.type("cd %s && ulimit -c 0\n" % drive)
        env = "TOLVANE_DRIVE_C=%s COMSPEC=%s" % (drive, comspec)

        def copy_and_shell():
            term.wait_for(ENTRY)
            term.type("Csub\r")
            term.wait_for("Copy to (filespec)? sub")
            term.type("!")
            term.wait_for("Type EXIT to return to tolvane.")
            shown = term.history().count(ENTRY)
            # The child shell reads a normal, echoing, line-buffered terminal.
            term.type("stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo > shellmode; exit\n")
            term.wait_for_count(ENTRY, shown + 1)
            term.type("X")

        run_and_compare(term, drive, "%s %s" % (env, binary), action=copy_and_shell)
        check(open(os.path.join(drive, "sub", "a.txt")).read() == "copied on a terminal\n", "copy missing")
        mode = open(os.path.join(drive, "shellmode")).read().split()
        check(mode == ["icanon", "echo"], "the shell did not get a normal terminal: %r" % mode)

        # A fatal error at start-up.
        shown = run_and_compare(term, drive, "TOLVANE_EMS_FAIL=44:8A %s %s" % (env, binary))
        check("EMS Error, code = 8aH" in shown and "status 1" in shown, "no fatal error:\n" + shown)

        # A signal that ends the program while it waits for a key.
        for sig in (signal.SIGTERM, signal.SIGQUIT, signal.SIGHUP):
            shown = term.history().count(ENTRY)

            def end_by_signal():
                term.wait_for_count(ENTRY, shown + 1)
                os.kill(term.program_pid(), sig)

            shown = run_and_compare(term, drive, "%s %s" % (env, binary), action=end_by_signal)
            check("status %d" % (128 + sig) in shown, "not ended by signal %d:\n%s" % (sig, shown))
    finally:
        term.close()
    print("ok")


if __name__ == "__main__":
    main()
