#!/usr/bin/env python3
"""Each command that acts file by file in the logged directory ('E', 'M',
'Q', 'Y', 'D' of a directory, '.'), run while a second process moves that
directory away before the command key, or moves it away and puts a link
out of the drive in its place while a question waits, or both; and, for
the commands that come back to it by its DOS name after a look at the
destination, puts a link out of the drive beside it under that name.

The command must end with "Can't chdir" and change nothing after the
event: no file outside the drive deleted, changed or copied into DEST, and
none of the directory moved away (see mass_scenario). A link out of the
drive put in before the key is a directory the command may only read.
Each command also runs once with no event, and must then do its work.
"""

import os
import sys

import mass_scenario


def cases():
    for command in mass_scenario.COMMANDS:
        yield command, "no event", None, None
        yield command, "moved away before the key", "moved away", None
        yield command, "linked out before the key", "linked out", None
        for number, (question, _, _) in enumerate(command.questions):
            where = "at question %d (%s)" % (number + 1, question.decode().strip())
            yield command, "moved away before the key, linked out " + where, "moved away", (number, "linked out")
            yield command, "linked out " + where, None, (number, "linked out")
            if command.comes_back:
                yield command, mass_scenario.VARIANT + " " + where, None, (number, mass_scenario.VARIANT)


def main():
    binary = os.path.abspath(sys.argv[1])
    failed = 0
    count = 0
    for command, what, before_key, at_question in cases():
        count += 1
        problems, screen = mass_scenario.run_trial(binary, command, before_key, at_question)
        if problems:
            failed += 1
            print("%s, %s: %s\n%s" % (command.name, what, "; ".join(problems), screen))
    if failed:
        print("%d of %d cases failed" % (failed, count))
        return 1
    print("all %d cases held" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
