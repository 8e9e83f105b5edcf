#!/usr/bin/env python3
"""The transcripts of the commands that lean on a Linux-only host call,
run with the host refusing that call as a seccomp filter does (ENOSYS for
some, EPERM for others), and then with every such call refused: each
transcript reads as it does without the refusal, its checks pass, and the
program was seen to ask for the call and be refused. (No transcript is
long enough for a directory to be watched: the unit tests of the name
index run with the host refusing its watches.) Last, with renameat2
refused and no link made either, 'R' refuses a file's new name with its
message rather than rename it in a way that could replace a file.

Usage: refused_calls_test.py <tolvane> <fault shim>"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(HERE, "..", "e2e")
BINARY, SHIM = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

# Each call as the fault injector names it, how the host refuses it, and
# the transcripts whose commands make it.
CALLS = [
    ("openat2", "ENOSYS", ["core_deep_path", "copy_outside_link", "find_tree"]),
    ("getxattrat", "EPERM", ["rename_attributes", "delete_erase"]),
    ("statx", "ENOSYS", ["delete_aliases", "core_ambiguous_names"]),
    ("renameat2", "EPERM", ["rename_file", "rename_mkdir"]),
    ("O_TMPFILE", "ENOSYS", ["copy_command", "squeeze_command", "zoom_extract"]),
    ("copy_file_range", "ENOSYS", ["copy_command", "copy_host_name"]),
    ("memfd_create", "EPERM", ["core_browse", "core_too_many_files"]),
    ("fallocate", "ENOSYS", ["core_too_many_files"]),
    ("syncfs", "EPERM", ["copy_space_batch", "tag_totals_after_copy"]),
    ("getdents64", "ENOSYS", ["core_browse", "find_tree"]),
    ("getrandom", "EPERM", ["copy_command", "squeeze_command"]),
]
PORTABLE = os.environ.get("TOLVANE_BUILD_PORTABLE") == "1"


def run(transcript, refuse, errno_name, log):
    """The transcript's run with `refuse` refused: its exit status and what
    it printed."""
    env = ["LD_PRELOAD=" + SHIM, "FAULT_REFUSE=" + refuse, "FAULT_REFUSE_ERRNO=" + errno_name, "FAULT_LOG=" + log]
    asan = os.environ.get("ASAN_OPTIONS", "")
    env.append("ASAN_OPTIONS=" + (asan + ":" if asan else "") + "verify_asan_link_order=0")
    r = subprocess.run([sys.executable, os.path.join(E2E, "run_transcript.py"), BINARY,
                        os.path.join(E2E, transcript + ".t")] + ["--env=" + e for e in env],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    return r.returncode, r.stdout.decode("latin-1")


def refused_calls(log):
    if not os.path.exists(log):
        return set()
    return {line.split()[1] for line in open(log).read().splitlines() if line.startswith("refused ")}


def rename_without_links(work, failures):
    """renameat2 refused, and links refused as on a file system that has
    none: no rename can promise not to replace, so 'R' refuses with its
    message and both names stay as they were. (A directory still moves,
    onto an empty directory made for it.)"""
    c = os.path.join(work, "norename")
    os.makedirs(os.path.join(c, "dir"))
    with open(os.path.join(c, "a.txt"), "wb") as f:
        f.write(b"a")
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": work, "TZ": "UTC", "TOLVANE_DRIVE_C": c,
           "LD_PRELOAD": SHIM, "FAULT_REFUSE": "renameat2", "FAULT_REFUSE_ERRNO": "EPERM", "FAULT_LINK": "EPERM"}
    asan = os.environ.get("ASAN_OPTIONS", "")
    env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "verify_asan_link_order=0"
    r = subprocess.run([BINARY], input=b"Rb.txt\r Rmoved\rX", cwd=c, env=env, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=60)
    screen = r.stdout.decode("latin-1")
    if r.returncode != 0 or screen.count("File cannot be renamed!") != 1:
        failures.append("rename without links: not one refusal:\n%s" % screen)
    names = sorted(os.listdir(c))
    if names != ["a.txt", "moved"] or open(os.path.join(c, "a.txt"), "rb").read() != b"a":
        failures.append("rename without links: C: holds %s" % names)


def main():
    failures = []
    runs = 0
    with tempfile.TemporaryDirectory(prefix="tolvane-refused-") as work:
        every = sorted({t for _, _, transcripts in CALLS for t in transcripts})
        cases = [(call, errno_name, transcripts) for call, errno_name, transcripts in CALLS]
        cases += [("all", "EPERM", every), ("all", "ENOSYS", every)]
        for call, errno_name, transcripts in cases:
            asked = set()
            for transcript in transcripts:
                runs += 1
                log = os.path.join(work, "%d.log" % runs)
                status, output = run(transcript, call, errno_name, log)
                asked |= refused_calls(log)
                if status != 0:
                    failures.append("%s refused (%s), %s:\n%s" % (call, errno_name, transcript, output))
            # A build without the Linux calls never asks for them.
            wanted = {c for c, _, _ in CALLS} if call == "all" else {call}
            if PORTABLE and asked:
                failures.append("%s: the portable build asked for %s" % (call, sorted(asked)))
            if not PORTABLE and not wanted <= asked:
                failures.append("%s: never asked for %s in %s" % (call, sorted(wanted - asked), transcripts))
        rename_without_links(work, failures)
        runs += 1
    if failures:
        print("\n".join(failures))
        return 1
    print("%d runs with host calls refused: every transcript as without" % runs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
