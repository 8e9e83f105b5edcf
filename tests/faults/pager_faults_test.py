#!/usr/bin/env python3
"""A read error while 'V' shows or 'P' prints a text is not its end: for a
plain file, a squeezed file and an archive member, reading fails (EIO) at
the first byte or in the middle. What was read before is shown or printed,
then "Can't read file" names the file, and the program goes on with the
same entry; without the fault the whole text comes and no message.

Usage: pager_faults_test.py <tolvane> <fault shim>"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_support import ARC_HEADER_SIZE, Drives, fail, finish, squeezed, stored_archive, text_data  # noqa: E402

BINARY, SHIM = sys.argv[1], sys.argv[2]
TEXT = text_data(8000, seed=31)   # about six screens
PAGES = b" " * 12   # enough keys to page through the whole text

class Source:
    """A text the pager reads: the file on C: it comes from, the keys before
    and after 'V' or 'P', the DOS name the message gives, and where in the
    file reading may fail (the first byte, the middle)."""

    def __init__(self, name, host, data, before, after, shown_as, bad):
        self.name = name
        self.host = host
        self.data = data
        self.before = before
        self.after = after
        self.shown_as = shown_as
        self.bad = bad


def run(source, key, faults):
    drives = Drives(BINARY, SHIM)
    try:
        drives.write(source.data, "c", source.host)
        printed = os.path.join(drives.root, "printed")
        keys = source.before + key + (PAGES if key == b"V" else b"") + source.after + b"X"
        if faults:
            faults = dict(faults, FAULT_READ_MATCH="/c/" + source.host)
        r = drives.run(keys, faults, env={"TOLVANE_PRINTER": printed})
        return r.returncode, r.stdout.decode("latin-1"), drives.read("printed") or b""
    finally:
        drives.close()


def main():
    packed = squeezed(BINARY, SHIM, {"a.txt": TEXT}).get("a.tqt")
    if not packed:
        print("the squeezed file was not made")
        return 1
    sources = [
        Source("file", "a.txt", TEXT, b"", b"", "A.TXT", ["0", "5000"]),
        Source("squeezed file", "a.tqt", packed, b"", b"", "A.TQT", ["0", str(len(packed) // 2)]),
        Source("member", "pack.arc", stored_archive([("A.TXT", TEXT)]), b"Z", b"Z", "A.TXT",
               ["%d-%d" % (ARC_HEADER_SIZE, ARC_HEADER_SIZE + 4096),
                "%d-%d" % (ARC_HEADER_SIZE + 5000, ARC_HEADER_SIZE + 6000)]),
    ]
    runs = 0
    for source in sources:
        message = "\a\nCan't read file \"%s\".\n" % source.shown_as
        for key in (b"V", b"P"):
            label = "%s %s" % (chr(key[0]), source.name)
            status, screen, printed = run(source, key, None)
            runs += 1
            whole = printed == TEXT if key == b"P" else TEXT.decode().splitlines()[-1] in screen
            if status != 0 or "Can't read" in screen or not whole:
                fail(label, "not the whole text without a fault:\n" + screen)
                continue
            for at in source.bad:
                flabel = "%s, EIO at %s" % (label, at)
                status, screen, printed = run(source, key, {"FAULT_READ": "EIO@" + at})
                runs += 1
                if status != 0 or message not in screen:
                    fail(flabel, "status %d, no %r on the screen:\n%s" % (status, message, screen))
                    continue
                after = screen.split(message, 1)[1]
                if not re.match(r"\n(PACK\.ARC:)?   1\. ", after):
                    fail(flabel, "the entry is not shown again after the message:\n" + screen)
                if key == b"P" and (len(printed) >= len(TEXT) or not TEXT.startswith(printed)):
                    fail(flabel, "printed %d bytes, not the start of the text before the bad spot" % len(printed))
                if key == b"V" and TEXT.decode().splitlines()[-1] in screen:
                    fail(flabel, "the text was shown to its end")
    return finish(runs, "runs: every read error named, never taken for the end of the text")


if __name__ == "__main__":
    sys.exit(main())
