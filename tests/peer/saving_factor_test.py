#!/usr/bin/env python3
"""The SF column of the zoom listing is the true saving factor, 100 - packed
* 100 / length truncated, however far below -99 it goes: a table of (length,
packed) pairs, each listed in an archive of stored members, is checked
against its figure, and the listing lines and totals against those of
`arc v` on the same archives."""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

# (length, packed size, SF). A member that claims more packed bytes than
# follow it can only be the last of its archive, so each archive is a list.
ARCHIVES = [
    ("table.arc", [
        (1000, 600, 40),
        (1000, 1001, 0),            # 100100 / 1000 truncates to 100
        (1000, 1100, -10),
        (100, 199, -99),
        (100, 200, -100),
        (1, 2, -100),
        (10, 1000, -9900),
        (1000, 150000, -14900),
        (1, 400, -39900),
        (0, 4, 100),
        (1000, 0, 100),
    ], (5212, 154506, -2864)),
    ("claim.arc", [(10, 0xFFFFFFFF, -42949672850)], (10, 0xFFFFFFFF, -42949672850)),
    ("huge.arc", [(1, 4000000000, -399999999900)], (1, 4000000000, -399999999900)),
    ("long.arc", [(3000000000, 1000000000, 67)], (3000000000, 1000000000, 67)),
]

# The most packed bytes written after a header; a claim beyond it is left
# short, as the last member of its archive.
WRITTEN_MAX = 200000


def member(index, length, packed):
    header = bytes([0x1A, 2]) + ("M%d.DAT" % index).encode().ljust(13, b"\0")
    header += struct.pack("<IHHHI", packed, 0x1CE1, 0x7000, 0, length)
    return header + b"x" * min(packed, WRITTEN_MAX)


def build(path, pairs):
    data = b"".join(member(i, length, packed) for i, (length, packed, _) in enumerate(pairs))
    if all(packed <= WRITTEN_MAX for _, packed, _ in pairs):
        data += b"\x1a\x00"
    open(path, "wb").write(data)


def ours(binary, drive, archive):
    env = dict(os.environ, TOLVANE_DRIVE_C=drive, TZ="UTC")
    out = subprocess.run([binary, archive], input=b"ZX", stdout=subprocess.PIPE, cwd=drive, env=env).stdout
    return out.decode("latin-1").splitlines()


def theirs(drive, archive):
    out = subprocess.run(["arc", "v", archive], stdout=subprocess.PIPE, cwd=drive, env=dict(os.environ, TZ="UTC"))
    return out.stdout.decode("latin-1").splitlines()


MEMBER_LINE = re.compile(r"^(M\d+\.DAT)\s+(\d+)     --\s+(-?\d+)%\s+(\d+)  .*  0000$")
TOTAL_LINE = re.compile(r"^Total\s+\d+\s+(\d+)\s+(-?\d+)%\s+(\d+)\s*$")


def members_and_total(lines):
    rows = [line for line in lines if MEMBER_LINE.match(line)]
    totals = [line.rstrip() for line in lines if TOTAL_LINE.match(line)]
    return rows, totals


def check_figures(lines, archive, pairs, total):
    failures = []
    rows, totals = members_and_total(lines)
    if len(rows) != len(pairs):
        return ["%s: %d member lines listed, %d expected:\n%s" % (archive, len(rows), len(pairs), "\n".join(lines))]
    for row, (length, packed, factor) in zip(rows, pairs):
        m = MEMBER_LINE.match(row)
        if (int(m.group(2)), int(m.group(4)), int(m.group(3))) != (length, packed, factor):
            failures.append("%s: %d over %d: want SF %d, listed %r" % (archive, packed, length, factor, row))
        # The figure widens its column: the line is the design's format.
        want = "%-12s  %8d     --     %3d%%  %8d   1 Jul 94   2:00p  0000" % (m.group(1), length, factor, packed)
        if row != want:
            failures.append("%s: line %r, want %r" % (archive, row, want))
    m = TOTAL_LINE.match(totals[0]) if len(totals) == 1 else None
    if m is None or (int(m.group(1)), int(m.group(3)), int(m.group(2))) != total:
        failures.append("%s: totals %r, want length, packed and SF %r" % (archive, totals, total))
    return failures


def main():
    binary = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory(prefix="tolvane-sf-") as drive:
        for archive, pairs, total in ARCHIVES:
            build(os.path.join(drive, archive), pairs)
            failures += check_figures(ours(binary, drive, archive.upper()), archive, pairs, total)
        if failures:
            print("\n".join(failures))
            return 1
        if shutil.which("arc") is None:
            if os.environ.get("CI") == "true":
                print("arc is required when CI=true")
                return 1
            print("figures agree; arc missing: its listing not compared")
            return 77
        for archive, _, _ in ARCHIVES:
            rows, totals = members_and_total(ours(binary, drive, archive.upper()))
            # Of an empty member arc shows the SF as "---", and this
            # program 100.
            mine = ([row for row in rows if MEMBER_LINE.match(row).group(2) != "0"], totals)
            peer = members_and_total(theirs(drive, archive))
            if mine != peer:
                failures.append("%s: listings differ\nours: %s\narc:  %s" % (archive, mine, peer))
    if failures:
        print("\n".join(failures))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
