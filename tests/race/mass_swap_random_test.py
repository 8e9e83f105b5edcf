#!/usr/bin/env python3
"""The races of mass_swap_test drawn at random, for a few seconds.

Each trial draws a command, whether and how C:\\SUB changes before its key
(mass_scenario.EVENTS) and whether and how it changes while one of its
questions waits, any of them; the case variant of its name too, for the
commands that come back to it by that name. What must hold is what
mass_scenario says: after an event the command is refused and nothing
changes any more; with no event it does its work.

The seed is printed; TOLVANE_RACE_SEED=<seed> runs the same trials again.
"""

import os
import random
import sys
import time

import mass_scenario

SECONDS = 4.0
MIN_TRIALS = 8


def draw(rng):
    command = rng.choice(mass_scenario.COMMANDS)
    events = list(mass_scenario.EVENTS) + ([mass_scenario.VARIANT] if command.comes_back else [])
    before_key = rng.choice(events) if rng.random() < 0.5 else None
    at_question = None
    if rng.random() < 0.7:
        at_question = (rng.randrange(len(command.questions)), rng.choice(events))
    return command, before_key, at_question


def main():
    binary = os.path.abspath(sys.argv[1])
    seed = int(os.environ.get("TOLVANE_RACE_SEED", str(time.time_ns() % 10**9)))
    rng = random.Random(seed)
    print("seed %d" % seed)
    deadline = time.monotonic() + SECONDS
    trials = 0
    while trials < MIN_TRIALS or time.monotonic() < deadline:
        command, before_key, at_question = draw(rng)
        trials += 1
        problems, screen = mass_scenario.run_trial(binary, command, before_key, at_question)
        if problems:
            print("trial %d (seed %d): %s, before the key %s, at question %s: %s\n%s" %
                  (trials, seed, command.name, before_key, at_question, "; ".join(problems), screen))
            return 1
    print("%d trials held" % trials)
    return 0


if __name__ == "__main__":
    sys.exit(main())
