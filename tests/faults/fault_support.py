"""Runs the program on scratch drives C: and D: with the fault injector
preloaded, builds the small inputs the fault tests write from, and keeps
the list of what went wrong."""

import os
import random
import re
import shutil
import struct
import subprocess
import tempfile

# The temporary name of an output being written: ".tolvane-", six letters
# or digits, '-', the name it will take.
TEMP_NAME = re.compile(r"^\.tolvane-[0-9a-z]{6}-(.+)$")
FIXED_TIME = 773073000   # 1 July 1994, 14:30 UTC
ARC_HEADER_SIZE = 29   # the header before each member's data in an archive

# What went wrong, one "label: why" line each; a label may fail more than once.
failures = []

# A build that makes none of the Linux-only host calls (TOLVANE_PORTABLE):
# every one takes its POSIX way, so new files are written under temporary
# names and each file of a batch is flushed on its own.
PORTABLE = os.environ.get("TOLVANE_BUILD_PORTABLE") == "1"


def fail(label, why):
    failures.append("%s: %s" % (label, why))


def finish(runs, passed):
    """The test's exit status: 0 with "<runs> <passed>" when nothing went
    wrong, else 1 with every failure."""
    if failures:
        print("%d of %d runs went wrong:" % (len({f.split(": ")[0] for f in failures}), runs))
        print("\n".join(failures))
        return 1
    print("%d %s" % (runs, passed))
    return 0


class Drives:
    """C: and D: under a fresh scratch directory, C: the working directory."""

    def __init__(self, binary, shim):
        self.binary = binary
        self.shim = shim
        self.root = tempfile.mkdtemp(prefix="tolvane-faults-")
        self.c = os.path.join(self.root, "c")
        self.d = os.path.join(self.root, "d")
        os.mkdir(self.c)
        os.mkdir(self.d)

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def run(self, keys, faults=None, env=None, cwd=None):
        """The program's run on `keys`, with FAULT_* settings preloaded."""
        e = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.root,
            "TZ": "UTC",
            "TOLVANE_DRIVE_C": self.c,
            "TOLVANE_DRIVE_D": self.d,
        }
        e.update(env or {})
        if faults:
            e.update(faults)
            e["LD_PRELOAD"] = self.shim
            # Under AddressSanitizer its runtime need not come first.
            asan = os.environ.get("ASAN_OPTIONS", "")
            e["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "verify_asan_link_order=0"
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if key in os.environ and key not in e:
                e[key] = os.environ[key]
        return subprocess.run([self.binary], input=keys, cwd=cwd or self.c, env=e,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)

    def temporaries(self, directory):
        return sorted(n for n in os.listdir(directory) if TEMP_NAME.match(n))

    @staticmethod
    def unnamed_files(directory):
        """Whether the host can make a file without a name in `directory`
        (O_TMPFILE), as the program does for a new output."""
        if PORTABLE:
            return False
        try:
            os.close(os.open(directory, os.O_TMPFILE | os.O_WRONLY, 0o600))
            return True
        except OSError:
            return False

    def read(self, *parts):
        """The file's bytes, or None when there is none."""
        try:
            with open(os.path.join(self.root, *parts), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def write(self, data, *parts):
        """A file with a fixed time stamp, so that a squeezed copy, whose
        trailer holds it, comes out the same in every run."""
        path = os.path.join(self.root, *parts)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (FIXED_TIME, FIXED_TIME))


def binary_data(size, seed=7):
    return random.Random(seed).randbytes(size)


def text_data(size, seed=11):
    """Lines of words: text that squeezes well."""
    rnd = random.Random(seed)
    words = ["".join(rnd.choice("etaoinshrdlu") for _ in range(rnd.randint(1, 8))) for _ in range(300)]
    out = bytearray()
    while len(out) < size:
        out += (" ".join(rnd.choice(words) for _ in range(10)) + "\r\n").encode()
    return bytes(out[:size])


def _crc_table():
    table = []
    for i in range(256):
        crc = i
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
        table.append(crc)
    return table


CRC_TABLE = _crc_table()


def crc16_arc(data):
    crc = 0
    for b in data:
        crc = (crc >> 8) ^ CRC_TABLE[(crc ^ b) & 0xFF]
    return crc


def stored_archive(members):
    """An ARC archive of (name, data) members stored as they are (method 2)."""
    out = bytearray()
    for name, data in members:
        out += bytes([0x1A, 2]) + name.encode().ljust(13, b"\0")
        out += struct.pack("<IHHHI", len(data), 0x1CE1, 0x7000, crc16_arc(data), len(data))
        out += data
    return bytes(out + bytes([0x1A, 0]))


def squeezed(binary, shim, files):
    """The program's own squeezed copies of `files` (host name -> bytes),
    by the names it gives them."""
    drives = Drives(binary, shim)
    try:
        for name, data in files.items():
            drives.write(data, "c", name)
        drives.run(b"T" * len(files) + b"QSD:\rX")
        return {n: drives.read("d", n) for n in sorted(os.listdir(drives.d))}
    finally:
        drives.close()
