#!/usr/bin/env python3
"""A directory swapped while a question waits is refused after the answer.

Each case drives the program on pipes: keys up to a question, a wait until
the question is on the screen (the program writes out its output before it
reads a key), then the logged directory BOX is swapped for a link to its
sibling TWIN, which holds files of the same names, and the answer is
typed. The command must end with "Can't chdir" and leave both directories
as they were: nothing is deleted, renamed, changed or created in TWIN
(which the path now leads to) nor in the directory that was swapped away.
"""

import os
import shutil
import subprocess
import sys
import tempfile

from race_support import TIMEOUT, read_until, snapshot


# keys before the question, the question's text, the answer
CASES = [
    ("delete a file", b"J3\rD", b"Delete file? ", b"Y"),
    ("erase", b"E", b"(T/U)? ", b"UN"),
    ("rename", b"J3\rR", b"New name? ", b"Z.TXT\r"),
    ("set attributes", b"J3\rTY", b"Attributes to set", b"R\r"),
    ("make a directory", b".", b"New directory name? ", b"NEWDIR\r"),
]


def run_case(binary, what, before, question, answer):
    root = tempfile.mkdtemp(prefix="tolvane-race-")
    try:
        c = os.path.join(root, "c")
        for d in ("box", "twin"):
            os.makedirs(os.path.join(c, d))
            for name in ("a.txt", "b.txt"):
                with open(os.path.join(c, d, name), "w") as f:
                    f.write(d)
        box, twin = os.path.join(c, "box"), os.path.join(c, "twin")
        twin_before = snapshot(twin)
        box_before = snapshot(box)
        env = dict(os.environ, TOLVANE_DRIVE_C=c, TZ="UTC", TOLVANE_EMS="off")
        proc = subprocess.Popen([binary], cwd=box, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT)
        try:
            proc.stdin.write(before)
            proc.stdin.flush()
            seen = read_until(proc, question, b"")
            os.rename(box, os.path.join(c, "box.old"))
            os.symlink("twin", box)
            proc.stdin.write(answer + b"X")
            proc.stdin.close()
            rest = proc.stdout.read()
            proc.wait(TIMEOUT)
        finally:
            if proc.poll() is None:
                proc.kill()
        screen = (seen + rest).decode("latin-1")
        problems = []
        if "Can't chdir to \"C:\\BOX\"!" not in screen:
            problems.append("no \"Can't chdir\" message")
        if snapshot(twin) != twin_before:
            problems.append("the sibling changed: %r" % snapshot(twin))
        if snapshot(os.path.join(c, "box.old")) != box_before:
            problems.append("the swapped-away directory changed")
        if problems:
            print("%s: %s\n%s" % (what, "; ".join(problems), screen))
            return False
        return True
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    binary = os.path.abspath(sys.argv[1])
    failed = [what for what, *case in CASES if not run_case(binary, what, *case)]
    if failed:
        print("failed: " + ", ".join(failed))
        return 1
    print("all %d cases refused the swapped directory" % len(CASES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
