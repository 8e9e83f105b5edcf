#!/usr/bin/env python3
"""A read error while 'Z' reads an archive's headers is not the end of the
archive: reading fails (EIO) in the first chunk of headers, in a later one,
and where the zoom looks for a member after the 128 that the list holds.
The members whose headers were read whole are listed and totalled, then
"Can't read file" names the archive, and the program goes on; without the
fault every member is listed and no message comes.

Usage: zoom_faults_test.py <tolvane> <fault shim>"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_support import ARC_HEADER_SIZE, Drives, binary_data, fail, finish, stored_archive  # noqa: E402

BINARY, SHIM = sys.argv[1], sys.argv[2]
MESSAGE = "\a\nCan't read file \"PACK.ARC\".\n"
MEMBER_SIZE = 600   # with its header, 26 members to a 16 KiB read of headers
LIST_LIMIT = 128


def archive_of(count):
    return stored_archive([("M%03d.BIN" % i, binary_data(MEMBER_SIZE, seed=i)) for i in range(count)])


def header_at(i):
    return i * (ARC_HEADER_SIZE + MEMBER_SIZE)


def run(archive, faults, keys=b"ZZX"):
    """The screen and status of `keys` on PACK.ARC: 'Z', 'Z' back when it
    lists members, and 'X'."""
    drives = Drives(BINARY, SHIM)
    try:
        drives.write(archive, "c", "pack.arc")
        if faults:
            faults = dict(faults, FAULT_READ_MATCH="/c/pack.arc")
        r = drives.run(keys, faults)
        return r.returncode, r.stdout.decode("latin-1")
    finally:
        drives.close()


def listed(screen):
    """The member names of the listing, and its totals' member count."""
    names = re.findall(r"^(M\d{3}\.BIN) ", screen, re.M)
    total = re.search(r"^Total +(\d+) ", screen, re.M)
    return names, int(total.group(1)) if total else None


def main():
    cases = [
        # label, members, where reading fails, members listed
        ("first chunk of headers", 100, 0, 0),
        ("inside the first header", 100, 10, 0),
        ("a header in a later 16 KiB chunk", 100, header_at(60) + 5, 60),
        ("after the 128 the list holds", 130, header_at(LIST_LIMIT), LIST_LIMIT),
    ]
    runs = 0
    for label, members, bad, shown in cases:
        archive = archive_of(members)
        status, screen = run(archive, None)
        runs += 1
        names, total = listed(screen)
        whole = min(members, LIST_LIMIT)
        if status != 0 or "Can't read" in screen or len(names) != whole or total != whole:
            fail(label, "not every member listed without a fault:\n" + screen)
            continue
        flabel = "%s, EIO at %d" % (label, bad)
        status, screen = run(archive, {"FAULT_READ": "EIO@%d" % bad}, b"ZZX" if shown else b"ZX")
        runs += 1
        names, total = listed(screen)
        if status != 0 or MESSAGE not in screen:
            fail(flabel, "status %d, no %r on the screen:\n%s" % (status, MESSAGE, screen))
            continue
        if names != ["M%03d.BIN" % i for i in range(shown)] or total != shown:
            fail(flabel, "listed %d members (total %s), not the %d read before the bad spot:\n%s"
                 % (len(names), total, shown, screen))
        if "Too many files" in screen:
            fail(flabel, "a read error taken for a member beyond the list")
        after = screen.split(MESSAGE, 1)[1]
        # The zoom goes on with what was listed; an empty list ends it at once.
        prompt = r"\nPACK\.ARC:   1\. C:M000" if shown else r"\n+   1\. C:PACK    \.ARC +\d+K : X"
        if not re.match(prompt, after):
            fail(flabel, "the listing is not followed by its prompt:\n" + screen)
    return finish(runs, "runs: every read error named, never taken for the end of the archive")


if __name__ == "__main__":
    sys.exit(main())
