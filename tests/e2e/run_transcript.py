#!/usr/bin/env python3
"""Runs one transcript test against the tolvane binary.

A transcript file has sections, each starting with a line "% name":

  % setup     bash script run in the drive's root (C:) before the program starts;
              $ROOT is the scratch directory that holds the drive directories;
              exit 77 skips the test, or fails it when CI=true
  % env       NAME=value lines for the program's environment ($ROOT expanded)
  % args      the program's arguments, escaped, one a line (absent: none)
  % binary    the program to run instead, relative to $ROOT (setup may patch a
              copy of $TOLVANE_BIN there)
  % cwd       host directory to start in, relative to $ROOT (default: c)
  % keys      the keys piped to the program, in the escaped notation below;
              line breaks in this section are ignored, so write keys as you like
  % screen    the exact output, in the escaped notation; a line of its own
              "% skip N lines: what they hold" stands for N lines of output
              (each up to its line feed) that this transcript does not
              compare, such as a screen another transcript asserts
  % stderr    the exact standard error, $ROOT expanded (absent: not compared)
  % status    expected exit status (default 0)
  % check     bash script run in the drive's root afterwards; must exit 0
  % needs     peer programs the setup uses (e.g. arc); when one is missing the
              test is skipped (exit 77), or fails when CI=true

Escaped notation: \\a bell, \\r carriage return, \\e escape, \\t tab,
\\b backspace, \\xNN any byte, \\\\ a backslash, \\n a line feed among keys.
On the screen a real line break stands for a line feed; a trailing "\\" at the
end of a line of the screen section joins it with the next line (no line feed).

By default drive C: is $ROOT/c with a capacity of 10M so free space is fixed,
TZ is UTC and EMS is on. Run with --update to print the actual screen instead
of comparing.
"""

import os
import re
import subprocess
import sys
import tempfile


def unescape(text):
    out = bytearray()
    i = 0
    simple = {"a": 7, "r": 13, "e": 27, "t": 9, "b": 8, "n": 10, "\\": 92, "0": 0}
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "x":
                out.append(int(text[i + 2:i + 4], 16))
                i += 4
                continue
            if n in simple:
                out.append(simple[n])
                i += 2
                continue
            if n == "\n":          # line continuation on the screen
                i += 2
                continue
        out.extend(c.encode("latin-1"))
        i += 1
    return bytes(out)


def escape(data):
    out = []
    names = {7: "\\a", 13: "\\r", 27: "\\e", 9: "\\t", 8: "\\b", 92: "\\\\"}
    for b in data:
        if b == 10:
            out.append("\n")
        elif b in names:
            out.append(names[b])
        elif b < 32 or b >= 127:
            out.append("\\x%02x" % b)
        else:
            out.append(chr(b))
    return "".join(out)


# A line of the screen section that leaves out lines of the output.
SKIP = re.compile(r"^% skip (\d+) lines?: .*\n?", re.M)


def screen_parts(screen):
    """The screen section as (output, marker, count) parts: the output each
    part asserts, then the skip marker that follows it and the number of
    output lines the marker leaves out (None and 0 after the last part)."""
    parts = []
    at = 0
    for m in SKIP.finditer(screen):
        text = unescape(screen[at:m.start()])
        if text and not text.endswith(b"\n"):
            raise ValueError("%r does not start a line of the screen" % m.group(0).strip())
        parts.append((text, m.group(0).rstrip("\n"), int(m.group(1))))
        at = m.end()
    last = screen[at:]
    # The line break that ends the section is the file's, not the screen's.
    parts.append((unescape(last[:-1] if last.endswith("\n") else last), None, 0))
    return parts


def lines(data):
    """`data` cut after each line feed."""
    return re.findall(rb"[^\n]*\n|[^\n]+\Z", data)


def screen_matches(parts, actual):
    shown = lines(actual)
    at = 0
    for text, _, count in parts[:-1]:
        want = lines(text)
        if shown[at:at + len(want)] != want or at + len(want) + count > len(shown):
            return False
        at += len(want) + count
    return shown[at:] == lines(parts[-1][0])


def with_markers(parts, actual):
    """The escaped output with each block that `parts` leave out shown as
    its marker line, as the transcript holds it."""
    shown = lines(actual)
    out = []
    at = 0
    for text, marker, count in parts[:-1]:
        asserted = len(lines(text))
        out.append(escape(b"".join(shown[at:at + asserted])) + marker + "\n")
        at += asserted + count
    out.append(escape(b"".join(shown[at:])))
    return "".join(out)


def parse(path):
    sections = {}
    name = None
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = re.match(r"^% (\w+)\s*$", line)
            if m:
                name = m.group(1)
                sections[name] = []
                continue
            if name is not None:
                sections[name].append(line)
    return {k: "".join(v) for k, v in sections.items()}


def main():
    update = "--update" in sys.argv
    # --env=NAME=value: set for the program's run only (a preloaded library
    # and its settings, say), not for the setup and the check.
    extra = [a[len("--env="):].partition("=") for a in sys.argv[1:] if a.startswith("--env=")]
    args = [a for a in sys.argv[1:] if a != "--update" and not a.startswith("--env=")]
    binary, transcript = os.path.abspath(args[0]), args[1]
    t = parse(transcript)
    try:
        parts = screen_parts(t.get("screen", ""))
    except ValueError as e:
        print("%s: %s" % (transcript, e))
        return 1
    import shutil
    for tool in t.get("needs", "").split():
        if shutil.which(tool) is None:
            if os.environ.get("CI") == "true":
                print("%s is required when CI=true" % tool)
                return 1
            print("%s missing: skipped" % tool)
            return 77
    with tempfile.TemporaryDirectory(prefix="tolvane-e2e-") as root:
        os.makedirs(os.path.join(root, "c"))
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": root,
            "TZ": "UTC",
            "ROOT": root,
            "TOLVANE_DRIVE_C": os.path.join(root, "c"),
            "TOLVANE_DRIVE_C_SIZE": "10M",
            "SHELL": "/bin/sh",
            "TOLVANE_BIN": os.path.abspath(binary),
        }
        if "setup" in t:
            r = subprocess.run(["bash", "-e", "-c", t["setup"]], cwd=os.path.join(root, "c"), env=env)
            if r.returncode == 77:
                if os.environ.get("CI") == "true":
                    print("setup asked to skip, which CI=true does not allow")
                    return 1
                print("setup asked to skip")
                return 77
            if r.returncode != 0:
                print("setup failed", file=sys.stderr)
                return 1
        for line in t.get("env", "").splitlines():
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            key, _, value = line.partition("=")
            value = value.replace("$ROOT", root)
            if value == "<unset>":
                env.pop(key, None)
            else:
                env[key] = value
        argv = [os.path.join(root, t["binary"].strip()) if "binary" in t else binary]
        for line in t.get("args", "").splitlines():
            argv.append(unescape(line).decode("latin-1"))
        cwd = os.path.join(root, t.get("cwd", "c").strip())
        keys = unescape(t.get("keys", "").replace("\n", ""))
        run_env = dict(env)
        run_env.update({key: value for key, _, value in extra})
        try:
            r = subprocess.run(argv, input=keys, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               cwd=cwd, env=run_env, timeout=300)
        except subprocess.TimeoutExpired:
            print("tolvane did not finish within 300 s", file=sys.stderr)
            return 1
        actual = r.stdout
        if update:
            sys.stdout.write(with_markers(parts, actual) + "\n")
            return 0
        failed = False
        if "screen" in t and not screen_matches(parts, actual):
            failed = True
            exp_lines = "".join(escape(text) + (marker + "\n" if marker else "") for text, marker, _ in parts)
            act_lines = with_markers(parts, actual)
            import difflib
            print("screen differs (- expected, + actual):")
            for d in difflib.unified_diff(exp_lines.splitlines(), act_lines.splitlines(), lineterm="", n=2):
                print(d)
        if "stderr" in t:
            want = t["stderr"].replace("$ROOT", root).encode("latin-1")
            if r.stderr != want:
                failed = True
                print("standard error differs:\n- %r\n+ %r" % (want, r.stderr))
        want_status = int(t.get("status", "0").strip() or "0")
        if r.returncode != want_status:
            failed = True
            print("exit status %d, expected %d" % (r.returncode, want_status))
            sys.stdout.write(r.stderr.decode("latin-1"))
        if "check" in t:
            c = subprocess.run(["bash", "-e", "-c", t["check"]], cwd=os.path.join(root, "c"), env=env)
            if c.returncode != 0:
                failed = True
                print("check failed")
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
