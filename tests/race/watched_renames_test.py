#!/usr/bin/env python3
"""Many changes by another process to a watched directory between two keys.

Drive A: holds 300 files and a directory KEEP. '.' makes D0, which has the
directory watched from then on; another process then renames keep to keep2
and back, more times than the index keeps names it has dropped, so all the
notices are applied at the next look-up in one go. The next '.' (D1) must
work, and a new log of the directory must list every name once: D0, D1,
the 300 files and KEEP or KEEP2, whichever the last rename left.
"""

import os
import re
import shutil
import sys
import tempfile

from pipe_session import Session

FILES = 300

# renames, the directory's DOS name after them
CASES = [
    (1500, "KEEP"),
    (3001, "KEEP2"),
]


def run_case(binary, renames, last_name):
    root = tempfile.mkdtemp(prefix="tolvane-race-")
    session = None
    try:
        a = os.path.join(root, "a")
        os.makedirs(os.path.join(a, "keep"))
        for i in range(FILES):
            with open(os.path.join(a, "f%03d.txt" % i), "w") as f:
                f.write("x")
        env = dict(os.environ, TOLVANE_DRIVE_A=a, TZ="UTC", TOLVANE_EMS="off")
        session = Session(binary, a, env)
        session.keys(b".D0\r")
        session.wait_for(b":", session.wait_for(b"<D0", 0))   # the prompt after the new directory
        names = [os.path.join(a, "keep"), os.path.join(a, "keep2")]
        for i in range(renames):
            os.rename(names[i % 2], names[1 - i % 2])
        total = FILES + 3
        session.keys(b".D1\rL*.*\rJ%d\r" % total)
        status = session.finish(b"X")
        screen = re.sub("\x1b\\[[0-9]*m", "", session.text())   # the attribute marks
        problems = []
        if status != 0:
            problems.append("exit status %d" % status)
        if not os.path.isdir(os.path.join(a, "d1")):
            problems.append("D1 was not made")
        if ("%dK in %d files." % (2 * FILES, total)) not in screen:
            problems.append("the new log does not list %d entries" % total)
        shown = "%4d.  <%-8s.   >" % (total, last_name)
        if shown not in screen:
            problems.append("entry %d is not %s" % (total, last_name))
        if problems:
            print("%d renames: %s\n%s" % (renames, "; ".join(problems), screen[-3000:]))
            return False
        return True
    finally:
        if session:
            session.kill()
        shutil.rmtree(root, ignore_errors=True)


def main():
    binary = os.path.abspath(sys.argv[1])
    failed = [str(renames) for renames, name in CASES if not run_case(binary, renames, name)]
    if failed:
        print("failed after renames: " + ", ".join(failed))
        return 1
    print("all %d cases listed the directory as it is" % len(CASES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
