#!/usr/bin/env python3
"""Every kind of output (a copy, a mass copy, an extracted member, a
squeezed and an unsqueezed file) written onto an old file of the same name
while faults are injected: ENOSPC at the first, a middle and the last byte,
EIO at the first and a middle byte, a rename that fails once the data is
complete, a flush to the disk or a close that fails, SIGTERM and SIGKILL
half-way; and to a new name whose close or naming fails. The old file stays
whole, no short file ever takes its name, and the temporary file is gone;
after SIGKILL it is left under a name that says what it is, which the
program does not list, or, for a new file, which has no name until it is
complete, nothing is left at all. An output is flushed to the disk before
it replaces a file, and only then. The message says what failed: a disk
without room (ENOSPC, wherever the host reports it) is "Insufficient
space", any other failed write, flush or close "Can't write file", a name
that could not be given "Can't create file".

Usage: output_faults_test.py <tolvane> <fault shim>"""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_support import (PORTABLE, TEMP_NAME, Drives, binary_data, fail, failures, finish, stored_archive,  # noqa: E402
                           text_data)

BINARY, SHIM = sys.argv[1], sys.argv[2]
OLD = b"the old file, which must survive\r\n" * 200
NO_SPACE = "Insufficient space left on D:"
NOT_NAMED = "Can't create file"
TEXT = text_data(300000)


class Writer:
    """One kind of output: what C: holds, the keys that write D:<out>."""

    def __init__(self, name, keys, out, inputs):
        self.name = name
        self.keys = keys
        self.out = out
        self.inputs = inputs   # host name on C: -> bytes
        self.expected = None   # the output of a run without faults

    def cant_write(self):
        return "\a\nCan't write file \"D:%s\".\n" % self.out.upper()

    def message(self, error):
        """What a failed write, flush or close with `error` shows."""
        return NO_SPACE if error == "ENOSPC" else self.cant_write()

    def prepare(self, drives, old):
        for name, data in self.inputs.items():
            drives.write(data, "c", name)
        if old:
            drives.write(OLD, "d", self.out)


def clean_run(writer):
    drives = Drives(BINARY, SHIM)
    try:
        writer.prepare(drives, old=True)
        r = drives.run(writer.keys)
        out = os.path.join(drives.d, writer.out)
        if r.returncode != 0 or not os.path.exists(out):
            fail(writer.name, "no output without faults:\n" + r.stdout.decode("latin-1"))
            return
        writer.expected = drives.read("d", writer.out)
        if drives.temporaries(drives.d):
            fail(writer.name, "a temporary file is left after a clean run")
    finally:
        drives.close()


def faulty_run(writer, label, faults, message=None, killed_by=None, old=True):
    drives = Drives(BINARY, SHIM)
    try:
        writer.prepare(drives, old)
        r = drives.run(writer.keys, faults)
        screen = r.stdout.decode("latin-1")
        if killed_by is not None and r.returncode != -killed_by:
            fail(label, "exit status %d, not killed by signal %d" % (r.returncode, killed_by))
        if killed_by is None and (r.returncode != 0 or message not in screen):
            fail(label, "status %d, no %r on the screen:\n%s" % (r.returncode, message, screen))
        out = os.path.join(drives.d, writer.out)
        if old and drives.read("d", writer.out) != OLD:
            fail(label, "the old file is gone" if drives.read("d", writer.out) is None else "the old file changed")
        if not old and os.path.exists(out):
            fail(label, "a file was left under the output's name")
        temps = drives.temporaries(drives.d)
        if killed_by != signal.SIGKILL:
            if temps or len(os.listdir(drives.d)) != (1 if old else 0):
                fail(label, "left in D: %s" % sorted(os.listdir(drives.d)))
            return
        # Killed outright: a new file, written without a name where the host
        # allows it, leaves nothing behind.
        if not old and drives.unnamed_files(drives.d):
            if os.listdir(drives.d):
                fail(label, "left in D: %s" % sorted(os.listdir(drives.d)))
            return
        # Otherwise the temporary file stays, named after the output,
        # holding the first part of it, and is not listed.
        if len(temps) != 1 or TEMP_NAME.match(temps[0]).group(1) != writer.out:
            fail(label, "leftover %s, not one temporary file for %s" % (temps, writer.out))
            return
        left = drives.read("d", temps[0])
        if not left or not writer.expected.startswith(left):
            fail(label, "the leftover is not the start of the output")
        listing = drives.run(b"X", cwd=drives.d).stdout.decode("latin-1")
        files = "in %d files" % (1 if old else 0)
        if files not in listing or "TOLVAN~" in listing:
            fail(label, "the leftover is listed:\n" + listing)
    finally:
        drives.close()


def flushes(writer):
    """An output that replaces a file is flushed to the disk (fdatasync)
    before it is renamed over it, exactly once; a new name is not flushed,
    whether it is written without a name or, on a drive with a capacity,
    under a temporary one (a mass copy's is flushed with the file system at
    its end, or by its name where the host flushes no file system). A flush that fails is a failed write,
    for want of room or not."""
    cases = (("over an old file", True, {}), ("to a new name", False, {}),
             ("to a new name on a drive with a capacity", False, {"TOLVANE_DRIVE_D_SIZE": "20M"}))
    for what, old, env in cases:
        label = "%s %s" % (writer.name, what)
        drives = Drives(BINARY, SHIM)
        try:
            writer.prepare(drives, old)
            log = os.path.join(drives.root, "calls")
            r = drives.run(writer.keys, {"FAULT_LOG": log}, env=env)
            if drives.read("d", writer.out) != writer.expected:
                fail(label, "not written:\n" + r.stdout.decode("latin-1"))
                continue
            d = os.path.realpath(drives.d) + "/"
            calls = [line.split() for line in open(log).read().splitlines()] if os.path.exists(log) else []
            calls = [c for c in calls if c[1].startswith(d)]
            flushed = [c for c in calls if c[0] in ("fdatasync", "fsync")]
            renamed = [c for c in calls if c[0] == "rename"]
            if not old:
                # Where the host flushes no whole file system, a mass copy
                # flushes each new file by its name at its end instead.
                by_name = [["fdatasync", d + writer.out]] if PORTABLE and writer.name == "mass copy" else []
                if flushed != by_name:
                    fail(label, "a new file was flushed: %s" % flushed if not by_name else
                         "not one flush of the new file by its name: %s" % flushed)
                if env and len(renamed) != 1:
                    fail(label, "not written under a temporary name: %s" % calls)
                continue
            temp = renamed[0][1][len(d):] if len(renamed) == 1 else ""
            if not TEMP_NAME.match(temp) or renamed[0][2] != d + writer.out:
                fail(label, "not one rename of a temporary file over the old one: %s" % calls)
            elif calls != [["fdatasync", d + temp], ["rename", d + temp, d + writer.out]]:
                fail(label, "not one fdatasync of the output before its rename: %s" % calls)
        finally:
            drives.close()
    for error in ("EIO", "ENOSPC"):
        faulty_run(writer, "%s, fdatasync fails with %s" % (writer.name, error), {"FAULT_FLUSH": error},
                   writer.message(error))


def closes_and_names(writer):
    """The last steps of an output: its close fails (over an old file, and
    to a new name, which has taken that name by then where the host writes
    new files without one), or giving it its name fails (the rename over an
    old file; for a new name the link of a file without one, or the rename
    where the host has none)."""
    for error in ("EIO", "ENOSPC"):
        for old in (True, False):
            what = "over an old file" if old else "to a new name"
            faults = {"FAULT_CLOSE": error, "FAULT_CLOSE_MATCH": "/d/"}
            faulty_run(writer, "%s %s, close fails with %s" % (writer.name, what, error), faults,
                       writer.message(error), old=old)
        faulty_run(writer, "%s, rename fails with %s" % (writer.name, error), {"FAULT_RENAME": error},
                   NO_SPACE if error == "ENOSPC" else NOT_NAMED)
        faulty_run(writer, "%s to a new name, naming fails with %s" % (writer.name, error),
                   {"FAULT_LINK": error, "FAULT_RENAME": error}, NO_SPACE if error == "ENOSPC" else NOT_NAMED,
                   old=False)


def room_made_first():
    """D: has room for the copy only once the old copy is gone: it goes
    first, as the space check decides, and a failure after that says that
    the old file is lost."""
    source = binary_data(300000, seed=3)
    for faults in (None, {"FAULT_WRITE": "ENOSPC@150000", "FAULT_WRITE_MATCH": "/d/"}):
        label = "copy after erasing the old one to make room" + (", ENOSPC half-way" if faults else "")
        drives = Drives(BINARY, SHIM)
        try:
            drives.write(source, "c", "data.bin")
            drives.write(binary_data(300000, seed=4), "d", "data.bin")
            r = drives.run(b"CD:\rX", faults, env={"TOLVANE_DRIVE_D_SIZE": "400K"})
            screen = r.stdout.decode("latin-1")
            left = drives.read("d", "data.bin")
            if faults is None and left != source:
                fail(label, "not copied:\n" + screen)
            lost = NO_SPACE + " (400K)\n\aThe old D:DATA.BIN was erased to make room and is lost.\n"
            if faults is not None and (left is not None or lost not in screen):
                fail(label, "no message that the old file is lost:\n" + screen)
            if drives.temporaries(drives.d):
                fail(label, "a temporary file is left")
        finally:
            drives.close()


def main():
    copy = Writer("copy", b"CD:\rX", "data.bin", {"data.bin": binary_data(300000)})
    mass = Writer("mass copy", b"TMD:\rX", "data.bin", {"data.bin": binary_data(300000, seed=5)})
    member = binary_data(200000, seed=9)
    extract = Writer("extraction", b"ZCD:\rZX", "data.bin",
                     {"pack.arc": stored_archive([("DATA.BIN", member)])})
    squeeze = Writer("squeeze", b"TQSD:\rX", "data.tqt", {"data.txt": TEXT})
    writers = [copy, mass, extract, squeeze]
    for w in writers:
        clean_run(w)
    if squeeze.expected is None:
        print("\n".join(failures))
        return 1
    unsqueeze = Writer("unsqueeze", b"TQUD:\rX", "data.txt", {"data.tqt": squeeze.expected})
    clean_run(unsqueeze)
    writers.append(unsqueeze)
    for w, want in ((copy, copy.inputs["data.bin"]), (mass, mass.inputs["data.bin"]), (extract, member),
                    (unsqueeze, TEXT)):
        if w.expected is not None and w.expected != want:
            fail(w.name, "the output without faults is wrong")
    if failures:
        print("\n".join(failures))
        return 1

    runs = 0
    for w in writers:
        size = len(w.expected)
        cuts = [("ENOSPC", at) for at in (0, size // 2, size - 1)] + [("EIO", at) for at in (0, size // 2)]
        for error, at in cuts:
            faults = {"FAULT_WRITE": "%s@%d" % (error, at), "FAULT_WRITE_MATCH": "/d/"}
            faulty_run(w, "%s, %s at byte %d" % (w.name, error, at), faults, w.message(error))
            runs += 1
        if w is copy:
            # Where the kernel cannot copy, the buffer loop meets the faults.
            for at in (0, size // 2, size - 1):
                faults = {"FAULT_WRITE": "ENOSPC@%d" % at, "FAULT_WRITE_MATCH": "/d/", "FAULT_NO_COPY_RANGE": "1"}
                faulty_run(w, "copy without the kernel copy, ENOSPC at byte %d" % at, faults, NO_SPACE)
                runs += 1
        for sig, name in ((signal.SIGTERM, "TERM"), (signal.SIGHUP, "HUP"), (signal.SIGKILL, "KILL")):
            faults = {"FAULT_SIGNAL": "%s@%d" % (name, size // 2), "FAULT_WRITE_MATCH": "/d/"}
            faulty_run(w, "%s, SIG%s half-way" % (w.name, name), faults, killed_by=sig)
            runs += 1
        faults = {"FAULT_SIGNAL": "KILL@%d" % (size // 2), "FAULT_WRITE_MATCH": "/d/"}
        faulty_run(w, "%s to a new name, SIGKILL half-way" % w.name, faults, killed_by=signal.SIGKILL, old=False)
        runs += 1
    for w in writers:
        flushes(w)
        closes_and_names(w)
        runs += 13
    room_made_first()
    runs += 2
    return finish(runs, "faulty runs: every old file whole, no short output")


if __name__ == "__main__":
    sys.exit(main())
