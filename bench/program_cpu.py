#!/usr/bin/env python3
"""The built program's CPU, as a person uses it: started in a private desktop (the
end-to-end suite's: Xvfb, a window manager, the accessibility bus, a fresh HOME), signed
in by itself as the demo user alice, the tutorial closed.

Idle: over a quiet stretch (a minute unless told) with the main window showing and
nothing touching the program, the CPU the whole program used, how often its main thread
woke (its voluntary context switches and the times it was scheduled, from
/proc/<pid>/task/<pid>/status and schedstat) and how many threads were created and
ended (the task list, sampled every 50 ms).

Calls: the demo's answering test line typed in the dial bar and Return, the call
ended from the call stack once it is connected, one call after the other. The driver
finds controls by walking the accessibility tree, which costs the program CPU of its
own: the same walks are then made again with no call, and their CPU is taken off, so
that the figure is the call's own.

Usage: tests/run-isolated /usr/bin/python3 bench/program_cpu.py PROGRAM [--idle-seconds S] [--calls N]"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from desktop import Desktop, StepFailed  # noqa: E402

ANSWERING_NUMBER = "5000"
TICKS = os.sysconf("SC_CLK_TCK")


def process_cpu(pid):
    """User and system CPU of the whole process so far, in seconds."""
    with open(f"/proc/{pid}/stat", encoding="utf-8") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def main_thread(pid):
    """The main thread's voluntary and involuntary context switches and the times it was
    scheduled."""
    switches = {}
    with open(f"/proc/{pid}/task/{pid}/status", encoding="utf-8") as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"):
                switches[key] = int(value)
    with open(f"/proc/{pid}/task/{pid}/schedstat", encoding="utf-8") as schedstat:
        slices = int(schedstat.read().split()[2])
    return switches["voluntary_ctxt_switches"], switches["nonvoluntary_ctxt_switches"], slices


def tasks(pid):
    try:
        return set(os.listdir(f"/proc/{pid}/task"))
    except OSError:
        return set()


def idle_figures(pid, seconds):
    """CPU, main-thread wake-ups and threads created and ended over a quiet stretch."""
    cpu = process_cpu(pid)
    voluntary, involuntary, slices = main_thread(pid)
    seen = tasks(pid)
    first = set(seen)
    created = set()
    ended = set()
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        time.sleep(0.05)
        now = tasks(pid)
        created |= now - seen
        ended |= seen - now
        seen |= now
    elapsed = time.monotonic() - start
    cpu = process_cpu(pid) - cpu
    after = main_thread(pid)
    minute = 60.0 / elapsed
    return {
        "CPU per minute (s)": cpu * minute,
        "main-thread wake-ups per second": (after[0] - voluntary) / elapsed,
        "main-thread runs per second (schedstat)": (after[2] - slices) / elapsed,
        "main-thread preemptions per second": (after[1] - involuntary) / elapsed,
        "threads created per minute": len(created) * minute,
        "threads ended per minute": len((ended | (first - tasks(pid)))) * minute,
    }


class CountingDriver:
    """The driver, counting the tree walks it makes."""

    def __init__(self, d):
        self.d = d
        self.walks = 0
        original = d.find_all

        def counted(*args, **kwargs):
            self.walks += 1
            return original(*args, **kwargs)

        d.find_all = counted


def place_and_end_a_call(d, driver):
    field = d.wait_for("the dial bar", role="text", name="Search or dial")
    d.type_into(field, ANSWERING_NUMBER)
    d.key(driver.KEY_RETURN)
    d.wait_for("the connected call's hold button", role="push button", contains="hold", seconds=30)
    d.press(d.wait_for("the call's end button", role="push button", contains="end call", seconds=10))
    d.wait_until("the call to leave the call stack", lambda: not d.find_all(role="push button", contains="end call"),
                 15)


def main():
    program = sys.argv[1]
    idle_seconds = 60
    calls = 10
    if "--idle-seconds" in sys.argv:
        idle_seconds = float(sys.argv[sys.argv.index("--idle-seconds") + 1])
    if "--calls" in sys.argv:
        calls = int(sys.argv[sys.argv.index("--calls") + 1])
    desktop = Desktop(program)
    rows = []
    d = None
    try:
        desktop.start_display()
        import driver  # noqa: E402 (needs the display)

        d = driver.Driver(desktop)
        desktop.start_program("--sign-in-as", "alice")
        pid = desktop.app.pid
        print(f"program pid {pid}", flush=True)
        d.step = "the tutorial of the first start"
        d.press(d.wait_for("SKIP TUTORIAL", role="push button", name="SKIP TUTORIAL", seconds=90))
        # Sign-in's own work settles before the quiet stretch.
        time.sleep(15)
        if idle_seconds > 0:
            d.step = "idle"
            for name, value in idle_figures(pid, idle_seconds).items():
                rows.append((f"idle: {name}", value))
        if calls:
            counting = CountingDriver(d)
            d.step = "a first call (warms up)"
            place_and_end_a_call(d, driver)
            time.sleep(3)
            counting.walks = 0
            cpu = process_cpu(pid)
            started = time.monotonic()
            for number in range(1, calls + 1):
                d.step = f"call {number} of {calls} placed and ended"
                place_and_end_a_call(d, driver)
            time.sleep(3)
            gross = process_cpu(pid) - cpu
            seconds = time.monotonic() - started
            walks = counting.walks
            # The same walks and the same time without a call: the driver's own share.
            d.step = "the driver's walks without a call"
            cpu = process_cpu(pid)
            started = time.monotonic()
            for _ in range(walks):
                d.find_all(role="push button", contains="end call")
            remaining = seconds - (time.monotonic() - started)
            if remaining > 0:
                time.sleep(remaining)
            lookups = process_cpu(pid) - cpu
            rows.append(("calls: CPU per call with the driver's walks (s)", gross / calls))
            rows.append(("calls: the driver's walks alone, per call (s)", lookups / calls))
            rows.append(("calls: CPU per placed-and-ended call (s)", (gross - lookups) / calls))
    except StepFailed as failure:
        step = getattr(d, "step", "?") if d else "?"
        print(f"failed at {step}: {failure}\n{desktop.log_tail()}", file=sys.stderr)
        return 1
    finally:
        desktop.stop()
    for name, value in rows:
        print(f"{name:<62} {value:10.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
