#!/usr/bin/env python3
"""A read error is never the end of the data. Each mass operation ('M' of
files, 'M' of archive members, 'Q S', 'Q U') handles two tagged files A and
B while reading A fails (EIO) at its first byte, in the middle, near its
end, and, for the squeezer, only in its second pass; a copy also meets A
cut short while it is read. A's output is not written (the old file of
that name stays whole), the message names A, and B is written whole.

Usage: read_faults_test.py <tolvane> <fault shim>"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_support import (ARC_HEADER_SIZE, Drives, binary_data, fail, failures, finish, squeezed,  # noqa: E402
                           stored_archive, text_data)

BINARY, SHIM = sys.argv[1], sys.argv[2]
OLD = b"the old file, which must survive\r\n" * 200
TAG_BOTH = b"TT"   # tags entry 1 (A), which moves on to entry 2 (B), and tags B

class Operation:
    """Two files on C:, the keys that write them to D:, and the outputs."""

    def __init__(self, name, keys, inputs, outputs, source, named):
        self.name = name
        self.message = "Can't read file \"%s\"." % named   # the DOS name of what A is read from
        self.keys = keys
        self.inputs = inputs     # host name on C: -> bytes
        self.outputs = outputs   # (A's output, B's output) on D:
        self.source = source     # the host file on C: that A is read from
        self.expected_b = None

    def prepare(self, drives):
        for name, data in self.inputs.items():
            drives.write(data, "c", name)
        drives.write(OLD, "d", self.outputs[0])


def clean_run(op):
    drives = Drives(BINARY, SHIM)
    try:
        op.prepare(drives)
        r = drives.run(op.keys)
        a = drives.read("d", op.outputs[0])
        op.expected_b = drives.read("d", op.outputs[1])
        if r.returncode != 0 or a is None or a == OLD or op.expected_b is None:
            fail(op.name, "not written without faults:\n" + r.stdout.decode("latin-1"))
    finally:
        drives.close()


def faulty_run(op, label, faults, message):
    drives = Drives(BINARY, SHIM)
    try:
        op.prepare(drives)
        faults = dict(faults, FAULT_READ_MATCH="/c/" + op.source)
        r = drives.run(op.keys, faults)
        screen = r.stdout.decode("latin-1")
        if r.returncode != 0 or message not in screen:
            fail(label, "status %d, no %r on the screen:\n%s" % (r.returncode, message, screen))
        if "CRC failed" in screen:
            fail(label, "a read error shown as a CRC error")
        a = drives.read("d", op.outputs[0])
        if a != OLD:
            fail(label, "A's old output is gone" if a is None else "A's old output changed")
        if drives.read("d", op.outputs[1]) != op.expected_b:
            fail(label, "B was not written whole")
        if sorted(os.listdir(drives.d)) != sorted(op.outputs):
            fail(label, "left in D: %s" % sorted(os.listdir(drives.d)))
    finally:
        drives.close()


def main():
    copy = Operation("copy", TAG_BOTH + b"MD:\rX",
                     {"a.bin": binary_data(300000, seed=1), "b.bin": binary_data(50000, seed=2)},
                     ("a.bin", "b.bin"), "a.bin", "A.BIN")
    member_a = binary_data(200000, seed=5)
    archive = stored_archive([("A.BIN", member_a), ("B.BIN", binary_data(50000, seed=6))])
    extract = Operation("extraction", b"Z" + TAG_BOTH + b"MD:\rZX", {"pack.arc": archive},
                        ("a.bin", "b.bin"), "pack.arc", "A.BIN")
    texts = {"a.txt": text_data(300000, seed=21), "b.txt": text_data(60000, seed=22)}
    squeeze = Operation("squeeze", TAG_BOTH + b"QSD:\rX", texts, ("a.tqt", "b.tqt"), "a.txt", "A.TXT")
    packed = squeezed(BINARY, SHIM, texts)
    unsqueeze = Operation("unsqueeze", TAG_BOTH + b"QUD:\rX", packed, ("a.txt", "b.txt"), "a.tqt", "A.TQT")
    operations = [copy, extract, squeeze, unsqueeze]
    for op in operations:
        clean_run(op)
    if failures:
        print("\n".join(failures))
        return 1

    size_a = len(packed["a.tqt"])
    bad = {
        # Where reading A fails: a byte offset, or a stretch of the archive.
        copy: ["0", "150000", "299999"],
        extract: ["%d-%d" % (ARC_HEADER_SIZE, ARC_HEADER_SIZE + 4096), "100000-110000",
                  "%d-%d" % (ARC_HEADER_SIZE + len(member_a) - 29, ARC_HEADER_SIZE + len(member_a))],
        squeeze: ["0", "150000"],
        unsqueeze: ["0", str(size_a // 2), str(size_a - 4)],
    }
    runs = 0
    for op in operations:
        for at in bad[op]:
            faulty_run(op, "%s, EIO at %s" % (op.name, at), {"FAULT_READ": "EIO@" + at}, op.message)
            runs += 1
    # The squeezer reads its source twice; the second pass fails alone.
    faulty_run(squeeze, "squeeze, EIO in the second pass", {"FAULT_READ": "EIO@150000", "FAULT_READ_SPARE": "1"},
               squeeze.message)
    # A source cut short while it is copied, in the kernel and through the buffer.
    shrunk = "File \"A.BIN\" got shorter while it was copied."
    faulty_run(copy, "copy, source cut short", {"FAULT_SHRINK": "150000"}, shrunk)
    faulty_run(copy, "copy without the kernel copy, source cut short",
               {"FAULT_SHRINK": "150000", "FAULT_NO_COPY_RANGE": "1"}, shrunk)
    runs += 3
    return finish(runs, "faulty runs: A never written, B always whole")


if __name__ == "__main__":
    sys.exit(main())
