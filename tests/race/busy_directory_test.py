#!/usr/bin/env python3
"""Random keys while a second process keeps changing the logged directory.

Drive A: holds files, a directory SUB and an archive; beside the drive
lies a tree that no command may change, whose directory OUT holds files of
the same names as SUB. While the program runs random keys from a pipe (any
command, answers, typed names, Esc and Ctrl-X), a second process keeps
changing A: and A:\\SUB: it makes, removes and renames files and
directories, links a name to a file outside, now and then renames one
directory back and forth 1,500 times, and swaps SUB for a link to OUT and
back. Each round must end on its own with status 0 and without a
sanitizer report, and the tree outside the drive must be as it was, entry
by entry (kinds, modes, contents, links, time stamps of change).

Each round prints its seed when it fails; TOLVANE_STRESS_SEED=<seed> runs
that seed alone (the second process's timing still varies).
"""

import multiprocessing
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

from pipe_session import differences, snapshot

ROUNDS = 3
KEYS = 1500   # tokens a round: about a second of work for the program
ROUND_LIMIT = 60   # seconds before a round counts as hung
CHURN = 1500   # renames of one directory in one go

NAMES = ["a.txt", "B.TXT", "b.txt", "keep", "Long Name.text", "x y.doc", "new.txt", "z.sq", "readme",
         "ABC~1.TXT", "ab.c.d"]

# What the random keys are made of, each with its weight: commands with
# answers that fit their questions, or not, and single keys between them.
# No token holds an X, which at the command prompt would end the round.
TOKENS = [
    # moving about and logging
    (b"\r", 10), (b" ", 2), (b"B", 2), (b"J3\r", 2), (b"J+2\r", 1), (b"Z", 3), (b"I", 1), (b"?", 1),
    (b"L\\*.*\r", 4), (b"LSUB\r", 3), (b"L..\r", 1), (b"LSUB\\*.DOC\r", 1), (b"S\r", 1), (b"!", 1),
    # tagging
    (b"T", 5), (b"U", 2), (b"A", 1), (b"W*.*\r", 3), (b"W!A*.*\r", 1), (b"WSUB\\*.*\r", 1),
    # copies, moves and new directories
    (b"CSUB\r", 2), (b"C\\\r", 1), (b"CSUB\\COPY.DOC\r", 2), (b"CNEW.DOC\r", 1),
    (b"MSUB\r", 2), (b"M\\\r", 1), (b"M..\r", 1),
    (b"RNEW.DOC\r", 2), (b"RSUB\\MOVED.DOC\r", 2), (b"R..\\UP.DOC\r", 1),
    (b".NEWDIR\r", 2), (b".SUB\\INNER\r", 1),
    # deletes, erases and attributes
    (b"DY", 3), (b"DYY", 2), (b"DN", 1), (b"ETN", 2), (b"EUN", 1), (b"ETYYYYYY", 2), (b"EUYNYN", 1),
    (b"YR\r", 1), (b"YH\r", 1), (b"YN\r", 1), (b"YA\r", 1),
    # squeezing, viewing, printing, finding
    (b"QSSUB\r", 1), (b"QS\\\r", 1), (b"QUSUB\r", 1), (b"V\x1b", 2), (b"V ", 1), (b"P", 1),
    (b"F*.DOC\r", 1), (b"FSUB\r", 1),
    # keys out of place
    (b"Y", 3), (b"N", 2), (b"\x1b", 2), (b"\x18", 1), (b"SUB\r", 1), (b"*.*\r", 1),
]


def make_tree(root):
    """The drive A: and the tree outside it; returns their paths."""
    a = os.path.join(root, "a")
    outside = os.path.join(root, "outside")
    for d in (a, os.path.join(a, "sub"), os.path.join(a, "sub", "deeper"), outside, os.path.join(outside, "out"),
              os.path.join(outside, "out", "deeper")):
        os.makedirs(d)
    for i, name in enumerate(NAMES[:6]):
        for where in (a, os.path.join(a, "sub"), os.path.join(outside, "out")):
            with open(os.path.join(where, name), "w") as f:
                f.write("%s %d %s\n" % (os.path.basename(where), i, "text " * (i * 40)))
    with open(os.path.join(outside, "file.txt"), "w") as f:
        f.write("outside\n")
    with open(os.path.join(outside, "out", "deeper", "inner.txt"), "w") as f:
        f.write("inner\n")
    # An archive of one stored member, made here: header, name, sizes, data.
    data = b"stored member\r\n"
    header = b"\x1a\x02" + b"MEMBER.TXT".ljust(13, b"\0") + len(data).to_bytes(4, "little") + b"\0\0\0\0" \
        + b"\0\0" + len(data).to_bytes(4, "little")
    with open(os.path.join(a, "pack.arc"), "wb") as f:
        f.write(header + data + b"\x1a\x00")
    return a, outside


def change_until_stopped(a, outside, seed, stop):
    """The second process: changes A: and A:\\SUB until `stop` is set."""
    rnd = random.Random(seed)
    sub = os.path.join(a, "sub")
    away = os.path.join(a, "sub.away")
    out = os.path.join(outside, "out")
    while not stop.is_set():
        # SUB itself while it is a directory, never through the link.
        where = rnd.choice([a, a, away if os.path.islink(sub) else sub])
        name = os.path.join(where, rnd.choice(NAMES))
        other = os.path.join(where, rnd.choice(NAMES))
        action = rnd.randrange(9) if rnd.randrange(60) else 9
        try:
            if action == 0:   # never through a link
                fd = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_NOFOLLOW, 0o644)
                os.write(fd, b"made %d\n" % rnd.randrange(1000))
                os.close(fd)
            elif action == 1:
                os.unlink(name)
            elif action in (2, 3):
                os.rename(name, other)
            elif action == 4:
                os.mkdir(name)
            elif action == 5:
                os.rmdir(name)
            elif action == 6:
                os.symlink(os.path.join(outside, "file.txt"), name)
            elif action == 9:
                # A directory renamed back and forth, as a build may do
                # with its output: many names come and go between two keys.
                os.mkdir(name)
                for k in range(CHURN):
                    os.rename(name if k % 2 == 0 else other, other if k % 2 == 0 else name)
            elif os.path.islink(sub):
                os.unlink(sub)
                os.rename(away, sub)
            elif os.path.isdir(sub) and not os.path.lexists(away):
                os.rename(sub, away)
                os.symlink(out, sub)
        except OSError:
            pass   # the program changed the same names meanwhile
        time.sleep(rnd.random() * 0.002)


def round_keys(seed):
    rnd = random.Random(seed)
    tokens, weights = zip(*TOKENS)
    return b"".join(rnd.choices(tokens, weights, k=KEYS))


def run_round(binary, seed):
    """"" when the round passed, else what went wrong."""
    root = tempfile.mkdtemp(prefix="tolvane-race-")
    stop = multiprocessing.Event()
    changer = None
    try:
        a, outside = make_tree(root)
        before = snapshot(outside)
        env = dict(os.environ, TOLVANE_DRIVE_A=a, TZ="UTC", COMSPEC="/bin/true",
                   TOLVANE_PRINTER=os.path.join(root, "printed"))
        changer = multiprocessing.Process(target=change_until_stopped, args=(a, outside, seed, stop))
        changer.start()
        with open(os.path.join(root, "screen"), "wb") as screen:
            proc = subprocess.Popen([binary], cwd=a, env=env, stdin=subprocess.PIPE, stdout=screen,
                                    stderr=subprocess.STDOUT)
            try:
                proc.communicate(round_keys(seed), timeout=ROUND_LIMIT)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                return "the program did not end within %d s" % ROUND_LIMIT
        stop.set()
        changer.join(10)
        with open(os.path.join(root, "screen"), "rb") as f:
            text = f.read().decode("latin-1")
        problems = []
        if proc.returncode != 0:
            problems.append("exit status %d" % proc.returncode)
        for report in ("AddressSanitizer", "runtime error:", "LeakSanitizer"):
            if report in text:
                problems.append("a sanitizer report:\n" + text[text.find("==") if "==" in text else 0:][:3000])
                break
        after = snapshot(outside)
        if after != before:
            problems.append("the tree outside the drive changed:\n" + differences(before, after))
        if problems and not any(p.startswith("a sanitizer") for p in problems):
            problems.append("the end of the screen:\n" + text[-1500:])
        return "\n".join(problems)
    finally:
        stop.set()
        if changer is not None:
            changer.join(10)
        shutil.rmtree(root, ignore_errors=True)


def main():
    binary = os.path.abspath(sys.argv[1])
    chosen = os.environ.get("TOLVANE_STRESS_SEED")
    seeds = [int(chosen)] if chosen else [1] + [random.SystemRandom().randrange(1 << 30) for _ in range(ROUNDS - 1)]
    failed = []
    for seed in seeds:
        problem = run_round(binary, seed)
        if problem:
            print("seed %d (again: TOLVANE_STRESS_SEED=%d):\n%s\n" % (seed, seed, problem))
            failed.append(seed)
    if failed:
        print("failed rounds: " + ", ".join(map(str, failed)))
        return 1
    print("%d rounds of random keys beside a busy directory" % len(seeds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
