"""The commands that act file by file in the logged directory, run while a
second process moves that directory away or swaps it for a link.

Drive C: holds SUB (the logged directory: W1.TXT and W2.TXT, tagged, and
the directory TREE with two files), TWIN (the same names) and DEST (empty,
where 'M' and 'Q' write). Outside the drive lies a directory with the same
names again. Every text differs, so a copy shows where it was read.

A trial types the keys of one command and agrees at each of its
questions; an event changes the tree before the command key or while one
of the questions waits. After an event nothing may change any more,
anywhere: not outside the drive, not in TWIN or DEST, not in the directory
moved away; and the command ends with "Can't chdir" naming the directory
of the question (or the logged one, for an event before the key). Only a
link put in before the key is what the command finds (see run_trial).
"""

import os
import shutil
import tempfile

import race_support

LOGGED = "C:\\SUB"

# Tags W1.TXT and W2.TXT, then waits until the program waits for a key.
TAG_KEYS = b"WW*.*\r"
TAGGED = (b"Tagging --> C: W2", b"\n\n   1. ", b": ")


class Command:
    def __init__(self, name, key, questions, done, before=b"", ready=(), comes_back=False):
        self.name = name
        self.before = before   # keys after the tagging, before the command key
        self.ready = ready     # what the screen shows once they are done
        self.key = key
        # (the question's text, the answer that agrees, the directory a
        # refusal after the answer names)
        self.questions = questions
        self.done = done       # what the command did, when nothing changed meanwhile
        # It looks at the typed destination from the logged directory and
        # comes back to it by its DOS name, SUB.
        self.comes_back = comes_back


def erased(tree):
    return not tree.exists("c/sub/w1.txt") and not tree.exists("c/sub/w2.txt") and tree.exists("c/sub/tree")


def copied(names, texts):
    def check(tree):
        return all(tree.read("c/dest/" + n) == t for n, t in zip(names, texts))
    return check


def squeezed(tree):
    # A squeezed file begins with 76h FFh.
    return all(tree.read("c/dest/" + n)[:2] == b"\x76\xff" for n in ("w1.tqt", "w2.tqt"))


def read_only(tree):
    return all(not os.stat(tree.path("c/sub/" + n)).st_mode & 0o200 for n in ("w1.txt", "w2.txt"))


COMMANDS = [
    Command("erase", b"E", [(b"(T/U)? ", b"T", LOGGED), (b"(Y/N/A)? ", b"N", LOGGED)], erased),
    Command("erase, each file asked", b"E",
            [(b"(T/U)? ", b"T", LOGGED), (b"(Y/N/A)? ", b"Y", LOGGED),
             (b"Delete file? ", b"Y", LOGGED), (b"Delete file? ", b"Y", LOGGED)], erased),
    Command("mass copy", b"M", [(b"Copy to drive? ", b"\\DEST\r", LOGGED)],
            copied(("w1.txt", "w2.txt"), (b"sub w1\n" * 300, b"sub w2\n" * 300)), comes_back=True),
    Command("squeeze", b"Q", [(b"Squeeze or Unsqueeze? ", b"S", LOGGED), (b"Copy to drive? ", b"\\DEST\r", LOGGED)],
            squeezed, comes_back=True),
    Command("unsqueeze", b"Q", [(b"Squeeze or Unsqueeze? ", b"U", LOGGED), (b"Copy to drive? ", b"\\DEST\r", LOGGED)],
            copied(("w1.txt", "w2.txt"), (b"sub w1\n" * 300, b"sub w2\n" * 300)), comes_back=True),
    Command("set attributes", b"Y", [(b"Attributes to set (A,H,S,R or None)? ", b"R\r", LOGGED)], read_only),
    Command("delete a tree", b"D", [(b"Delete directory? ", b"Y", LOGGED), (b"Delete all files? ", b"Y", "TREE")],
            lambda tree: not tree.exists("c/sub/tree") and tree.exists("c/sub/w1.txt"),
            before=b"J3\r", ready=(b"? 3", b"\n\n   3.  <TREE", b": ")),
    Command("make a directory", b".", [(b"New directory name? ", b"NEWDIR\r", LOGGED)],
            lambda tree: os.path.isdir(tree.path("c/sub/newdir"))),
]

# What an event does to C:\SUB: moved away (nothing in its place), or moved
# away and its name made a link out of the drive (by its full path or
# relative to the drive's root), or a link to TWIN, inside the drive.
EVENTS = ("moved away", "linked out", "linked out, relative", "linked to the twin")
# And one that leaves it where it is: beside it a link out of the drive
# named SUB, the name DOS shows it by, which a command that comes back to
# SUB by that name would land on.
VARIANT = "a case variant linked out"


class Tree:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="tolvane-mass-race-")
        self.moves = 0
        for top, text in (("c/sub", b"sub"), ("c/twin", b"twin"), ("outside", b"outside")):
            os.makedirs(self.path(top + "/tree"))
            # Texts that squeeze, so that 'Q S' writes squeezed files.
            for name in ("w1", "w2"):
                self.write("%s/%s.txt" % (top, name), b"%s %s\n" % (text, name.encode()) * 300)
            for name in ("t1", "t2"):
                self.write("%s/tree/%s.txt" % (top, name), b"%s %s\n" % (text, name.encode()))
        os.makedirs(self.path("c/dest"))

    def path(self, relative):
        return os.path.join(self.root, relative)

    def write(self, relative, data):
        with open(self.path(relative), "wb") as f:
            f.write(data)

    def read(self, relative):
        try:
            with open(self.path(relative), "rb") as f:
                return f.read()
        except OSError:
            return None

    def exists(self, relative):
        return os.path.lexists(self.path(relative))

    def apply(self, event):
        sub = self.path("c/sub")
        if event == VARIANT:
            if not os.path.lexists(self.path("c/SUB")):
                os.symlink(self.path("outside"), self.path("c/SUB"))
            return
        if os.path.lexists(sub):
            self.moves += 1
            os.rename(sub, self.path("c/sub.moved%d" % self.moves))
        if event == "linked out":
            os.symlink(self.path("outside"), sub)
        elif event == "linked out, relative":
            os.symlink("../outside", sub)
        elif event == "linked to the twin":
            os.symlink("twin", sub)

    def identity(self):
        """The directory C:\\SUB leads to, or None."""
        try:
            st = os.stat(self.path("c/sub"))
        except OSError:
            return None
        return st.st_dev, st.st_ino

    def snapshot(self):
        return race_support.snapshot(self.root)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def run_trial(binary, command, before_key=None, at_question=None):
    """Runs `command` with `before_key` (an event or None) applied before its
    key and `at_question` ((question number, event) or None) while that
    question waits. Returns a list of problems, empty when all is well, and
    the screen.

    A link put in before the key is what the command finds: it works on
    what the link leads to, but nothing outside the drive, nor in the
    directory moved away, may change. An event at a question that leaves
    C:\\SUB leading to the same directory changes nothing either."""
    tree = Tree()
    program = None
    try:
        env = dict(os.environ, TOLVANE_DRIVE_C=tree.path("c"), TZ="UTC", TOLVANE_EMS="off")
        program = race_support.Program(binary, tree.path("c/sub"), env)
        program.type(TAG_KEYS + command.before)
        for text in TAGGED + command.ready:
            program.wait_for(text)
        after = None      # the tree as the last event left it
        refusal = None    # the directory the refusal names, when one is due
        if before_key:
            tree.apply(before_key)
            after = tree.snapshot()
            if before_key in ("moved away", VARIANT):
                refusal = LOGGED
        program.type(command.key)
        for number, (question, answer, shown) in enumerate(command.questions):
            # The next question, or a message that ends the command.
            if program.wait_for(question, b"\a\n") != question:
                break
            if at_question and at_question[0] == number:
                was = tree.identity()
                tree.apply(at_question[1])
                after = tree.snapshot()
                if at_question[1] == VARIANT or was is None or tree.identity() != was:
                    refusal = refusal or shown
            program.type(answer)
        screen = program.finish()
        problems = []
        if after is None:
            if "Can't chdir" in screen:
                problems.append("refused with nothing changed")
            elif not command.done(tree):
                problems.append("the command did not do its work")
            return problems, screen
        now = tree.snapshot()
        kept = set(now) | set(after)
        if refusal:
            message = "Can't chdir to \"%s\"!" % refusal
            if message not in screen:
                problems.append("no %s" % message)
        else:
            # DEST may change, and what C:\\SUB leads to, when that lies
            # inside the drive; nothing else.
            into = os.path.realpath(tree.path("c/sub")) + os.sep
            inside = into.startswith(os.path.realpath(tree.path("c")) + os.sep)
            kept = {k for k in kept if not (k.startswith("c/dest" + os.sep) or
                                            (inside and os.path.realpath(tree.path(k)).startswith(into)))}
        changed = sorted(k for k in kept if now.get(k) != after.get(k))
        if changed:
            problems.append("changed after the event: %s" % ", ".join(changed))
        return problems, screen
    finally:
        if program:
            program.kill()
        tree.remove()
