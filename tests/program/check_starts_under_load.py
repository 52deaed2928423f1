#!/usr/bin/env python3
"""The built program started again and again on a machine with every core busy: each
start signs in by itself ("--sign-in-as alice") in a private desktop (its own X server,
window manager, session bus, keyring and accessibility bus, a fresh HOME), shows its
first window, reaches the signed-in main window and quits through its Quit menu item
with status 0. A start that ends any other way (a signal, another status, a crash
capture, a sanitizer's report) fails the check, which then prints the signal, the crash
capture the program wrote, the backtrace of its core (through gdb, where it is
installed) and the end of its logs.

Usage: check_starts_under_load.py PROGRAM
  LORIMEL_LOAD_STARTS   how many starts (six unless told)
  LORIMEL_LOAD_WORKERS  busy processes beside the starts (twice the cores it may run on
                        unless told; 0 loads nothing, for a machine that is loaded already)
Each start has a session of its own through tests/run-isolated. Every start is made even
after one fails, and the check ends with a count of the starts that failed."""

import glob
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))

from desktop import TIME_FACTOR, Desktop, StepFailed  # noqa: E402

STARTS = int(os.environ.get("LORIMEL_LOAD_STARTS", "6"))
# The cores this check and the program it starts may run on (fewer than the machine has
# when it is pinned to some, as taskset does).
CORES = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else (os.cpu_count() or 2)
WORKERS = int(os.environ.get("LORIMEL_LOAD_WORKERS", str(2 * CORES)))
# The whole check stops by itself: the load it makes ends with it at the latest.
LOAD_SECONDS_PER_START = 120
CRASH_TEXTS = ("malloc", "double free", "corrupted", "Segmentation fault", "Aborted", "AddressSanitizer",
               "ThreadSanitizer", "UndefinedBehaviorSanitizer", "runtime error:", "terminate called",
               "ASSERT failure", "QFATAL", "Fatal:")


def files_under(home):
    for folder, _, names in os.walk(home):
        for name in names:
            yield os.path.join(folder, name)


def read(path, limit=None):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return ""
    return text if limit is None else text[-limit:]


def is_core(path):
    try:
        with open(path, "rb") as f:
            header = f.read(18)
    except OSError:
        return False
    # An ELF file of type ET_CORE (4), either byte order.
    return len(header) == 18 and header[:4] == b"\x7fELF" and header[16:18] in (b"\x04\x00", b"\x00\x04")


def cores_of(desktop, pid, started):
    """The core files the crashed start left: in its working folder (the home) or where the
    kernel's core pattern names; the pattern's handler when it hands cores to a program."""
    try:
        pattern = read("/proc/sys/kernel/core_pattern").strip()
    except OSError:
        pattern = "core"
    if pattern.startswith("|"):
        return [], f"the kernel hands cores to {pattern[1:].split()[0]}"
    places = [desktop.home]
    if pattern.startswith("/"):
        places.append(os.path.dirname(pattern))
    found = []
    for place in places:
        for path in glob.glob(os.path.join(place, "**", "core*"), recursive=True):
            try:
                fresh = os.path.getmtime(path) >= started
            except OSError:
                continue
            if fresh and is_core(path) and (place == desktop.home or str(pid) in os.path.basename(path)):
                found.append(path)
    return found, "" if found else f"no core was left (core pattern '{pattern}')"


def backtrace(program, core):
    if not shutil.which("gdb"):
        return "(gdb is not installed: no backtrace of the core)"
    done = subprocess.run(["gdb", "-batch", "-nx", "-ex", "set pagination off",
                           "-ex", "bt 40", "-ex", "thread apply all bt 12", program, core],
                          capture_output=True, text=True, timeout=240, stdin=subprocess.DEVNULL)
    lines = [line for line in done.stdout.splitlines() if not line.startswith("[New LWP")]
    return "\n".join(lines[-400:])


def signal_name(status):
    if status is None or status >= 0:
        return None
    try:
        return signal.Signals(-status).name
    except ValueError:
        return f"signal {-status}"


def report(desktop, status, started):
    """Everything a failed start tells of itself."""
    parts = []
    name = signal_name(status)
    if name:
        parts.append(f"the program died of {name}")
    elif status is not None:
        parts.append(f"the program ended with status {status}")
    else:
        parts.append("the program was still running")
    for path in files_under(desktop.home):
        base = os.path.basename(path)
        if (base.startswith("capture-") and base.endswith(".pending") and os.path.getsize(path) > 0) \
                or base.endswith(".crash"):
            parts.append(f"--- crash capture {path} ---\n{read(path, 20000)}")
    if desktop.app is not None and name:
        cores, why = cores_of(desktop, desktop.app.pid, started)
        for core in cores:
            parts.append(f"--- backtrace of {core} ---\n{backtrace(desktop.program, core)}")
        if why:
            parts.append(why)
    for path in sorted(files_under(desktop.home)):
        if path.endswith(".log") or ".log." in os.path.basename(path):
            parts.append(f"--- {os.path.relpath(path, desktop.home)} (its end) ---\n{read(path, 6000)}")
    return "\n".join(parts)


def crash_texts(desktop):
    told = []
    for path in files_under(desktop.home):
        if path.endswith(".log"):
            text = read(path)
            told += [f"'{t}' in {os.path.basename(path)}" for t in CRASH_TEXTS if t in text]
    return told


def wait_while_running(d, desktop, what, seconds, **query):
    """The first control that matches once it is on screen, as the driver's wait_for; the
    wait ends at once when the program ends on the way."""
    deadline = time.monotonic() + seconds * TIME_FACTOR
    while True:
        status = desktop.app.poll()
        if status is not None:
            raise StepFailed(f"the program ended before {what} appeared")
        try:
            found = d.find_all(**query)
        except StepFailed:
            found = []
        if found:
            return found[0]
        if time.monotonic() > deadline:
            raise StepFailed(f"{what} did not appear within {seconds} s")
        time.sleep(0.2)


def one_start(program, run):
    desktop = Desktop(program)
    started = time.time()
    clock = time.monotonic()
    try:
        desktop.start_display()
        import driver  # noqa: E402 (needs the display)

        d = driver.Driver(desktop)
        desktop.start_program("--sign-in-as", "alice", keep_core=True)
        # The first window: with a fresh home the tutorial opens over the signed-in window.
        skip = wait_while_running(d, desktop, "the first window (its SKIP TUTORIAL button)", 120,
                                  role="push button", name="SKIP TUTORIAL")
        shown = time.monotonic() - clock
        d.press(skip)
        wait_while_running(d, desktop, "the signed-in main window's dial bar", 60, role="text", name="Search or dial")
        quit_item = wait_while_running(d, desktop, "the Quit menu item", 30, role="menu item", contains="quit",
                                       visible=False)
        d.act(quit_item, "Click", "Press")
        status = desktop.program_ended(60)
        if status != 0:
            raise StepFailed("the program did not end with status 0 after Quit")
        told = crash_texts(desktop)
        if told:
            raise StepFailed("the program's logs tell of a crash: " + ", ".join(told))
        print(f"start {run}: first window after {shown:.1f} s, quit after {time.monotonic() - clock:.1f} s",
              flush=True)
        return True
    except StepFailed as failure:
        status = desktop.app.poll() if desktop.app else None
        print(f"start {run} failed: {failure}\n{report(desktop, status, started)}", flush=True)
        return False
    finally:
        desktop.stop()


def busy_load(workers):
    """Processes that keep the cores busy until stopped (or until the check's time is up)."""
    if workers <= 0:
        return None
    limit = str(LOAD_SECONDS_PER_START * STARTS + 60)
    if shutil.which("stress-ng"):
        command = ["stress-ng", "--cpu", str(workers), "--timeout", limit + "s", "--quiet"]
    else:
        command = ["timeout", limit, sys.executable, "-c",
                   f"import multiprocessing as m\n"
                   f"def spin():\n    while True: pass\n"
                   f"ps=[m.Process(target=spin) for _ in range({workers})]\n"
                   f"[p.start() for p in ps]\n[p.join() for p in ps]"]
    return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, start_new_session=True)


def main():
    program = os.path.abspath(sys.argv[1])
    if len(sys.argv) > 2 and sys.argv[2] == "--run":
        return 0 if one_start(program, int(sys.argv[3])) else 1
    isolated = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "run-isolated")
    load = busy_load(WORKERS)
    failed = []
    try:
        print(f"{STARTS} starts beside {WORKERS} busy processes on {CORES} cores", flush=True)
        for run in range(1, STARTS + 1):
            if subprocess.run([isolated, sys.executable, os.path.abspath(__file__), program, "--run",
                               str(run)]).returncode:
                failed.append(run)
            print(f"  load average {os.getloadavg()[0]:.1f}", flush=True)
    finally:
        if load is not None:
            os.killpg(load.pid, signal.SIGTERM)
            load.wait()
    print(f"{STARTS - len(failed)} of {STARTS} starts under load ended cleanly"
          + (f"; starts {', '.join(map(str, failed))} did not" if failed else ""), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
