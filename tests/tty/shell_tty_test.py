#!/usr/bin/env python3
"""The shell escape's "Type EXIT to return" on a real terminal, with bash
and with dash as the user's shell.

Usage: shell_tty_test.py path/to/tolvane

For each shell: '!' starts it; the user's own ENV file still runs (its
prompt shows) and ENV still names it; EXIT in upper case returns to the
program, which shows its entry line again; the file that taught the shell
EXIT is gone once the shell has ended. Lower-case exit returns too.
"""

import os
import sys

from tty_support import Terminal, check, gone, wait_until

ENTRY = "1. C:A       .TXT      2K :"


def leftovers(tmp):
    return sorted(os.listdir(tmp))


def escape_and_return(binary, shell):
    term = Terminal()
    try:
        drive = os.path.join(term.root, "c")
        tmp = os.path.join(term.root, "tmp")
        os.makedirs(drive)
        os.makedirs(tmp)
        open(os.path.join(drive, "a.txt"), "w").write("x")
        user_env = os.path.join(term.root, "user-env")
        with open(user_env, "w") as f:
            f.write("PS1='user-env$ '\n")
        # ENV as users write it: expanded by the shell when it starts.
        term.type("cd %s && ENV='$HOME/user-env' TMPDIR=%s SHELL=%s TOLVANE_DRIVE_C=%s %s\n"
                  % (drive, tmp, shell, drive, binary))
        term.wait_for(ENTRY)
        pid = term.program_pid()
        for leave in ("EXIT", "exit"):
            term.type("!")
            term.wait_for("Type EXIT to return to tolvane.")
            # The answer's text is not in the typed line that the shell echoes.
            term.type('echo "ENV is [$ENV]" | tr A-Z a-z\n')
            shown = term.wait_for("env is [")
            check("env is [$home/user-env]" in shown, "%s: ENV changed in the shell:\n%s" % (shell, shown))
            if not shell.endswith("/bash"):   # bash reads no ENV file
                check("user-env$ " in shown, "%s: the user's ENV file did not run:\n%s" % (shell, shown))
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
    for shell in ("/bin/bash", "/bin/dash"):
        if not os.path.exists(shell):
            if os.environ.get("CI") == "true":
                raise SystemExit("%s is required when CI=true" % shell)
            print("%s missing: skipped" % shell)
            continue
        escape_and_return(binary, shell)
    print("ok")


if __name__ == "__main__":
    main()
