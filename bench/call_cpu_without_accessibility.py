#!/usr/bin/env python3
"""The CPU of a placed-and-ended call with no accessibility client at all: the program
runs in the end-to-end suite's private desktop with its accessibility bridge off (none of
the variables that turn it on), signed in by itself as the demo user alice, and is driven
the way a person with a mouse and a keyboard drives it, through the X server (xdotool):
the tutorial closed through the window manager, a click in the dial bar, the demo's
answering test line typed and Return, and once it has answered a click on the call
stack's end button. Nothing reads the program's accessibility tree, so what the figure
holds is the program's own work for the call.

The screen positions are those of the first start's window layout on the desktop's
1280x1024 screen (the main window where the window manager first puts it); the script
checks in the program's log file that every call was ended.

Per call: the program's CPU from the click in the dial bar to a few seconds after the end
button, less what the program uses idle over the same time (measured just before, with
nothing touching it).

With --perf FILE the counted calls are also sampled with perf (call graphs from DWARF) into
FILE, for `perf report -i FILE`; the sampling costs CPU of its own, so the figures of such a
run are not the call's.

Usage: tests/run-isolated /usr/bin/python3 bench/call_cpu_without_accessibility.py PROGRAM [--calls N]
       [--perf FILE]"""

import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)

from desktop import Desktop, StepFailed  # noqa: E402
from program_cpu import ANSWERING_NUMBER, process_cpu  # noqa: E402

# Where the first start puts the dial bar's field and, during a call, the call stack's
# end button (absolute screen positions).
DIAL_FIELD = (240, 542)
END_BUTTON = (544, 953)
# The test line answers about 2.3 s after the call is placed.
CONNECT_SECONDS = 5.0
SETTLE_SECONDS = 3.0
# A line the program's log file has once for every call ended from the call stack.
ENDED_MARK = "endCallWithId"


class WithoutAccessibility(Desktop):
    def environment(self):
        env = super().environment()
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        env.pop("QT_ACCESSIBILITY", None)
        return env


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, timeout=20)


def visible_windows(desktop):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(desktop.app.pid), "--name", "."],
                           capture_output=True, text=True)
    names = []
    for window in found.stdout.split():
        name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True)
        names.append(name.stdout.strip())
    return names


def wait_for_window(desktop, title, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if title in visible_windows(desktop):
            return
        time.sleep(1.0)
    raise StepFailed(f"no window '{title}' within {seconds} s")


def click(position):
    xdotool("mousemove", str(position[0]), str(position[1]), "click", "1")


def place_and_end_a_call():
    click(DIAL_FIELD)
    time.sleep(0.5)
    xdotool("type", "--delay", "40", ANSWERING_NUMBER)
    xdotool("key", "Return")
    time.sleep(CONNECT_SECONDS)
    click(END_BUTTON)
    time.sleep(SETTLE_SECONDS)


def log_count(desktop, text):
    path = os.path.join(desktop.home, ".local/share/Lorimel/Logs/Vornu Lorimel.log")
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            return sum(1 for line in log if text in line)
    except OSError:
        return 0


def main():
    program = sys.argv[1]
    calls = 10
    if "--calls" in sys.argv:
        calls = int(sys.argv[sys.argv.index("--calls") + 1])
    profile = None
    if "--perf" in sys.argv:
        profile = sys.argv[sys.argv.index("--perf") + 1]
    desktop = WithoutAccessibility(program)
    recorder = None
    rows = []
    try:
        desktop.start_display()
        desktop.start_program("--sign-in-as", "alice")
        pid = desktop.app.pid
        print(f"program pid {pid}", flush=True)
        wait_for_window(desktop, "Tutorial", 90)
        desktop.close_window("Tutorial")
        # Sign-in's own work settles.
        time.sleep(15)
        # A first call warms up.
        place_and_end_a_call()
        per_call = CONNECT_SECONDS + SETTLE_SECONDS + 0.5
        # The program idle over as long as the calls take.
        cpu = process_cpu(pid)
        started = time.monotonic()
        time.sleep(per_call * calls)
        idle = (process_cpu(pid) - cpu) / (time.monotonic() - started)
        ended_before = log_count(desktop, ENDED_MARK)
        if profile:
            recorder = subprocess.Popen(["perf", "record", "-q", "-F", "2000", "--call-graph", "dwarf,32768",
                                         "-p", str(pid), "-o", profile], stdout=subprocess.DEVNULL)
            time.sleep(1.0)
        cpu = process_cpu(pid)
        started = time.monotonic()
        for _ in range(calls):
            place_and_end_a_call()
        gross = process_cpu(pid) - cpu
        seconds = time.monotonic() - started
        if recorder:
            recorder.send_signal(signal.SIGINT)
            recorder.wait(timeout=120)
            recorder = None
        ended = log_count(desktop, ENDED_MARK) - ended_before
        if ended < calls:
            raise StepFailed(f"{ended} of {calls} calls ended in the log ('{ENDED_MARK}')")
        rows.append(("idle CPU per second (s)", idle))
        rows.append(("calls: CPU per call with the idle share (s)", gross / calls))
        rows.append(("calls: CPU per placed-and-ended call (s)", (gross - idle * seconds) / calls))
    except StepFailed as failure:
        print(f"failed: {failure}\n{desktop.log_tail()}", file=sys.stderr)
        return 1
    finally:
        if recorder:
            recorder.kill()
        desktop.stop()
    for name, value in rows:
        print(f"{name:<62} {value:10.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
