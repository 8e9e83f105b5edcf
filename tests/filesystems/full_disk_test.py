#!/usr/bin/env python3
"""Copies onto real file systems that are nearly full, mounted from small
images: ext2 with 1 KiB and with 4 KiB blocks, the same ext2 under a drive
capacity larger than itself, and tmpfs. D: holds an old SRC.DAT of
1,000,000 bytes; a new SRC.DAT whose length lies around the free space plus
the old file's length is copied onto it. An old copy is erased to make room
only when the new one then surely fits: whatever happens, D: ends with the
new file whole or the old one byte for byte, never with neither, and no
temporary file is left. Where the old file is kept, the screen says that
there is no room and does not say that anything was lost.

Mounting needs root and loop devices: without them the test is skipped
(exit 77), or fails when CI=true.

Usage: full_disk_test.py <tolvane>"""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

BINARY = os.path.abspath(sys.argv[1])
IMAGE_SIZE = 8 << 20
OLD_SIZE = 1000000
TEMP_NAME = re.compile(r"^\.tolvane-[0-9a-z]{6}-")
NO_SPACE = b"Insufficient space left on D:"
LOST = b"was erased to make room and is lost"
ENV_PATH = os.environ.get("PATH", "/usr/bin:/bin") + ":/sbin:/usr/sbin"
OLD = random.Random(1).randbytes(OLD_SIZE)
NEW = random.Random(2).randbytes(IMAGE_SIZE + OLD_SIZE)   # the new file is the start of it

# name, how to make it (mkfs.ext2 block size, or None for tmpfs), the
# environment that maps D: onto it
FILE_SYSTEMS = [
    ("ext2, 1 KiB blocks", 1024, {}),
    ("ext2, 4 KiB blocks", 4096, {}),
    ("ext2, 1 KiB blocks, under a larger drive capacity", 1024, {"TOLVANE_DRIVE_D_SIZE": "64M"}),
    ("tmpfs", None, {}),
]

# what the case is, the new file's length against free + old (the space
# check's own sum in bytes), whether the old file has a second name (its
# blocks stay when it is erased), and what must come of it: "whole" (the
# new file), "kept" (the old one), or either
CASES = [
    ("one byte more than free + old", 1, False, "kept"),
    ("free + old exactly", 0, False, "either"),
    ("one byte less", -1, False, "either"),
    ("2 KiB less", -2048, False, "either"),
    ("64 KiB less", -65536, False, "either"),
    ("128 KiB less", -131072, False, "either"),
    ("192 KiB less", -196608, False, "either"),
    ("256 KiB less", -262144, False, "either"),
    ("512 KiB less: room enough once the old copy is gone", -524288, False, "whole"),
    ("free exactly: no room is made", -OLD_SIZE, False, "either"),
    ("512 KiB less, the old file linked elsewhere too", -524288, True, "kept"),
]


def unavailable(why):
    if os.environ.get("CI") == "true":
        print("%s, which is required when CI=true" % why)
        sys.exit(1)
    print("skipped: %s" % why)
    sys.exit(77)


def read_or_none(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def command(*args):
    """The run of a host tool, or a failed one (status 127) when it is not there."""
    try:
        return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              env=dict(os.environ, PATH=ENV_PATH))
    except FileNotFoundError:
        return subprocess.CompletedProcess(args, 127, ("%s is not installed" % args[0]).encode())


class Mounted:
    """A fresh file system mounted on <scratch>/d."""

    def __init__(self, scratch, block_size):
        self.point = os.path.join(scratch, "d")
        os.mkdir(self.point)
        if block_size is None:
            r = command("mount", "-t", "tmpfs", "-o", "size=%d" % IMAGE_SIZE, "tmpfs", self.point)
        else:
            image = os.path.join(scratch, "image")
            with open(image, "wb") as f:
                f.truncate(IMAGE_SIZE)
            # No blocks reserved for root, which the test runs as: the free
            # space the program is told of is all there is.
            r = command("mkfs.ext2", "-q", "-F", "-m", "0", "-b", str(block_size), image)
            if r.returncode == 0:
                r = command("mount", "-o", "loop", image, self.point)
        if r.returncode != 0:
            os.rmdir(self.point)
            unavailable("cannot mount a file system: " + r.stdout.decode("latin-1").strip())

    def clear(self):
        for name in os.listdir(self.point):
            path = os.path.join(self.point, name)
            if name == "lost+found":
                continue
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.remove(path)

    def free(self):
        st = os.statvfs(self.point)
        return st.f_bavail * st.f_frsize

    def unmount(self):
        command("umount", self.point)
        os.rmdir(self.point)


def run_case(fs_name, mounted, env, scratch, case):
    what, delta, linked, want = case
    label = "%s, %s" % (fs_name, what)
    mounted.clear()
    with open(os.path.join(mounted.point, "src.dat"), "wb") as f:
        f.write(OLD)
    if linked:
        os.mkdir(os.path.join(mounted.point, "keep"))
        os.link(os.path.join(mounted.point, "src.dat"), os.path.join(mounted.point, "keep", "src.dat"))
    length = mounted.free() + OLD_SIZE + delta
    c = os.path.join(scratch, "c")
    shutil.rmtree(c, ignore_errors=True)
    os.mkdir(c)
    new = NEW[:length]
    with open(os.path.join(c, "src.dat"), "wb") as f:
        f.write(new)
    e = {"PATH": ENV_PATH, "HOME": scratch, "TZ": "UTC", "TOLVANE_DRIVE_C": c, "TOLVANE_DRIVE_D": mounted.point}
    e.update(env)
    for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if key in os.environ:
            e[key] = os.environ[key]
    r = subprocess.run([BINARY], input=b"CD:\rX", cwd=c, env=e, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=120)
    screen = r.stdout
    left = read_or_none(os.path.join(mounted.point, "src.dat"))
    got = "whole" if left == new else "kept" if left == OLD else "lost" if left is None else "changed"
    problems = []
    if r.returncode != 0:
        problems.append("exit status %d" % r.returncode)
    if got not in ("whole", "kept") or (want != "either" and got != want):
        problems.append("the copy left the file %s, not %s" % (got, "whole or kept" if want == "either" else want))
    if got == "kept" and (NO_SPACE not in screen or LOST in screen):
        problems.append("kept without saying there is no room, or saying it was lost")
    if got == "whole" and b"\a" in screen:
        problems.append("copied with a message")
    temps = [n for n in os.listdir(mounted.point) if TEMP_NAME.match(n)]
    if temps:
        problems.append("temporary files left: %s" % temps)
    if problems:
        return ["%s (%d bytes onto %d, %d free): %s\n%s" % (label, length, OLD_SIZE, length - OLD_SIZE - delta,
                                                           "; ".join(problems), screen.decode("latin-1"))]
    return []


def main():
    if os.geteuid() != 0:
        unavailable("mounting needs root")
    failures = []
    runs = 0
    scratch = tempfile.mkdtemp(prefix="tolvane-fs-")
    try:
        for fs_name, block_size, env in FILE_SYSTEMS:
            mounted = Mounted(scratch, block_size)
            try:
                for case in CASES:
                    failures += run_case(fs_name, mounted, env, scratch, case)
                    runs += 1
            finally:
                mounted.unmount()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        print("%d of %d copies went wrong:" % (len(failures), runs))
        print("\n".join(failures))
        return 1
    print("%d copies onto full file systems: each new file whole or the old one kept" % runs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
