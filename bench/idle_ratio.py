#!/usr/bin/env python3
"""The program's idle figures beside the floor's, taken in turns so that both see the same
machine: in one private desktop (the end-to-end suite's: Xvfb, a window manager, the
accessibility bus), each round runs the bare Qt Widgets window for a quiet stretch, ends
it, then starts the program in a fresh HOME signed in by itself as the demo user alice,
closes the tutorial, lets sign-in's own work settle and takes the same stretch. For each: the CPU per minute of the whole process, and the wake-ups per second
(voluntary context switches) of all its threads and of its main thread. The medians of
the rounds are printed with the program's ratio to the floor.

Pin it as the figures are read, e.g. `taskset -c 2,3 tests/run-isolated ...`.

Usage: tests/run-isolated /usr/bin/python3 bench/idle_ratio.py PROGRAM FLOOR [--rounds N]
       [--idle-seconds S] [--settle-seconds S]"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from desktop import Desktop, StepFailed  # noqa: E402
from program_cpu import process_cpu, start_signed_in  # noqa: E402


def switches(pid):
    """The voluntary context switches of each of the process's threads, by thread id."""
    counts = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return counts
    for tid in tids:
        try:
            with open(f"/proc/{pid}/task/{tid}/status", encoding="utf-8") as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches"):
                        counts[tid] = int(line.split()[1])
        except OSError:
            continue
    return counts


def quiet_stretch(pid, seconds):
    """CPU ms per minute, all threads' and the main thread's wake-ups per second."""
    cpu, before = process_cpu(pid), switches(pid)
    started = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - started
    cpu, after = process_cpu(pid) - cpu, switches(pid)
    every = sum(count - before.get(tid, 0) for tid, count in after.items())
    main = after.get(str(pid), 0) - before.get(str(pid), 0)
    return cpu * 1000.0 * 60.0 / elapsed, every / elapsed, main / elapsed


def floor_round(desktop, floor, seconds):
    process = subprocess.Popen([floor], env=desktop.environment(), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    try:
        time.sleep(3)
        return quiet_stretch(process.pid, seconds)
    finally:
        process.kill()
        process.wait()


def program_round(desktop, seconds, settle):
    """The program in a fresh home of its own, signed in, the tutorial closed."""
    desktop.home = tempfile.mkdtemp(prefix="lorimel-idle-")
    desktop.log_path = os.path.join(desktop.home, "program.log")
    start_signed_in(desktop)
    try:
        time.sleep(settle)
        return quiet_stretch(desktop.app.pid, seconds)
    finally:
        desktop.app.kill()
        desktop.app.wait()
        shutil.rmtree(desktop.home, ignore_errors=True)


def option(name, default):
    return float(sys.argv[sys.argv.index(name) + 1]) if name in sys.argv else default


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, floor = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(option("--rounds", 3))
    seconds = option("--idle-seconds", 60)
    settle = option("--settle-seconds", 15)
    figures = {"floor": [], "program": []}
    # One display and accessibility bus for every round, as a desktop session has.
    desktop = Desktop(program)
    try:
        desktop.start_display()
        start_display = desktop.start_display
        desktop.start_display = lambda *arguments: None
        for number in range(rounds):
            try:
                figures["floor"].append(floor_round(desktop, floor, seconds))
                figures["program"].append(program_round(desktop, seconds, settle))
            except StepFailed as failure:
                print(f"round {number} failed: {failure}", file=sys.stderr)
                return 1
            print(f"round {number}: floor " + " ".join(f"{v:.2f}" for v in figures["floor"][-1]) + "; program " +
                  " ".join(f"{v:.2f}" for v in figures["program"][-1]), flush=True)
        desktop.start_display = start_display
    finally:
        desktop.stop()
    names = ("CPU per minute (ms)", "all threads' wake-ups per second", "main thread's wake-ups per second")
    print(f"{'median of ' + str(rounds) + ' rounds':<36} {'floor':>8} {'program':>8} {'ratio':>7}")
    for index, name in enumerate(names):
        low = statistics.median(run[index] for run in figures["floor"])
        high = statistics.median(run[index] for run in figures["program"])
        ratio = f"{high / low:7.2f}" if low > 0 else "      -"
        print(f"{name:<36} {low:8.2f} {high:8.2f} {ratio}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
