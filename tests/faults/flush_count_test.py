#!/usr/bin/env python3
"""The flushes of a mass copy: the disk is flushed once at the end of the
command for all that it wrote under new names, with no flush of each file;
copies over old files add one flush, before they take the old files'
names. Each case copies every file of C: to D: and counts the flushes of
a whole file system (syncfs) and of single files (fdatasync, fsync). A
build without syncfs flushes each file as it is made and the directory
at the end instead.

Usage: flush_count_test.py <tolvane> <fault shim>"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_support import PORTABLE, Drives, binary_data, fail, finish  # noqa: E402

BINARY, SHIM = sys.argv[1], sys.argv[2]
KEYS = b"W*.*\rMD:\rX"


def lines(path):
    return open(path).read().splitlines() if os.path.exists(path) else []


def case(label, new, old, flushes):
    """`new` files to new names and `old` ones over old copies: `flushes`
    flushes of the file system, none of a file."""
    drives = Drives(BINARY, SHIM)
    try:
        names = ["n%d.bin" % i for i in range(new)] + ["o%d.bin" % i for i in range(old)]
        for i, name in enumerate(names):
            drives.write(binary_data(5000, seed=i), "c", name)
        for name in names[new:]:
            drives.write(b"the old copy\r\n", "d", name)
        syncfs_log = os.path.join(drives.root, "syncfs")
        file_log = os.path.join(drives.root, "calls")
        r = drives.run(KEYS, {"FAULT_SYNCFS_LOG": syncfs_log, "FAULT_LOG": file_log})
        for i, name in enumerate(names):
            if drives.read("d", name) != binary_data(5000, seed=i):
                fail(label, "%s not copied:\n%s" % (name, r.stdout.decode("latin-1")))
        got = len(lines(syncfs_log))
        own = [c for c in lines(file_log) if not c.startswith("rename")]
        if PORTABLE:
            data = set(c.split(" ", 1)[1] for c in own if c.startswith("fdatasync "))
            if got != 0 or len(data) < len(names) or not own or own[-1] != "fsync " + drives.d:
                fail(label, "%d flushes of the file system, then %s, not one of each file "
                     "and the directory last" % (got, own))
            return
        if got != flushes:
            fail(label, "%d flushes of the file system, not %d" % (got, flushes))
        if own:
            fail(label, "files flushed on their own: %s" % own)
    finally:
        drives.close()


def refused_at_the_end():
    """A host that refuses the flush of a file system only when the copy
    asks for it at its end: the copies to new names, left for that flush,
    go with the flush of every file system instead."""
    label = "the flush of the file system refused at the end"
    drives = Drives(BINARY, SHIM)
    try:
        names = ["n%d.bin" % i for i in range(3)]
        for i, name in enumerate(names):
            drives.write(binary_data(5000, seed=i), "c", name)
        syncfs_log = os.path.join(drives.root, "syncfs")
        file_log = os.path.join(drives.root, "calls")
        r = drives.run(KEYS, {"FAULT_SYNCFS_LOG": syncfs_log, "FAULT_LOG": file_log, "FAULT_REFUSE": "syncfs"})
        for i, name in enumerate(names):
            if drives.read("d", name) != binary_data(5000, seed=i):
                fail(label, "%s not copied:\n%s" % (name, r.stdout.decode("latin-1")))
        if [line.strip() for line in lines(syncfs_log)] != ["sync"]:
            fail(label, "the flushes of file systems were %s, not one of all" % lines(syncfs_log))
        if "refused syncfs" not in [line.strip() for line in lines(file_log)]:
            fail(label, "the flush of the file system was not asked for: %s" % lines(file_log))
    finally:
        drives.close()


def main():
    cases = [
        ("three files to new names", 3, 0, 1),
        ("one file to a new name", 1, 0, 1),
        ("three files over old copies", 0, 3, 2),
        ("two files to new names and two over old copies", 2, 2, 2),
    ]
    for label, new, old, flushes in cases:
        case(label, new, old, flushes)
    if not PORTABLE:
        refused_at_the_end()
    return finish(len(cases) + (0 if PORTABLE else 1), "mass copies: one flush at the end, one more before names of old files are taken")


if __name__ == "__main__":
    sys.exit(main())
