#!/usr/bin/env python3
"""An abort key typed in the middle of a long job on one file.

Usage: progress_abort_tty_test.py path/to/tolvane

The test seam TOLVANE_TEST_CHUNK_DELAY slows every read and write of a
file, so a copy (moved in the kernel), an extraction, a squeeze and an
unsqueeze of a few megabytes each run for some seconds. Once the job has
run a second, its line shows the bytes done of the total, the percent and
the rate; an 'x' typed then stops the job there: "--Aborted--", the
output that was being written is gone, the old file under its name is as
it was, a mass operation handles no further file, and the key is used up,
so the program is still running and takes the next key as a command. (A
key that waited until the job ended would be read as the command 'X' and
end the program.)
"""

import os
import re
import subprocess
import sys

from tty_support import Terminal, check, wait_until

PROGRESS = re.compile(r"\d+(\.\d)?[KMG] of \d+(\.\d)?[KMG]  \d+%  \d+(\.\d)?[KMG]/s")
OLD = b"the old file, which must survive\n"
TEMP_NAME = re.compile(r"^\.tolvane-[0-9a-z]{6}-")


def text_data(size):
    line = b"the quick brown fox jumps over the lazy dog %d\n"
    out = bytearray()
    i = 0
    while len(out) < size:
        out += line % i
        i += 1
    return bytes(out[:size])


def stored_archive(name, data):
    """An archive of one stored member; its data is zeros, whose CRC is 0."""
    header = bytes([0x1A, 2]) + name.ljust(13, b"\0")
    header += len(data).to_bytes(4, "little") + bytes([0xE1, 0x1C, 0x00, 0x70, 0, 0])
    header += len(data).to_bytes(4, "little")
    return header + data + bytes([0x1A, 0])


class Case:
    """One long job: the files on C:, the keys that start it, the line that
    shows while it runs, the output that must not appear (an old file of
    that name is there before), and outputs of later files that must not
    be written."""

    def __init__(self, name, delay_ms, files, keys, line, output, not_written=()):
        self.name = name
        self.delay_ms = delay_ms
        self.files = files
        self.keys = keys
        self.line = line
        self.output = output
        self.not_written = not_written


def squeezed(binary, root, name, data):
    """`data` squeezed by the program itself, without a terminal."""
    work = os.path.join(root, "make")
    os.makedirs(os.path.join(work, "sq"))
    with open(os.path.join(work, name), "wb") as f:
        f.write(data)
    env = {"PATH": "/usr/bin:/bin", "TOLVANE_DRIVE_C": work, "TZ": "UTC"}
    subprocess.run([binary], input=b"J2\rTQSsq\rX", cwd=work, env=env, stdout=subprocess.DEVNULL, check=True)
    out = [n for n in os.listdir(os.path.join(work, "sq"))]
    check(len(out) == 1, "the program squeezed %r into %r" % (name, out))
    with open(os.path.join(work, "sq", out[0]), "rb") as f:
        return out[0], f.read()


def cases(binary, root):
    text = text_data(2 << 20)
    sq_name, sq_data = squeezed(binary, root, "text.txt", text)
    return [
        # 8 chunks of a megabyte, moved in the kernel.
        Case("copy", 400, {"big.dat": os.urandom(8 << 20), "out/big.dat": OLD},
             "Cout\r", "Copy to (filespec)? out", "out/big.dat"),
        Case("extraction", 15, {"pack.arc": stored_archive(b"ZEROS.DAT", bytes(3 << 20)), "out/zeros.dat": OLD},
             "J2\rZCout\r", "Copy to (filespec)? out", "out/zeros.dat"),
        # Two tagged files: the abort in the first ends the operation.
        Case("squeeze", 20, {"a.txt": text, "b.txt": text, "out/a.tqt": OLD},
             "TTQSout\r", "(A.TQT)", "out/a.tqt", ["out/b.tqt"]),
        Case("unsqueeze", 15, {sq_name: sq_data, "out/text.txt": OLD},
             "J2\rTQUout\r", "(TEXT.TXT)", "out/text.txt"),
    ]


def run(term, binary, case):
    drive = os.path.join(term.root, case.name)
    os.makedirs(os.path.join(drive, "out"))
    for name, data in case.files.items():
        with open(os.path.join(drive, name), "wb") as f:
            f.write(data)
    term.clear()
    term.type("cd %s && TOLVANE_TEST_CHUNK_DELAY=%d TOLVANE_DRIVE_C=%s %s; echo exited=$?\n"
              % (drive, case.delay_ms, drive, binary))
    term.wait_for("   1. ")
    term.type(case.keys)

    def progress_on_the_line():
        lines = term.screen().splitlines()
        for i, line in enumerate(lines):
            if case.line in line:
                # On the job's line, or, after a typed answer, the one below it.
                for shown in lines[i:i + 2]:
                    if PROGRESS.search(shown):
                        return shown
        return None
    shown = wait_until(progress_on_the_line, case.name + ": the progress on the job's line")
    term.type("x")

    def aborted_or_ended():
        screen = term.screen()
        return screen if "--Aborted--" in screen or "exited=0" in screen else None
    screen = wait_until(aborted_or_ended, case.name + ": the abort or the end of the program")
    check("--Aborted--" in screen, "%s: the key typed during the job did not stop it:\n%s" % (case.name, screen))
    check(not PROGRESS.search(screen), "%s: the progress stayed on the screen:\n%s" % (case.name, screen))
    # The program goes on and takes the next key as a command.
    term.type("I")
    term.wait_for("Timestamps are On.")
    check("exited=0" not in term.screen(), "%s: the program ended after the abort" % case.name)
    term.type("X")
    term.wait_for("exited=0")

    with open(os.path.join(drive, case.output), "rb") as f:
        check(f.read() == OLD, "%s: the old %s was changed" % (case.name, case.output))
    for name in case.not_written:
        check(not os.path.exists(os.path.join(drive, name)), "%s: %s was written after the abort" % (case.name, name))
    left = [n for n in os.listdir(os.path.join(drive, "out")) if TEMP_NAME.match(n)]
    check(not left, "%s: the partial output is left: %s" % (case.name, left))
    print("%s: %s" % (case.name, shown.strip()))


def main():
    binary = os.path.abspath(sys.argv[1])
    term = Terminal(width=100, height=30)
    try:
        for case in cases(binary, term.root):
            run(term, binary, case)
    finally:
        term.close()
    print("ok")


if __name__ == "__main__":
    main()
