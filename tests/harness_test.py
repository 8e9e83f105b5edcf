#!/usr/bin/env python3
"""The test harnesses themselves: each one that needs a tool fails when
CI=true and the tool is missing, and is skipped with ctest's code 77
otherwise, so that no missing tool lets a test pass; a transcript's setup
that asks to skip fails under CI=true too; and a transcript that leaves a
block of screen lines out holds exactly as many lines there as it says,
with every other line compared.

Usage: harness_test.py"""

import os
import shutil
import subprocess
import sys
import tempfile

TESTS = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77


def path_without(directory, tools):
    """A directory of links to every program on PATH but `tools`."""
    os.makedirs(directory)
    for part in os.environ.get("PATH", "/usr/bin:/bin").split(":"):
        if not os.path.isdir(part):
            continue
        for name in os.listdir(part):
            link = os.path.join(directory, name)
            if name not in tools and not os.path.lexists(link):
                os.symlink(os.path.join(part, name), link)
    return directory


def transcript(directory, name, text):
    path = os.path.join(directory, name + ".t")
    with open(path, "w") as f:
        f.write(text)
    return path


def fake_program(directory, output):
    """A program that writes `output` whatever keys it gets."""
    shown = os.path.join(directory, "shown")
    with open(shown, "wb") as f:
        f.write(output)
    path = os.path.join(directory, "fake")
    with open(path, "w") as f:
        f.write("#!/bin/sh\nexec cat '%s'\n" % shown)
    os.chmod(path, 0o755)
    return path


def run(command, path, ci):
    env = dict(os.environ, PATH=path)
    env.pop("CI", None)
    if ci:
        env["CI"] = "true"
    try:
        r = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    except subprocess.TimeoutExpired as e:
        return None, "no end within 120 s:\n" + (e.stdout or b"").decode("latin-1")
    return r.returncode, r.stdout.decode("latin-1")


def missing_tools(scratch, failures):
    """Each harness run with the tool it needs hidden from PATH."""
    os.makedirs(scratch)
    python = sys.executable
    fake = fake_program(scratch, b"")
    needs_arc = transcript(scratch, "needs_arc", "% needs\narc\n% screen\n")
    asks_to_skip = transcript(scratch, "asks_to_skip", "% setup\nexit 77\n% screen\n")
    terminal = "import sys; sys.path.insert(0, %r); import tty_support; tty_support.Terminal(shell=%r)"
    cases = [
        # what, command, the tool hidden
        ("transcript needing arc", [python, os.path.join(TESTS, "e2e", "run_transcript.py"), fake, needs_arc],
         "arc"),
        ("transcript whose setup asks to skip",
         [python, os.path.join(TESTS, "e2e", "run_transcript.py"), fake, asks_to_skip], None),
        ("terminal without tmux", [python, "-c", terminal % (os.path.join(TESTS, "tty"), "bash")], "tmux"),
        ("terminal without its shell", [python, "-c", terminal % (os.path.join(TESTS, "tty"), "dash")], "dash"),
        ("shell escape on a terminal without dash", [python, os.path.join(TESTS, "tty", "shell_tty_test.py"), fake],
         "dash"),
        ("peer listing without arc", [python, os.path.join(TESTS, "peer", "listing_test.py"), fake], "arc"),
        ("layout check without clang-format-14", [os.path.join(TESTS, "format_test.sh")], "clang-format-14"),
        ("install test without groff", [os.path.join(TESTS, "install_test.sh"), scratch, scratch], "groff"),
    ]
    paths = {}
    for what, command, tool in cases:
        if tool not in paths:
            paths[tool] = path_without(os.path.join(scratch, "path-%d" % len(paths)), {tool})
        for ci, want in ((True, 1), (False, SKIPPED)):
            status, output = run(command, paths[tool], ci)
            named = tool is None or tool in output
            if status != want or not named:
                failures.append("%s, %s: exit status %s (want %d)%s:\n%s"
                                % (what, "CI=true" if ci else "CI unset", status, want,
                                   "" if named else ", %s not named" % tool, output))


# What the program writes in every case below, its last line without a line feed.
SHOWN = b"top\none\r\ntwo\nthree\nend"

# what, the screen section, whether it matches SHOWN
SKIP_CASES = [
    ("the lines skipped and all others equal", "top\n% skip 3 lines: the middle\nend\n", True),
    ("two skips", "top\n% skip 1 line: one\ntwo\n% skip 1 line: three\nend\n", True),
    ("a skip at the start", "% skip 4 lines: the top\nend\n", True),
    ("one line more skipped than shown", "top\n% skip 4 lines: the middle\nend\n", False),
    ("one line fewer skipped than shown", "top\n% skip 2 lines: the middle\nend\n", False),
    ("a line before the skip differs", "Top\n% skip 3 lines: the middle\nend\n", False),
    ("a line after the skip differs", "top\n% skip 3 lines: the middle\nEnd\n", False),
    ("a line after the last one expected", "top\n% skip 3 lines: the middle\n", False),
]


def skipped_lines(scratch, failures):
    os.makedirs(scratch)
    fake = fake_program(scratch, SHOWN)
    for i, (what, screen, matches) in enumerate(SKIP_CASES):
        path = transcript(scratch, "skip%d" % i, "% screen\n" + screen)
        status, output = run([sys.executable, os.path.join(TESTS, "e2e", "run_transcript.py"), fake, path],
                             os.environ.get("PATH", "/usr/bin:/bin"), ci=True)
        if status != (0 if matches else 1):
            failures.append("%s: exit status %d:\n%s" % (what, status, output))


def main():
    scratch = tempfile.mkdtemp(prefix="tolvane-harness-")
    failures = []
    try:
        missing_tools(os.path.join(scratch, "tools"), failures)
        skipped_lines(os.path.join(scratch, "skip"), failures)
    finally:
        shutil.rmtree(scratch)
    if failures:
        print("\n".join(failures))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
