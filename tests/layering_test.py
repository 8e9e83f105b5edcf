#!/usr/bin/env python3
"""The folders of the program and which may use which, read from the
#include lines of every product file. The folders stand in one order,

    platform <- core <- squeeze <- arc <- fileops

and a file may include files of its own folder and of the folders to its
left only, so no two folders can need each other. Outside platform/ no host
header is included: only the C++ standard library's, and the compiler's
intrinsics. The DOS rules in platform/rules/ hold no host call: they
include the standard library, each other and the host-neutral headers of
platform/ (RULES_MAY_USE, which include only the standard library), and
nothing of the host layer. Any other include fails the test with a line that names the
file and what it includes; a cycle between folders is named with the
includes that make it.

The checker is first run on small trees made here, one for each way a file
can break the order, so that it is seen to catch each.

Usage: layering_test.py [source tree]   (default: the tree this file is in)"""

import os
import re
import sys
import tempfile

ORDER = ["platform", "core", "squeeze", "arc", "fileops"]
SOURCE_ENDINGS = (".cpp", ".h")
# Headers that come with the compiler and say nothing of the host.
COMPILER_HEADERS = {"immintrin.h"}

# The DOS rules, and the headers of platform/ beside them that they may
# include: the DOS services' types and codes, the ASCII case pair.
RULES = os.path.join("platform", "rules") + os.sep
RULES_MAY_USE = {"platform/dos.h", "platform/ascii.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def product_files(root):
    """Every source file of the product folders, as "folder/name"."""
    files = []
    for folder in ORDER:
        directory = os.path.join(root, folder)
        if not os.path.isdir(directory):
            continue
        for dirpath, _, names in os.walk(directory):
            for name in names:
                if name.endswith(SOURCE_ENDINGS):
                    files.append(os.path.relpath(os.path.join(dirpath, name), root))
    return sorted(files)


def includes_of(root, path):
    """(kind, name) of each #include line: kind '"' or '<'."""
    found = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for line in f:
            m = INCLUDE.match(line)
            if m:
                found.append((m.group(1), m.group(2)))
    return found


def is_standard_library(name):
    """A header of the C++ standard library: a bare name such as <cstdint>."""
    return re.fullmatch(r"[a-z_]+", name) is not None


def cycles_of(edges):
    """Each elementary cycle of the folder graph once, as a list of folders
    that starts with its smallest and ends before it comes round again."""
    found = set()

    def walk(start, folder, path):
        for target in sorted(edges.get(folder, {})):
            if target == start:
                found.add(tuple(path))
            elif target not in path and ORDER.index(target) > ORDER.index(start):
                walk(start, target, path + [target])

    for start in ORDER:
        walk(start, start, [start])
    return sorted(found)


def check(root):
    """The failures of the tree at `root`, one line each; none when every
    include keeps to the order."""
    failures = []
    # folder -> folder it includes -> the first "file includes name" seen
    edges = {}
    for path in product_files(root):
        folder = path.split(os.sep)[0]
        rules = path.startswith(RULES) or path.replace(os.sep, "/") in RULES_MAY_USE
        for kind, name in includes_of(root, path):
            if rules and not (is_standard_library(name) if kind == "<" else
                              name.startswith("platform/rules/") or name in RULES_MAY_USE):
                failures.append("%s includes %s%s%s: the DOS rules use only the standard library, each other and %s"
                                % (path, kind, name, ">" if kind == "<" else '"', ", ".join(sorted(RULES_MAY_USE))))
                continue
            if kind == "<":
                if folder != "platform" and not is_standard_library(name) and name not in COMPILER_HEADERS:
                    failures.append("%s includes the host header <%s>: only platform/ includes host headers"
                                    % (path, name))
                continue
            if "/" not in name:
                failures.append('%s includes "%s" without its folder' % (path, name))
                continue
            target = name.split("/")[0]
            if target not in ORDER:
                failures.append('%s includes "%s", which is in no folder of the program' % (path, name))
                continue
            if target == folder:
                continue
            edges.setdefault(folder, {}).setdefault(target, "%s includes %s" % (path, name))
            if ORDER.index(target) > ORDER.index(folder):
                failures.append("%s includes %s: %s/ may use only %s" % (
                    path, name, folder, ", ".join(f + "/" for f in ORDER[:ORDER.index(folder) + 1])))
    for cycle in cycles_of(edges):
        ring = list(cycle) + [cycle[0]]
        why = [edges[a][b] for a, b in zip(ring, ring[1:])]
        failures.append("folder cycle %s: %s" % (" -> ".join(ring), "; ".join(why)))
    return failures


def make_tree(directory, files):
    for path, text in files.items():
        full = os.path.join(directory, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


# A tree that keeps the order, then one change to it per case: the files
# it adds or replaces and a text each failure line must hold (none: the
# tree passes).
CLEAN = {
    "platform/dos.h": "#pragma once\n#include <cstdint>\n",
    "platform/files.cpp": '#include <sys/stat.h>\n#include "platform/dos.h"\n#include "platform/rules/names.h"\n',
    "platform/rules/names.h": '#pragma once\n#include <string>\n#include "platform/dos.h"\n',
    "platform/rules/names.cpp": '#include <cstring>\n#include "platform/rules/names.h"\n',
    "platform/ascii.h": '#pragma once\n#include <string>\n',
    "core/store.h": '#pragma once\n#include <string>\n#include "platform/dos.h"\n',
    "core/crc16.cpp": '#include <immintrin.h>\n#include "core/store.h"\n',
    "squeeze/unsqueeze.cpp": '#include "core/store.h"\n',
    "arc/member.cpp": '#include "squeeze/unsqueeze.h"\n#include "core/store.h"\n',
    "fileops/copy.cpp": '  #  include "arc/member.h"\n#include "fileops/copy.h"\n',
}
CASES = [
    ("the clean tree", {}, []),
    ("core includes arc", {"core/command_loop.cpp": '#include "arc/member.h"\n'},
     ["core/command_loop.cpp includes arc/member.h: core/ may use only platform/, core/",
      "folder cycle core -> arc -> core: core/command_loop.cpp includes arc/member.h; "
      "arc/member.cpp includes core/store.h",
      "folder cycle core -> arc -> squeeze -> core: core/command_loop.cpp includes arc/member.h; "
      "arc/member.cpp includes squeeze/unsqueeze.h; squeeze/unsqueeze.cpp includes core/store.h"]),
    ("squeeze and arc include each other",
     {"squeeze/unsqueeze.h": '#pragma once\n#include "arc/crc16.h"\n'},
     ["squeeze/unsqueeze.h includes arc/crc16.h: squeeze/ may use only platform/, core/, squeeze/",
      "folder cycle squeeze -> arc -> squeeze: squeeze/unsqueeze.h includes arc/crc16.h; "
      "arc/member.cpp includes squeeze/unsqueeze.h"]),
    ("platform includes core", {"platform/names.cpp": '#include "core/names.h"\n'},
     ["platform/names.cpp includes core/names.h: platform/ may use only platform/",
      "folder cycle platform -> core -> platform: platform/names.cpp includes core/names.h; "
      "core/store.h includes platform/dos.h"]),
    ("a host header outside platform", {"core/crc16.cpp": "#include <cpuid.h>\n#include <sys/platform/x86.h>\n"},
     ["core/crc16.cpp includes the host header <cpuid.h>", "core/crc16.cpp includes the host header <sys/platform/x86.h>"]),
    ("a C header outside platform", {"arc/member.cpp": "#include <string.h>\n"},
     ["arc/member.cpp includes the host header <string.h>"]),
    ("a DOS rule includes a host header or the host layer",
     {"platform/rules/names.cpp": '#include <sys/stat.h>\n#include <stdio.h>\n#include "platform/host_calls.h"\n'},
     ["platform/rules/names.cpp includes <sys/stat.h>: the DOS rules use only",
      "platform/rules/names.cpp includes <stdio.h>: the DOS rules use only",
      'platform/rules/names.cpp includes "platform/host_calls.h": the DOS rules use only']),
    ("a header the DOS rules use includes a host header",
     {"platform/dos.h": "#pragma once\n#include <sys/types.h>\n"},
     ["platform/dos.h includes <sys/types.h>: the DOS rules use only"]),
    ("a test file or a bare name", {"fileops/pager.cpp": '#include "tests/unit/test_support.h"\n#include "pager.h"\n'},
     ['fileops/pager.cpp includes "tests/unit/test_support.h", which is in no folder of the program',
      'fileops/pager.cpp includes "pager.h" without its folder']),
]


def self_check(scratch):
    """The checker against each case: exactly the failures the case names."""
    problems = []
    for n, (what, change, expected) in enumerate(CASES):
        tree = os.path.join(scratch, "case%d" % n)
        files = dict(CLEAN)
        files.update(change)
        make_tree(tree, files)
        got = check(tree)
        missing = [e for e in expected if not any(e in line for line in got)]
        extra = [line for line in got if not any(e in line for e in expected)]
        if missing or extra:
            problems.append("checker, %s: missing %r, unexpected %r" % (what, missing, extra))
    return problems


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    with tempfile.TemporaryDirectory() as scratch:
        problems = self_check(scratch)
    if not product_files(root):
        problems.append("no product files under %s" % root)
    problems += check(root)
    for line in problems:
        print(line)
    if problems:
        return 1
    print("ok: %d files keep to %s" % (len(product_files(root)), " <- ".join(ORDER)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
