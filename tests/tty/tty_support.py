"""A real terminal for tests: tolvane runs under tmux, keys go in with
send-keys and the screen comes back with capture-pane.

Tests wait for what the screen shows, never for a fixed time. WAIT is the
longest a wait lasts before it fails: generous, so that a loaded 2-core
machine passes; a passing test never waits that long."""

import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WAIT = 60.0

# ctest's code for a skipped test.
SKIPPED = 77

SHELLS = {
    "bash": "bash --norc --noprofile",
    "dash": "dash -i",
}


def need(tool):
    """The path of `tool` on PATH. Without it the test cannot run: under
    CI=true that fails the test, elsewhere it is skipped."""
    found = shutil.which(tool)
    if found is None:
        if os.environ.get("CI") == "true":
            raise SystemExit("%s is required when CI=true" % tool)
        print("%s missing: skipped" % tool)
        sys.exit(SKIPPED)
    return found


def wait_until(condition, what, timeout=WAIT):
    """Polls `condition` until it gives a true value, which is returned."""
    deadline = time.time() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.time() >= deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


class Terminal:
    def __init__(self, width=100, height=30, shell="bash"):
        need(shell)
        need("tmux")
        self.root = tempfile.mkdtemp(prefix="tolvane-tty-")
        self.socket = os.path.join(self.root, "tmux.sock")
        self.name = "t"
        try:
            self.tmux("new-session", "-d", "-s", self.name, "-x", str(width), "-y", str(height),
                      "env -i PATH=/usr/bin:/bin HOME=%s TERM=xterm TZ=UTC PS1='$ ' %s" % (self.root, SHELLS[shell]))
            self.wait_for("$")
        except BaseException:
            self.close()
            raise

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True).stdout

    def send(self, *keys):
        self.tmux("send-keys", "-t", self.name, *keys)

    def type(self, text):
        self.tmux("send-keys", "-t", self.name, "-l", text)

    def clear(self):
        """Clears the screen through the shell and waits until it is clear,
        so that nothing shown before can be taken for what comes next."""
        self.clears = getattr(self, "clears", 0) + 1
        mark = "cleared-%d" % self.clears
        self.type("clear; echo %s\n" % mark)
        wait_until(lambda: mark in [line.strip() for line in self.screen().splitlines()], "the screen cleared")

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", self.name)

    def history(self):
        """The screen with the lines that scrolled off it."""
        return self.tmux("capture-pane", "-p", "-t", self.name, "-S", "-5000")

    @staticmethod
    def _showing(captured, text, count=1):
        """One capture of the pane, when it holds `text` `count` times."""
        return captured if captured.count(text) >= count else None

    def wait_for(self, text, timeout=WAIT):
        try:
            return wait_until(lambda: self._showing(self.screen(), text), repr(text), timeout)
        except AssertionError as e:
            raise AssertionError("%s; screen:\n%s" % (e, self.screen()))

    def wait_for_count(self, text, count, timeout=WAIT):
        """Waits until the history holds `text` at least `count` times."""
        try:
            return wait_until(lambda: self._showing(self.history(), text, count), "%d times %r" % (count, text),
                              timeout)
        except AssertionError as e:
            raise AssertionError("%s; screen:\n%s" % (e, self.history()))

    def record(self, path):
        """From now on every byte the terminal receives is appended to
        `path`, as the terminal's own output processing sent it."""
        self.tmux("pipe-pane", "-o", "-t", self.name, "cat >> %s" % shlex.quote(path))

    def stop_recording(self):
        self.tmux("pipe-pane", "-t", self.name)

    def pane_tty(self):
        return self.tmux("display-message", "-p", "-t", self.name, "#{pane_tty}").strip()

    def cursor(self):
        """The cursor's column and row, from 0."""
        x, y = self.tmux("display-message", "-p", "-t", self.name, "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def resize(self, width, height):
        self.tmux("resize-window", "-t", self.name, "-x", str(width), "-y", str(height))

    def shell_pid(self):
        return int(self.tmux("list-panes", "-t", self.name, "-F", "#{pane_pid}").split()[0])

    def program_pid(self):
        """The program the pane's shell started (other tests may run the
        same binary at the same time, so it is found by its parent)."""
        shell = self.shell_pid()

        def child():
            found = children(shell)
            return found[0] if len(found) == 1 else None
        return wait_until(child, "the program under the shell")

    def close(self):
        """Ends the tmux server and every process under it, then removes the
        scratch tree: a hung-up shell writes its history there as it ends,
        and the program may still be running when a test failed."""
        found = subprocess.run(["tmux", "-S", self.socket, "display-message", "-p", "#{pid}"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
        processes = process_tree(int(found[0])) if found else []
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        try:
            wait_until(lambda: not any(running(pid) for pid in processes), "the terminal's processes to end")
        finally:
            for pid in filter(running, processes):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            shutil.rmtree(self.root)


def children(parent):
    """The processes whose parent is `parent`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = open("/proc/%s/stat" % entry).read()
        except OSError:
            continue
        # pid (comm) state ppid ...: comm may hold spaces and parentheses.
        if int(stat[stat.rindex(")") + 2:].split()[1]) == parent:
            found.append(int(entry))
    return found


def process_tree(pid):
    """`pid` and the processes under it."""
    found = [pid]
    for child in children(pid):
        found += process_tree(child)
    return found


def running(pid):
    """True while process `pid` runs: neither gone nor a zombie, which a
    process that is not our child stays until its own parent reaps it."""
    try:
        stat = open("/proc/%d/stat" % pid).read()
    except OSError:
        return False
    return stat[stat.rindex(")") + 2] != "Z"


def gone(pid):
    """True once process `pid` has ended (and been reaped by its shell)."""
    return not os.path.exists("/proc/%d" % pid)


def check(condition, message):
    if not condition:
        raise AssertionError(message)
