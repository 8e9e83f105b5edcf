#!/usr/bin/env python3
"""Host names beside the prompt line on a real terminal, driven through tmux.

Usage: host_name_tty_test.py path/to/tolvane

  1. An entry listed under an alias shows its host name dimmed, three
     columns right of its prompt, with the cursor back where the key
     echoes; the key takes the name away. Control bytes and bytes that
     are no UTF-8 show as '?', wide characters as they are. A DOS name
     shown as itself, and an archive member (even one named like an alias
     of the directory), show nothing more.
  2. In a window of 50 columns the name is cut with an ellipsis and the
     line does not wrap.
  3. With standard output a file nothing is added to the output.

Exit status 0 when every check passes, 1 on a failure.
"""

import os
import re
import shlex
import struct
import sys

from tty_support import Terminal, check, wait_until

DOCUMENTS = ["document_number_%03d_final_version.txt" % i for i in (1, 2, 3)]
WIDE = "日本語のファイル名.txt"


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def stored_archive(members):
    """An ARC archive holding each (name, data) stored (method 2)."""
    out = b""
    for name, data in members:
        out += struct.pack("<BB13sIHHHI", 0x1A, 2, name, len(data), 0x5A21, 0x4A00, crc16(data), len(data)) + data
    return out + b"\x1a\x00"


def make_drive(term):
    drive = os.path.join(term.root, "c")
    os.makedirs(drive)
    for name in DOCUMENTS + ["README.TXT", WIDE]:
        with open(os.path.join(drive, name), "w") as f:
            f.write("x")
    for name in (b"evil\x1b[2Jname.txt", b"caf\xe9 menu.txt"):
        with open(os.path.join(drive.encode(), name), "w") as f:
            f.write("x")
    # A member named as the first document's alias: in zoom mode the list
    # shows members, and no host file stands behind their names.
    with open(os.path.join(drive, "long_archive_name.arc"), "wb") as f:
        f.write(stored_archive([(b"DOCUME~1.TXT", b"member\n")]))
    return drive


def start(term, drive, binary, redirect=""):
    term.type("cd %s && TOLVANE_DRIVE_C=%s %s%s; echo E''ND\n"
              % (shlex.quote(drive), shlex.quote(drive), shlex.quote(binary), redirect))


def row_of(term, text):
    """The last row of the screen that holds `text`, and its number."""
    rows = term.screen().splitlines()
    found = [i for i, row in enumerate(rows) if text in row]
    check(found, "%r is not on the screen:\n%s" % (text, term.screen()))
    return rows[found[-1]], found[-1]


def prompt_shows(term, entry, after):
    """Waits for the prompt line of `entry`; checks that `after` follows its
    prompt ("" for nothing) and that the cursor waits at the prompt."""
    prompt = entry + "      2K : "
    term.wait_for(prompt + "   " + after if after else prompt.rstrip())
    row, y = row_of(term, entry)
    check(row.rstrip().endswith(prompt + "   " + after if after else prompt.rstrip()),
          "the prompt line of %s reads %r" % (entry, row))
    check(term.cursor() == (row.index(entry) + len(prompt), y),
          "the cursor of %s is at %r, not after its prompt:\n%s" % (entry, term.cursor(), term.screen()))


def received_after(received, prompt, key):
    """True when the terminal received `key`'s echo right after `prompt`."""
    data = open(received, "rb").read()
    return (prompt + "      2K : " + key).encode() in data


def beside_the_prompt(binary):
    term = Terminal(width=100, height=30)
    try:
        drive = make_drive(term)
        received = os.path.join(term.root, "received")
        term.record(received)
        start(term, drive, binary)
        prompt_shows(term, "1. C:CAFMEN~1.TXT", "caf? menu.txt")
        term.type(" ")
        prompt_shows(term, "2. C:DOCUME~1.TXT", DOCUMENTS[0])
        row, _ = row_of(term, "1. C:CAFMEN~1.TXT")
        check(row.rstrip().endswith("2K :"), "the key did not take the name away: %r" % row)
        dim = term.tmux("capture-pane", "-p", "-e", "-t", term.name)
        check(re.search("\x1b\\[2m *" + DOCUMENTS[0], dim), "the host name is not dimmed:\n" + dim)
        term.type("  ")
        prompt_shows(term, "4. C:DOCUME~3.TXT", DOCUMENTS[2])
        term.type(" ")
        prompt_shows(term, "5. C:EVIL2J~1.TXT", "evil?[2Jname.txt")
        check("Current directory is C:\\" in term.screen(), "the host name cleared the screen")
        term.type(" ")
        prompt_shows(term, "6. C:LONG_A~1.ARC", "long_archive_name.arc")
        term.type("Z")
        term.wait_for("LONG_A~1.ARC:   1. C:DOCUME~1.TXT")
        prompt_shows(term, "LONG_A~1.ARC:   1. C:DOCUME~1.TXT", "")
        term.type("Z")
        wait_until(lambda: term.history().count("6. C:LONG_A~1.ARC") >= 2, "the list after the zoom")
        # Nothing came between the member's prompt and the echo of its key.
        check(received_after(received, "LONG_A~1.ARC:   1. C:DOCUME~1.TXT", "Z"),
              "the member's prompt line showed more")
        term.type("J7\r")
        prompt_shows(term, "7. C:README  .TXT", "")
        term.type(" ")
        prompt_shows(term, "8. C:~1      .TXT", WIDE)
        check(received_after(received, "7. C:README  .TXT", " "), "the DOS name's prompt line showed more")
        term.type("X")
        term.wait_for("END")
    finally:
        term.close()


def cut_at_the_window(binary):
    term = Terminal(width=50, height=30)
    try:
        drive = make_drive(term)
        start(term, drive, binary)
        term.wait_for("1. C:CAFMEN~1.TXT")
        term.type(" ")
        # 50 columns, the last kept free: 49 - 31 of the prompt - 3 leaves 15.
        prompt_shows(term, "2. C:DOCUME~1.TXT", DOCUMENTS[0][:14] + "…")
        joined = term.tmux("capture-pane", "-p", "-J", "-t", term.name).splitlines()
        check(any(line.rstrip().endswith(DOCUMENTS[0][:14] + "…") for line in joined),
              "the line with the host name wrapped:\n" + "\n".join(joined))
        term.type("J8\r")
        prompt_shows(term, "8. C:~1      .TXT", WIDE[:7] + "…")
        term.type("X")
        term.wait_for("END")
    finally:
        term.close()


def into_a_file(binary):
    term = Terminal(width=100, height=30)
    try:
        drive = make_drive(term)
        log = os.path.join(term.root, "run.log")
        start(term, drive, binary, " > " + shlex.quote(log))
        wait_until(lambda: os.path.exists(log) and b"1. C:CAFMEN~1.TXT" in open(log, "rb").read(),
                   "the first entry line")
        term.type(" X")
        term.wait_for("END")
        written = open(log, "rb").read()
        check(written.endswith(b"1. C:CAFMEN~1.TXT      2K :  \n   2. C:DOCUME~1.TXT      2K : X"),
              "the file got more than the entry lines: %r" % written[-120:])
    finally:
        term.close()


def main():
    binary = os.path.abspath(sys.argv[1])
    beside_the_prompt(binary)
    cut_at_the_window(binary)
    into_a_file(binary)
    print("ok")


if __name__ == "__main__":
    main()
