#!/usr/bin/env python3
"""A stored member of method 1 is taken in the old 25-byte form only where
the byte after its data under the 29-byte reading is no next header and the
byte under the 25-byte reading is one. A read error at either byte is named
("Can't read file"), never taken for a damaged archive ("File is not an
archive."): at the old form's byte nothing is listed, since the member's
form is not known; at the 29-byte reading's byte that reading stands, as it
does for a member of the design's form, and its next header's read names
the error. Without the fault every member is listed and no message comes.

Usage: old_form_faults_test.py <tolvane> <fault shim>"""

import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_support import ARC_HEADER_SIZE, Drives, binary_data, crc16_arc, fail, finish, stored_archive  # noqa: E402

BINARY, SHIM = sys.argv[1], sys.argv[2]
MESSAGE = "\a\nCan't read file \"PACK.ARC\".\n"
OLD_HEADER_SIZE = 25
SIZE = 600
FIRST = binary_data(SIZE, seed=1).replace(b"\x1a", b"\x00")


def old_form(name, data):
    return (bytes([0x1A, 1]) + name.encode().ljust(13, b"\0") +
            struct.pack("<IHHH", len(data), 0x1CE1, 0x7000, crc16_arc(data)) + data)


def design_form(name, data):
    member = bytearray(stored_archive([(name, data)])[:-2])
    member[1] = 1
    return bytes(member)


FOLLOWING = stored_archive([("M%03d.BIN" % i, binary_data(SIZE, seed=i)) for i in (1, 2, 3)])


def run(archive, faults):
    drives = Drives(BINARY, SHIM)
    try:
        drives.write(archive, "c", "pack.arc")
        if faults:
            faults = dict(faults, FAULT_READ_MATCH="/c/pack.arc")
        r = drives.run(b"ZX", faults)
        return r.returncode, r.stdout.decode("latin-1")
    finally:
        drives.close()


def main():
    old = old_form("M000.BIN", FIRST) + FOLLOWING
    design = design_form("M000.BIN", FIRST) + FOLLOWING
    cases = [
        # label, archive, first bad byte, members listed
        ("old form, the byte after its 25-byte reading", old, OLD_HEADER_SIZE + SIZE, 0),
        ("old form, the byte after its 29-byte reading", old, ARC_HEADER_SIZE + SIZE, 1),
        ("design form, its next header", design, ARC_HEADER_SIZE + SIZE, 1),
    ]
    runs = 0
    for label, archive, bad, shown in cases:
        status, screen = run(archive, None)
        runs += 1
        names = re.findall(r"^(M\d{3}\.BIN) +(\d+) ", screen, re.M)
        if status != 0 or "\a" in screen or names != [("M%03d.BIN" % i, str(SIZE)) for i in range(4)]:
            fail(label, "not every member listed whole without a fault:\n" + screen)
            continue
        flabel = "%s, EIO at %d" % (label, bad)
        status, screen = run(archive, {"FAULT_READ": "EIO@%d-%d" % (bad, bad + 1)})
        runs += 1
        names = re.findall(r"^(M\d{3}\.BIN) ", screen, re.M)
        if status != 0 or MESSAGE not in screen:
            fail(flabel, "status %d, no %r on the screen:\n%s" % (status, MESSAGE, screen))
        if "not an archive" in screen:
            fail(flabel, "a read error taken for a damaged archive:\n" + screen)
        if len(names) != shown:
            fail(flabel, "listed %d members, not %d:\n%s" % (len(names), shown, screen))
    return finish(runs, "runs: a read error where a method 1 member's form is told is named as one")


if __name__ == "__main__":
    sys.exit(main())
