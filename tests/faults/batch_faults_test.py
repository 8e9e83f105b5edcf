#!/usr/bin/env python3
"""A mass copy of three files over old copies of them and of one file to a
new name, while faults are injected. The copies over old files wait, whole
under their temporary names, and take their names together at the end,
after one flush of the disk for all of them (no flush of each file, and no
rename before the last file is written); what the copy wrote, the new name
too, is flushed at the end. When that flush fails (EIO, ENOSPC) or a rename
does, or the program is killed while copies wait, every old file stays
whole, and each copy that failed is named on the screen with what failed.

Usage: batch_faults_test.py <tolvane> <fault shim>"""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_support import PORTABLE, TEMP_NAME, Drives, binary_data, fail, failures, finish  # noqa: E402

BINARY, SHIM = sys.argv[1], sys.argv[2]
OLD = ["a.bin", "b.bin", "c.bin"]
NEW = "n.bin"
SIZE = 200000
KEYS = b"TTTTMD:\rX"   # all four files of C:, in name order: a, b, c, n


def source(name):
    return binary_data(SIZE, seed=ord(name[0]))


def old(name):
    return b"the old %s, which must survive\r\n" % name.encode() * 100


def prepare(drives):
    for name in OLD + [NEW]:
        drives.write(source(name), "c", name)
    for name in OLD:
        drives.write(old(name), "d", name)


def logged_calls(drives, log):
    d = os.path.realpath(drives.d) + "/"
    calls = [line.split() for line in open(log).read().splitlines()] if os.path.exists(log) else []
    return [[c[0]] + [p[len(d):] for p in c[1:]] for c in calls if c[1].startswith(d)]


def clean():
    """Every copy is made; no file is flushed on its own, and each copy
    takes the name of its old file in the order they were written. Where
    the host flushes no whole file system, each waiting copy is flushed on
    its own before the first takes its name, and the new file by its name
    at the end; where it makes no file
    without a name, the new file is renamed from its temporary name as it
    is done, before the others."""
    drives = Drives(BINARY, SHIM)
    try:
        prepare(drives)
        log = os.path.join(drives.root, "calls")
        r = drives.run(KEYS, {"FAULT_LOG": log})
        for name in OLD + [NEW]:
            if drives.read("d", name) != source(name):
                fail("clean", "%s not copied:\n%s" % (name, r.stdout.decode("latin-1")))
        calls = logged_calls(drives, log)
        flushed = [TEMP_NAME.match(c[1]).group(1) if TEMP_NAME.match(c[1]) else c[1] for c in calls
                   if c[0] != "rename"]
        if flushed != ([] if not PORTABLE else OLD + [NEW]):
            fail("clean", "files flushed on their own: %s" % calls)
        old_named = [i for i, c in enumerate(calls) if c[0] == "rename" and c[2] in OLD]
        old_flushed = [i for i, c in enumerate(calls) if c[0] != "rename" and c[1] != NEW]
        if PORTABLE and old_named and old_flushed and max(old_flushed) > min(old_named):
            fail("clean", "a copy took its name before the last flush of the copies: %s" % calls)
        named = [(TEMP_NAME.match(c[1]).group(1) if TEMP_NAME.match(c[1]) else c[1], c[2]) for c in calls
                 if c[0] == "rename"]
        renamed_new = [] if Drives.unnamed_files(drives.d) else [(NEW, NEW)]
        if named != renamed_new + [(n, n) for n in OLD]:
            fail("clean", "not one rename of each temporary file over its old file, in order: %s" % calls)
        if drives.temporaries(drives.d):
            fail("clean", "a temporary file is left")
    finally:
        drives.close()


def faulty(label, faults, message, flush_failed):
    """Each copy over an old file fails with `message` (%s: its name as
    NAME.EXT, where the message names the file) and the old file stays;
    the new file is copied, and where the flush at the end failed too, the
    message names it as well (a full disk is named once more). A new file
    that takes its name by a rename, where the host makes no file without
    a name, fails first when renames fail."""
    drives = Drives(BINARY, SHIM)
    try:
        prepare(drives)
        new_renamed = "FAULT_RENAME" in faults and not Drives.unnamed_files(drives.d)
        r = drives.run(KEYS, faults)
        screen = r.stdout.decode("latin-1")
        if r.returncode != 0:
            fail(label, "exit status %d:\n%s" % (r.returncode, screen))
        for name in OLD:
            if drives.read("d", name) != old(name):
                fail(label, "the old %s is gone or changed" % name)
        failed = ([NEW] if new_renamed else []) + OLD + ([NEW] if flush_failed else [])
        expected = [message % n.upper() if "%s" in message else message for n in failed]
        shown = [line for line in screen.splitlines() if line.startswith(message[:12])]
        if "%s" not in message:
            shown = [line[:len(message)] for line in shown]
        if shown != expected:
            fail(label, "the messages %s, not %s:\n%s" % (shown, expected, screen))
        if drives.read("d", NEW) != (None if new_renamed else source(NEW)):
            fail(label, "the new file was not copied" if not new_renamed else "the new file took its name")
        if drives.temporaries(drives.d):
            fail(label, "left in D: %s" % sorted(os.listdir(drives.d)))
    finally:
        drives.close()


def killed(label, sig, at_file):
    """Killed while writing the file `at_file` of the copy (0 for a.bin), the
    ones before it waiting: every old file is as it was; after SIGTERM no
    temporary file is left, after SIGKILL the waiting ones and the one being
    written are, under names that say what they are."""
    drives = Drives(BINARY, SHIM)
    try:
        prepare(drives)
        name = (OLD + [NEW])[at_file]
        faults = {"FAULT_SIGNAL": "%s@%d" % (sig.name[3:], SIZE // 2), "FAULT_WRITE_MATCH": "-" + name}
        r = drives.run(KEYS, faults)
        if r.returncode != -sig:
            fail(label, "exit status %d, not killed by %s" % (r.returncode, sig.name))
        for o in OLD:
            if drives.read("d", o) != old(o):
                fail(label, "the old %s is gone or changed" % o)
        temps = sorted(TEMP_NAME.match(t).group(1) for t in drives.temporaries(drives.d))
        expected = sorted(OLD[:at_file + 1]) if sig == signal.SIGKILL else []
        if temps != expected:
            fail(label, "temporary files of %s left, not of %s" % (temps, expected))
    finally:
        drives.close()


def main():
    clean()
    cases = [
        ("the flush fails with EIO", {"FAULT_FLUSH": "EIO"}, "Can't write file \"D:%s\".", True),
        ("the flush fails with ENOSPC", {"FAULT_FLUSH": "ENOSPC"}, "Insufficient space left on D: (", True),
        ("the renames fail with EIO", {"FAULT_RENAME": "EIO"}, "Can't create file \"D:%s\".", False),
    ]
    for label, faults, message, flush_failed in cases:
        faulty(label, faults, message, flush_failed)
    for sig, at in ((signal.SIGTERM, 2), (signal.SIGKILL, 2), (signal.SIGKILL, 1)):
        killed("%s while writing file %d" % (sig.name, at + 1), sig, at)
    return finish(1 + len(cases) + 3, "faulty mass copies over old files: every old file whole")


if __name__ == "__main__":
    sys.exit(main())
