#!/usr/bin/env python3
"""The zoom listing of archives made by the arc peer agrees member by member
(name, sizes, date, time, CRC) with `nomarch -lv` on the same files."""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def need(tool):
    if shutil.which(tool) is None:
        if os.environ.get("CI") == "true":
            sys.exit("%s is required when CI=true" % tool)
        print("%s missing: skipped" % tool)
        sys.exit(77)


def ours(binary, drive, archive):
    keys = b"Z" + b"X"
    env = dict(os.environ, TOLVANE_DRIVE_C=drive, TZ="UTC")
    out = subprocess.run([binary, archive], input=keys, stdout=subprocess.PIPE, cwd=drive, env=env).stdout
    text = out.decode("latin-1")
    rows = {}
    line = re.compile(r"^(\S+)\s+(\d+)  (.{8})  \s*-?\d+%\s+(\d+)  ([ \d]\d) (\w{3}) (\d\d)  ([ \d]\d):(\d\d)([ap])  ([0-9a-f]{4})$")
    for row in text.splitlines():
        m = line.match(row)
        if not m:
            continue
        name, length, _, packed, day, month, year, hour, minute, ap, crc = m.groups()
        hour = int(hour) % 12 + (12 if ap == "p" else 0)
        rows[name] = (int(length), int(packed), "%02d-%02d-%02d %02d:%s" % (
            int(year), MONTHS.index(month) + 1, int(day), hour, minute), crc.upper())
    return rows


def theirs(drive, archive):
    out = subprocess.run(["nomarch", "-lv", archive], stdout=subprocess.PIPE, cwd=drive, text=True,
                         env=dict(os.environ, TZ="UTC")).stdout
    rows = {}
    for row in out.splitlines():
        m = re.match(r"^(\S+)\s+\d+ \(\w+\)\s+(\d+)\s+(\d+)\s+\d\d(\d\d-\d\d-\d\d \d\d:\d\d)\s+([0-9A-F]{4})$", row)
        if m:
            name, packed, length, when, crc = m.groups()
            rows[name] = (int(length), int(packed), when, crc)
    return rows


def main():
    binary = os.path.abspath(sys.argv[1])
    need("arc")
    need("nomarch")
    rng = random.Random(5)
    with tempfile.TemporaryDirectory(prefix="tolvane-peer-") as drive:
        files = {
            "empty.txt": b"",
            "one.bin": b"\x90",
            "runs.dat": b"A" * 5000 + b"\x90" * 300 + b"B" * 3,
            "text.txt": "".join(rng.choice("etaoin shrdlu\n") for _ in range(60000)).encode(),
            "random.bin": bytes(rng.randrange(256) for _ in range(9000)),
            "allbytes.bin": bytes(range(256)) * 40,
        }
        for i, (name, data) in enumerate(sorted(files.items())):
            path = os.path.join(drive, name)
            open(path, "wb").write(data)
            stamp = 946684800 + i * 86400 * 37 + i * 3671
            os.utime(path, (stamp, stamp))
        env = dict(os.environ, TZ="UTC")
        names = sorted(files)
        for archive, flag in (("crunch.arc", "a"), ("squash.arc", "aq")):
            subprocess.run(["arc", flag, archive] + names, cwd=drive, env=env, stdout=subprocess.DEVNULL, check=True)
            mine, peer = ours(binary, drive, archive), theirs(drive, archive)
            if len(peer) != len(files) or mine != peer:
                print("%s: listings differ\nours:   %s\nnomarch: %s" % (archive, mine, peer))
                return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
