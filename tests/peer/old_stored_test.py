#!/usr/bin/env python3
"""Stored members of method 1 under the old 25-byte header (the 29-byte one
without its length field), built here from that layout: alone, with and
without the end mark, and followed by members of other methods (a packed
one built here, a crunched one written by `arc a`). The zoom lists them as
`arc v` and `nomarch -lv` do and extracts the bytes that `arc x` and
`nomarch` extract, with no message."""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

DATE, TIME = 0x1CE1, 0x7000   # 1 Jul 94, 2:00p


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def old_form(name, data):
    # marker, method 1, name[13], packed size u32, date, time, CRC; data.
    return (bytes([0x1A, 1]) + name.encode().ljust(13, b"\0") +
            struct.pack("<IHHH", len(data), DATE, TIME, crc16(data)) + data)


def packed_member(name, packed, plain):
    return (bytes([0x1A, 3]) + name.encode().ljust(13, b"\0") +
            struct.pack("<IHHHI", len(packed), DATE, TIME, crc16(plain), len(plain)) + packed)


HELLO = b"Hello, old world\n"
OTHER = b"An old stored member, the second one.\r\n" * 3
# Method 3: 'A' and 90h 0Ah stand for ten 'A's; 90h 00h for a literal 90h.
PACKED = b"A\x90\x0aBC\x90\x00D"
UNPACKED = b"A" * 10 + b"BC\x90D"
END = b"\x1a\x00"


def need(tool):
    if shutil.which(tool) is None:
        if os.environ.get("CI") == "true":
            sys.exit("%s is required when CI=true" % tool)
        print("%s missing: skipped" % tool)
        sys.exit(77)


def run(argv, cwd, keys=None):
    env = dict(os.environ, TZ="UTC", TOLVANE_DRIVE_C=cwd)
    return subprocess.run(argv, input=keys, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=cwd,
                          env=env).stdout.decode("latin-1")


def crunched_by_arc(drive):
    """The member `arc a` writes for a text, without the end mark."""
    work = os.path.join(drive, "made")
    os.mkdir(work)
    path = os.path.join(work, "text.txt")
    open(path, "w").write("".join("line %d of the text, and so on\n" % (i % 40) for i in range(300)))
    os.utime(path, (773071200, 773071200))
    subprocess.run(["arc", "a", "made.arc", "text.txt"], cwd=work, stdout=subprocess.DEVNULL, check=True,
                   env=dict(os.environ, TZ="UTC"))
    data = open(os.path.join(work, "made.arc"), "rb").read()
    assert data.endswith(END) and data[1] == 8, data[:2]
    return data[:-len(END)]


MEMBER_LINE = re.compile(r"^\S+\s+\d+  .{8}  \s*-?\d+%\s+\d+  .*  [0-9a-f]{4}$")
TOTAL_LINE = re.compile(r"^Total\s+\d+\s+\d+\s+-?\d+%\s+\d+\s*$")


def listing(text):
    """Member lines (names upper-cased, as the zoom shows them) and totals."""
    rows = []
    for line in text.splitlines():
        if MEMBER_LINE.match(line):
            name, rest = line.split(" ", 1)
            rows.append(name.upper() + " " + rest)
        elif TOTAL_LINE.match(line):
            rows.append(line.rstrip())
    return rows


def nomarch_rows(text):
    rows = []
    for line in text.splitlines():
        m = re.match(r"^(\S+)\s+\d+ \(\w+\)\s+(\d+)\s+(\d+)\s+\S+ \S+\s+([0-9A-F]{4})$", line)
        if m:
            name, packed, length, crc = m.groups()
            rows.append((name.upper(), int(length), int(packed), crc.lower()))
    return rows


def our_rows(text):
    rows = []
    for line in text.splitlines():
        m = re.match(r"^(\S+)\s+(\d+)  .{8}  \s*-?\d+%\s+(\d+)  .*  ([0-9a-f]{4})$", line)
        if m:
            rows.append((m.group(1).upper(), int(m.group(2)), int(m.group(3)), m.group(4)))
    return rows


def files_in(path):
    return {name.upper(): open(os.path.join(path, name), "rb").read() for name in os.listdir(path)}


def check(binary, drive, archive, members):
    failures = []
    name = archive.upper()
    shown = run([binary, name], drive, b"ZX")
    if "\a" in shown:
        failures.append("%s: a message in the listing:\n%s" % (archive, shown))
    if len(our_rows(shown)) != members:
        failures.append("%s: %d members listed, %d built:\n%s" % (archive, len(our_rows(shown)), members, shown))
    peer = run(["arc", "v", archive], drive)
    if listing(shown) != listing(peer):
        failures.append("%s: listing differs from arc v\nours: %s\narc:  %s" % (archive, listing(shown), listing(peer)))
    if our_rows(shown) != nomarch_rows(run(["nomarch", "-lv", archive], drive)):
        failures.append("%s: listing differs from nomarch -lv\nours:    %s\nnomarch: %s" % (
            archive, our_rows(shown), nomarch_rows(run(["nomarch", "-lv", archive], drive))))

    out = {}
    for who in ("ours", "arc", "nomarch"):
        # A DOS name for the directory our 'M' copies into.
        where = archive.split(".")[0][:6] + "." + who[0]
        target = os.path.join(drive, where)
        os.mkdir(target)
        if who == "ours":
            keys = b"Z" + b"T" * members + b"M" + where.encode() + b"\rZX"
            extracted = run([binary, name], drive, keys)
            if "\a" in extracted:
                failures.append("%s: a message while extracting:\n%s" % (archive, extracted))
        elif who == "arc":
            run(["arc", "x", os.path.join("..", archive)], target)
        else:
            run(["nomarch", os.path.join("..", archive)], target)
        out[who] = files_in(target)
    if len(out["ours"]) != members or out["ours"] != out["arc"] or out["ours"] != out["nomarch"]:
        failures.append("%s: extracted files differ\nours:    %s\narc:     %s\nnomarch: %s" % (
            archive, out["ours"], out["arc"], out["nomarch"]))
    return failures


def main():
    binary = os.path.abspath(sys.argv[1])
    need("arc")
    need("nomarch")
    with tempfile.TemporaryDirectory(prefix="tolvane-old-") as drive:
        archives = [
            ("alone.arc", old_form("HELLO.TXT", HELLO) + END, 1),
            ("open.arc", old_form("HELLO.TXT", HELLO), 1),
            ("packed.arc", old_form("HELLO.TXT", HELLO) + packed_member("RUNS.TXT", PACKED, UNPACKED) + END, 2),
            ("crunched.arc", old_form("HELLO.TXT", HELLO) + old_form("OTHER.TXT", OTHER) + crunched_by_arc(drive) +
             END, 3),
        ]
        failures = []
        for archive, data, members in archives:
            open(os.path.join(drive, archive), "wb").write(data)
            failures += check(binary, drive, archive, members)
    if failures:
        print("\n".join(failures))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
