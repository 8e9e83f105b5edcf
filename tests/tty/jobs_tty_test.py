#!/usr/bin/env python3
"""Job control on a real terminal, under dash and under bash.

Usage: jobs_tty_test.py path/to/tolvane

SIGTSTP stops the program with the terminal in the mode it was found in
(dash leaves the mode alone, so the stopped state shows there as it is).
While stopped the shell puts the terminal in its cooked line mode; after
`fg` the program is in raw mode again: its prompt line is shown again and
a single key acts at once, without Enter. Stopped again and sent on with
`bg`, the program stops for tty input at once, before anything is typed,
as a program that reads its terminal does, and leaves the terminal to the
shell: `fg` sends SIGCONT only to a stopped job (a running one it gives the
terminal without a word, in the shell's mode). After `fg` its prompt line
is shown again and a key acts. After 'X' the terminal is as it was before
the program started.
"""

import os
import signal
import sys

from tty_support import Terminal, check, gone, wait_until

ENTRY = "1. C:A       .TXT      2K :"
SECOND = "2. C:B       .TXT      2K :"


def state_and_switches(pid):
    """The process's state letter and its count of voluntary context
    switches, which a stop adds to."""
    fields = {}
    for line in open("/proc/%d/status" % pid).read().splitlines():
        name, _, value = line.partition(":")
        fields[name] = value.split()
    return fields["State"][0], int(fields["voluntary_ctxt_switches"][0])


def stopped_again(pid, switches):
    """True once process `pid` has run since `switches` and is stopped."""
    state, now = state_and_switches(pid)
    return state == "T" and now > switches


def stop_and_continue(binary, shell):
    term = Terminal(shell=shell)
    try:
        drive = os.path.join(term.root, "c")
        os.makedirs(drive)
        for name in ("a.txt", "b.txt"):
            open(os.path.join(drive, name), "w").write("x")
        term.type("cd %s && stty -g > before\n" % drive)
        term.type("TOLVANE_DRIVE_C=%s %s\n" % (drive, binary))
        term.wait_for(ENTRY)
        pid = term.program_pid()

        os.kill(pid, signal.SIGTSTP)
        term.wait_for("Stopped")
        term.type("stty -g > during; stty icanon echo isig; fg\n")
        term.wait_for_count(ENTRY, 2)   # the prompt line again
        term.type("T")
        shown = term.wait_for("Tagged files =       2K (      1K).")
        check(SECOND in shown, "'T' did not step to the next entry:\n" + shown)

        shown = term.history().count(SECOND)
        os.kill(pid, signal.SIGTSTP)
        term.wait_for_count("Stopped", 2)
        _, switches = state_and_switches(pid)
        term.type("bg\n")
        wait_until(lambda: stopped_again(pid, switches), "%s: the program to stop again in the background" % shell)
        term.type("echo b''g-ran\n")
        term.wait_for("bg-ran")
        term.type("fg\n")
        term.wait_for_count(SECOND, shown + 1)   # the prompt line again
        entries = term.history().count(ENTRY)
        term.type("B")
        term.wait_for_count(ENTRY, entries + 1)
        term.type("X")
        wait_until(lambda: gone(pid), "the program to end")
        term.type("stty -g > after; echo D''ONE\n")
        term.wait_for("DONE")
        modes = [open(os.path.join(drive, name)).read() for name in ("before", "during", "after")]
        check(modes[0] == modes[1], "%s: stopped with another terminal mode:\n%s\n%s" % (shell, modes[0], modes[1]))
        check(modes[0] == modes[2], "%s: left another terminal mode:\n%s\n%s" % (shell, modes[0], modes[2]))
    finally:
        term.close()


def main():
    binary = os.path.abspath(sys.argv[1])
    for shell in ("dash", "bash"):
        stop_and_continue(binary, shell)
    print("ok")


if __name__ == "__main__":
    main()
