#!/usr/bin/env python3
"""The built program's CPU, as a person uses it: started in a private desktop (the
end-to-end suite's: Xvfb, a window manager, the accessibility bus, a fresh HOME), signed
in by itself as the demo user alice, the tutorial closed.

Idle: over a quiet stretch (a minute unless told) with the main window showing and
nothing touching the program, the CPU the whole program used, how often its main thread
woke (its voluntary context switches and the times it was scheduled, from
/proc/<pid>/task/<pid>/status and schedstat) and how many threads were created and
ended (the task list, sampled every 50 ms).

Calls: the demo's answering test line put in the dial bar and Return, the call ended
from the call stack once it is connected, one call after the other. The driver finds
controls by walking the accessibility tree, which costs the program CPU of its own: it
looks once a second only, and the same walks over the same time are then made again
with no call, and their CPU taken off, so that the figure is the call's own. The floor,
the same call through the SDK stand-in alone, is BM_FloorCallPlacedAndEndedThroughTheSdk
of lorimel_bench.

The quiet stretch begins 15 s after the tutorial closed (--settle-seconds S for another
wait: after sign-in the program still does delayed work of its own, a presence
subscription 55 s in and what the server answers to it, which a later stretch leaves out).

Usage: tests/run-isolated /usr/bin/python3 bench/program_cpu.py PROGRAM [--idle-seconds S] [--calls N]
       [--settle-seconds S]"""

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


def thread_name(pid, tid):
    try:
        with open(f"/proc/{pid}/task/{tid}/comm", encoding="utf-8") as comm:
            return comm.read().strip()
    except OSError:
        return "?"


def every_thread_switches(pid):
    """The voluntary context switches of each of the process's threads, by thread id."""
    counts = {}
    for tid in tasks(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/status", encoding="utf-8") as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches"):
                        counts[tid] = int(line.split()[1])
        except OSError:
            continue
    return counts


def resident_mib(pid):
    with open(f"/proc/{pid}/smaps_rollup", encoding="utf-8") as rollup:
        for line in rollup:
            if line.startswith("Rss:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def idle_figures(pid, seconds):
    """CPU, main-thread wake-ups and threads created and ended over a quiet stretch; the
    names of the threads that ended are printed."""
    cpu = process_cpu(pid)
    voluntary, involuntary, slices = main_thread(pid)
    every_before = every_thread_switches(pid)
    seen = tasks(pid)
    first = set(seen)
    names = {tid: thread_name(pid, tid) for tid in seen}
    created = set()
    ended = set()
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        time.sleep(0.05)
        now = tasks(pid)
        for tid in now - seen:
            names[tid] = thread_name(pid, tid)
        created |= now - seen
        ended |= seen - now
        seen |= now
    elapsed = time.monotonic() - start
    cpu = process_cpu(pid) - cpu
    after = main_thread(pid)
    every_after = every_thread_switches(pid)
    every = sum(count - every_before.get(tid, 0) for tid, count in every_after.items())
    minute = 60.0 / elapsed
    gone = ended | (first - tasks(pid))
    if gone:
        print("threads that ended: " + ", ".join(sorted(names.get(tid, "?") for tid in gone)), flush=True)
    return {
        "CPU per minute (s)": cpu * minute,
        "main-thread wake-ups per second": (after[0] - voluntary) / elapsed,
        "all threads' wake-ups per second": every / elapsed,
        "main-thread runs per second (schedstat)": (after[2] - slices) / elapsed,
        "main-thread preemptions per second": (after[1] - involuntary) / elapsed,
        "threads created per minute": len(created) * minute,
        "threads ended per minute": len(gone) * minute,
        "RSS at the end (MiB)": resident_mib(pid),
    }


def start_signed_in(desktop, arguments=("--sign-in-as", "alice"), sign_in=None):
    """The program started in the desktop (its display started) and signed in, by itself
    or through sign_in(d) at its first start, the tutorial closed; answers the driver."""
    desktop.start_display()
    import driver  # noqa: E402 (needs the display)

    d = driver.Driver(desktop)
    desktop.start_program(*arguments)
    print(f"program pid {desktop.app.pid}", flush=True)
    if sign_in:
        sign_in(d)
    d.step = "the tutorial of the first start"
    d.press(d.wait_for("SKIP TUTORIAL", role="push button", name="SKIP TUTORIAL", seconds=90))
    return d


def failed(desktop, d, failure):
    """Prints the failed step with the program's log; answers the exit status."""
    step = getattr(d, "step", "?") if d else "?"
    print(f"failed at {step}: {failure}\n{desktop.log_tail()}", file=sys.stderr)
    return 1


def push_buttons(d):
    """The names of the shown push buttons, in one walk of the tree."""
    return [node.name or "" for node in d.find_all(role="push button")]


def wait_with_few_walks(d, what, condition, seconds):
    """Waits for what one walk a second shows, so that the driver's own walks cost the
    program little beside the call."""
    deadline = time.monotonic() + seconds
    walks = 0
    while True:
        time.sleep(1.0)
        walks += 1
        if condition(push_buttons(d)):
            return walks
        if time.monotonic() > deadline:
            d.fail(f"{what} within {seconds} s")


def place_and_end_a_call(d, driver, field):
    """One call: the number put in the dial bar and Return, the call in the call stack until
    it is connected (its hold button shows), ended there. Answers the walks it made."""
    field.queryEditableText().setTextContents(ANSWERING_NUMBER)
    d.focus(field)
    d.key(driver.KEY_RETURN)
    walks = wait_with_few_walks(d, "the call to connect",
                                lambda names: any("hold" in name.lower() for name in names), 30)
    ends = d.find_all(role="push button", contains="end call")
    walks += 1
    if not ends:
        d.fail("the connected call has no end button")
    d.press(ends[0])
    walks += wait_with_few_walks(d, "the call to leave the call stack",
                                 lambda names: not any("end call" in name.lower() for name in names), 15)
    return walks


def main():
    program = sys.argv[1]
    idle_seconds = 60
    calls = 10
    if "--idle-seconds" in sys.argv:
        idle_seconds = float(sys.argv[sys.argv.index("--idle-seconds") + 1])
    if "--calls" in sys.argv:
        calls = int(sys.argv[sys.argv.index("--calls") + 1])
    settle_seconds = 15.0
    if "--settle-seconds" in sys.argv:
        settle_seconds = float(sys.argv[sys.argv.index("--settle-seconds") + 1])
    desktop = Desktop(program)
    rows = []
    d = None
    try:
        d = start_signed_in(desktop)
        import driver  # noqa: E402 (loaded once the display runs)

        pid = desktop.app.pid
        # Sign-in's own work settles before the quiet stretch.
        time.sleep(settle_seconds)
        if idle_seconds > 0:
            d.step = "idle"
            for name, value in idle_figures(pid, idle_seconds).items():
                rows.append((f"idle: {name}", value))
        if calls:
            field = d.wait_for("the dial bar", role="text", name="Search or dial")
            d.step = "a first call (warms up)"
            place_and_end_a_call(d, driver, field)
            time.sleep(3)
            walks = 0
            cpu = process_cpu(pid)
            started = time.monotonic()
            for number in range(1, calls + 1):
                d.step = f"call {number} of {calls} placed and ended"
                walks += place_and_end_a_call(d, driver, field)
            gross = process_cpu(pid) - cpu
            seconds = time.monotonic() - started
            # The same walks and the same time without a call: the driver's and the idle
            # program's share.
            d.step = "the driver's walks without a call"
            cpu = process_cpu(pid)
            started = time.monotonic()
            for _ in range(walks):
                push_buttons(d)
                d.focus(field)
            remaining = seconds - (time.monotonic() - started)
            if remaining > 0:
                time.sleep(remaining)
            lookups = process_cpu(pid) - cpu
            rows.append(("calls: CPU per call with the driver's walks (s)", gross / calls))
            rows.append(("calls: the driver's walks alone, per call (s)", lookups / calls))
            rows.append(("calls: CPU per placed-and-ended call (s)", (gross - lookups) / calls))
    except StepFailed as failure:
        return failed(desktop, d, failure)
    finally:
        desktop.stop()
    for name, value in rows:
        print(f"{name:<62} {value:10.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
