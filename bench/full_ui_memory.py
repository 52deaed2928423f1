#!/usr/bin/env python3
"""The full-UI memory figures of the built program, as a person uses it: started in a
private desktop (the end-to-end suite's: Xvfb, a window manager, the accessibility
bus, a fresh HOME), signed in by itself as the demo user alice, driven through its
accessibility tree. Read from /proc/<pid>/smaps_rollup: resident and private memory
with the first-start tutorial open, once it is closed, and signed in and idle after
every tab was opened once; then the growth over calls placed and ended one after the
other (the demo's answering test line typed in the dial bar, ended from the call stack
once it is connected): resident memory after the last call ended and the program
settled, less resident memory before the first, both after the same settling; then the
mappings that hold the most private memory.

With --twinkle, Twinkle (bench/twinkle.py), the plain SIP softphone the figures are
compared with, is read the same way after the program, in a desktop of its own: its main
window up with its profile loaded (no registrar: the demo has no SIP server; the idle
bench bench/program_cpu_sip.py --twinkle reads it registered at Kamailio). Twinkle is
not part of scripts/bootstrap: install it with `apt-get install -y twinkle`.

Usage: tests/run-isolated /usr/bin/python3 bench/full_ui_memory.py PROGRAM [--calls N] [--twinkle]"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from desktop import Desktop, StepFailed  # noqa: E402
import twinkle  # noqa: E402

ANSWERING_NUMBER = "5000"
CALLS = 50
# Each call waits for its own steps; all of them together get no more than this.
CALLS_SECONDS = 900
# The same settling before the first call and after the last one.
SETTLE_AROUND_CALLS = 10

TABS = ["Favorites list", "Contacts list", "History list", "Calendar", "Conversation list", "Nexboard"]


def memory(pid):
    figures = {"Rss": 0, "Private_Clean": 0, "Private_Dirty": 0}
    with open(f"/proc/{pid}/smaps_rollup", encoding="utf-8") as rollup:
        for line in rollup:
            parts = line.split()
            if parts and parts[0].rstrip(":") in figures:
                figures[parts[0].rstrip(":")] = int(parts[1])
    return figures["Rss"] / 1024.0, (figures["Private_Clean"] + figures["Private_Dirty"]) * 1024 / 1e6


def holders(pid, count=14):
    """The mappings that hold the most private memory, by name ([heap], an anonymous
    mapping, a library's file), in kB."""
    totals = {}
    name = None
    with open(f"/proc/{pid}/smaps", encoding="utf-8") as smaps:
        for line in smaps:
            parts = line.split()
            if not parts:
                continue
            if not parts[0].endswith(":"):
                name = os.path.basename(parts[5]) if len(parts) > 5 else "[anonymous]"
            elif parts[0] in ("Private_Clean:", "Private_Dirty:"):
                totals[name] = totals.get(name, 0) + int(parts[1])
    return sorted(totals.items(), key=lambda item: -item[1])[:count]


def settle(seconds=3):
    time.sleep(seconds)


def place_and_end_a_call(d):
    """One call as a person places it: the number typed in the dial bar and Return, the
    call in the call stack until it is connected (its hold button shows), ended there."""
    field = d.wait_for("the dial bar", role="text", name="Search or dial")
    d.type_into(field, ANSWERING_NUMBER)
    d.key(driver.KEY_RETURN)
    d.wait_for("the connected call's hold button", role="push button", contains="hold", seconds=30)
    d.press(d.wait_for("the call's end button", role="push button", contains="end call", seconds=10))
    d.wait_until("the call to leave the call stack", lambda: not d.find_all(role="push button", contains="end call"),
                 15)


def open_every_tab(d, rows=None, pid=None):
    """Each tab pressed once, then the open one again, which shows its options; with rows,
    the memory after each tab opened goes there (what each tab adds on its first opening)."""
    d.step = "every tab opened once"
    for tab in TABS:
        d.press(d.wait_for(f"the {tab} tab", role="push button", name=tab))
        settle(1)
        if rows is not None:
            rows.append((f"  after the {tab} tab opened", *memory(pid)))
    d.press(d.wait_for("the Nexboard tab", role="push button", name="Nexboard"))


def close_the_nexboard_options(d):
    """The options the second press showed close as a person closes them, and the dial bar
    takes the focus again."""
    d.step = "the Nexboard options closed"
    if d.find_all(role="filler", name="Nexboard options"):
        d.key(driver.KEY_ESCAPE)
        d.wait_until("the Nexboard options to close", lambda: not d.windows("Nexboard options"), 10)


def main():
    program = sys.argv[1]
    calls = CALLS
    if "--calls" in sys.argv:
        calls = int(sys.argv[sys.argv.index("--calls") + 1])
    desktop = Desktop(program)
    rows = []
    try:
        desktop.start_display()
        global driver
        import driver  # noqa: E402 (needs the display)

        d = driver.Driver(desktop)
        desktop.start_program("--sign-in-as", "alice")
        d.step = "the tutorial of the first start"
        skip = d.wait_for("SKIP TUTORIAL", role="push button", name="SKIP TUTORIAL", seconds=90)
        settle()
        rows.append(("signed in, the tutorial open", *memory(desktop.app.pid)))
        d.press(skip)
        settle()
        rows.append(("signed in, the tutorial closed", *memory(desktop.app.pid)))
        open_every_tab(d, rows, desktop.app.pid)
        settle(5)
        rows.append(("signed in and idle, every tab opened once", *memory(desktop.app.pid)))
        largest = holders(desktop.app.pid)
        if calls:
            close_the_nexboard_options(d)
            settle(SETTLE_AROUND_CALLS)
            before = memory(desktop.app.pid)
            rows.append(("before the first call", *before))
            deadline = time.monotonic() + CALLS_SECONDS
            for number in range(1, calls + 1):
                d.step = f"call {number} of {calls} placed and ended"
                place_and_end_a_call(d)
                if time.monotonic() > deadline:
                    d.fail(f"{number} calls took longer than {CALLS_SECONDS} s")
                if number == 10 and calls > 10:
                    settle(SETTLE_AROUND_CALLS)
                    rows.append(("after the 10th call ended", *memory(desktop.app.pid)))
            d.step = "settled after the last call"
            settle(SETTLE_AROUND_CALLS)
            after = memory(desktop.app.pid)
            rows.append((f"after the last of {calls} calls ended", *after))
            rows.append((f"growth over {calls} calls", after[0] - before[0], after[1] - before[1]))
    except StepFailed as failure:
        print(f"failed at {getattr(d, 'step', '?')}: {failure}\n{desktop.log_tail()}", file=sys.stderr)
        return 1
    finally:
        desktop.stop()
    if "--twinkle" in sys.argv:
        if not twinkle.available():
            print(twinkle.INSTALL, file=sys.stderr)
            return 1
        peer = Desktop(twinkle.TWINKLE)
        try:
            peer.start_display()
            twinkle.start_twinkle(peer)
            settle(5)
            rows.append(("Twinkle, its window up, idle", *memory(peer.app.pid)))
        except RuntimeError as failure:
            print(f"Twinkle failed: {failure}", file=sys.stderr)
            return 1
        finally:
            peer.stop()
    print(f"{'state':<45} {'RSS MiB':>8} {'private MB':>11}")
    for name, rss, private in rows:
        print(f"{name:<45} {rss:8.1f} {private:11.1f}")
    print("\nprivate memory by mapping, signed in and idle (kB)")
    for name, kilobytes in largest:
        print(f"  {name:<43} {kilobytes:8d}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
