#!/usr/bin/env python3
"""The shell escape's "Type EXIT to return" on a real terminal, with bash
and with dash as the user's shell.

Usage: shell_tty_test.py path/to/tolvane

For each shell, with and without an ENV of the user's: '!' starts it; the
user's own ENV file still runs (its prompt shows) and ENV still names it,
or stays unset; EXIT in upper case returns to the program, which shows its
entry line again; the file that taught the shell EXIT (dash reads it while
it starts) is gone once the shell has ended. Lower-case exit returns too.
"""

import os
import sys

from tty_support import Terminal, check, gone, need, wait_until

ENTRY = "1. C:A       .TXT      2K :"


def leftovers(tmp):
    return sorted(os.listdir(tmp))


def escape_and_return(binary, shell, with_user_env):
    term = Terminal()
    try:
        drive = os.path.join(term.root, "c")
        tmp = os.path.join(term.root, "tmp")
        os.makedirs(drive)
        os.makedirs(tmp)
        open(os.path.join(drive, "a.txt"), "w").write("x")
        with open(os.path.join(term.root, "user-env"), "w") as f:
            f.write("PS1='user-env$ '\n")
        # ENV as users write it: expanded by the shell when it starts.
        env = "ENV='$HOME/user-env'" if with_user_env else ""   # the pane's shell has no ENV
        term.type("cd %s && %s TMPDIR=%s SHELL=%s TOLVANE_DRIVE_C=%s %s\n"
                  % (drive, env, tmp, shell, drive, binary))
        term.wait_for(ENTRY)
        pid = term.program_pid()
        reads_env_file = not shell.endswith("/bash")
        for leave in ("EXIT", "exit"):
            term.type("!")
            term.wait_for("Type EXIT to return to tolvane.")
            # The answer's text is not in the typed line that the shell echoes.
            term.type('echo "ENV is [${ENV-none}]" | tr A-Z a-z\n')
            shown = term.wait_for("env is [")
            want = "env is [$home/user-env]" if with_user_env else "env is [none]"
            check(want in shown, "%s: ENV changed in the shell:\n%s" % (shell, shown))
            if reads_env_file and with_user_env:
                check("user-env$ " in shown, "%s: the user's ENV file did not run:\n%s" % (shell, shown))
            if reads_env_file:
                made = leftovers(tmp)
                check(len(made) == 1 and made[0].startswith("tolvane-exit-"), "%s: ENV file %r" % (shell, made))
            entries = term.history().count(ENTRY)
            term.type(leave + "\n")
            term.wait_for_count(ENTRY, entries + 1)
            check(leftovers(tmp) == [], "%s: files left after %s: %r" % (shell, leave, leftovers(tmp)))
        term.type("X")
        wait_until(lambda: gone(pid), "the program to end")
    finally:
        term.close()


def main():
    binary = os.path.abspath(sys.argv[1])
    for shell in [need(name) for name in ("bash", "dash")]:
        for with_user_env in (True, False):
            escape_and_return(binary, shell, with_user_env)
    print("ok")


if __name__ == "__main__":
    main()
