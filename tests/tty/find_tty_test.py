#!/usr/bin/env python3
"""The tree search on a real terminal, driven through tmux.

Usage: find_tty_test.py path/to/tolvane

Scripted input never has a key waiting at a poll, so the keys that act
while a search runs can only be shown on a terminal:

  1. Esc typed ahead of a search ends it before the first directory:
     "--Aborted--", no totals.
  2. A search of a big tree stops at its first pause; a key lets it go on
     and an Esc right behind it ends it before the next match:
     "--Aborted--", no totals.
  3. Ctrl-S right after a pause holds the output until a key comes, and
     that key only ends the hold (an 'x' that would abort is swallowed);
     Ctrl-X at the next pause ends the search without a message.
  4. After all that a search runs to its totals line.
"""

import os
import sys

from tty_support import Terminal, check, wait_until

DIRECTORIES = 200
FILES_PER_DIRECTORY = 25


def make_tree(drive):
    os.makedirs(os.path.join(drive, "many"))
    for i in range(1, 51):
        open(os.path.join(drive, "many", "m%02d.txt" % i), "w").write("x")
    for d in range(DIRECTORIES):
        top = os.path.join(drive, "big", "d%03d" % d)
        os.makedirs(top)
        for f in range(FILES_PER_DIRECTORY):
            open(os.path.join(top, "f%02d.txt" % f), "w").write("x")


def since(term, marker):
    """The screen history after the last line that holds `marker`; empty
    while no line holds it yet (a loaded machine may not have drawn it)."""
    lines = term.history().splitlines()
    found = [i for i, line in enumerate(lines) if marker in line]
    return lines[found[-1]:] if found else []


def wait_for_prompt_after(term, marker):
    def prompt_shown():
        after = since(term, marker)
        return after if any(line.lstrip().startswith("1. ") for line in after[1:]) else None
    return wait_until(prompt_shown, "an entry line after %r" % marker)


def second_pause_or_end(term, marker):
    after = since(term, marker)
    pauses = sum("Press any key" in line for line in after)
    ended = any(line.lstrip().startswith("1. ") for line in after[1:])
    return after if pauses == 2 or ended else None


def start_search(term, answer):
    term.type("F")
    term.wait_for("Find what?")
    term.type(answer)
    term.send("Enter")


def main():
    binary = os.path.abspath(sys.argv[1])
    term = Terminal(width=100, height=30)
    try:
        drive = os.path.join(term.root, "c")
        make_tree(drive)
        term.type("cd %s && TOLVANE_DRIVE_C=%s %s; echo END\n" % (drive, drive, binary))
        term.wait_for("1.  <BIG")

        # 1. Esc already waiting when the search starts.
        term.type("F")
        term.wait_for("Find what?")
        term.type("\\*.ZZZ")
        term.send("Enter", "Escape")
        after = wait_for_prompt_after(term, 'Searching for "\\*.ZZZ"')
        text = "\n".join(after)
        check("--Aborted--" in text, "typed-ahead Esc did not abort:\n" + text)
        check("directories searched" not in text, "an aborted search printed totals:\n" + text)

        # 2. Esc in the middle of a big search.
        start_search(term, "\\big\\*.*")
        term.wait_for("Press any key to continue search, ^X to abort.")
        term.send("Space", "Escape")
        after = wait_for_prompt_after(term, 'Searching for "\\big\\*.*"')
        text = "\n".join(after)
        found = [line for line in after if line.startswith("Found --> ")]
        check("--Aborted--" in text, "Esc did not abort the search:\n" + text)
        check("directories searched" not in text, "an aborted search printed totals:\n" + text)
        # The Esc waits behind the key that ends the pause: no further match.
        check(len(found) == 22, "the search did not stop at the Esc: %d matches shown" % len(found))
        check(found[0] == "Found --> \\big\\D000\\F00.TXT", "first match: %r" % found[0])

        # 3. Ctrl-S holds the output; the key that ends the hold is swallowed.
        start_search(term, "\\many\\*.*")
        term.wait_for("Press any key to continue search, ^X to abort.")
        term.send("Space", "C-s", "x")
        after = wait_until(lambda: second_pause_or_end(term, 'Searching for "\\many\\*.*"'),
                           "the second pause or the end of the search")
        text = "\n".join(after)
        check("--Aborted--" not in text, "the 'x' after Ctrl-S aborted: it did not end a hold:\n" + text)
        found = [line for line in after if line.startswith("Found --> ")]
        check(len(found) == 46, "after the hold the search showed %d matches, not 46" % len(found))
        term.send("C-x")
        after = wait_for_prompt_after(term, 'Searching for "\\many\\*.*"')
        text = "\n".join(after)
        check("--Aborted--" not in text and "directories searched" not in text,
              "Ctrl-X at the pause printed more than the entry line:\n" + text)

        # 4. The next search runs to its end.
        start_search(term, "\\many\\m07.*")
        term.wait_for("0 directories searched, 50 files searched, 1 files found.")
        check("Found --> \\many\\M07.TXT" in term.history(), "the last search missed M07.TXT")
        term.type("X")
        term.wait_for("END")
    finally:
        term.close()
    print("ok")


if __name__ == "__main__":
    main()
