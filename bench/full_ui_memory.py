#!/usr/bin/env python3
"""The full-UI memory figures of the built program, as a person uses it: started in a
private desktop (the end-to-end suite's: Xvfb, a window manager, the accessibility
bus, a fresh HOME), signed in by itself as the demo user alice, driven through its
accessibility tree. Read from /proc/<pid>/smaps_rollup: resident and private memory
with the first-start tutorial open, once it is closed, and signed in and idle after
every tab was opened once; then the mappings that hold the most private memory.

Usage: tests/run-isolated /usr/bin/python3 bench/full_ui_memory.py PROGRAM"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from desktop import Desktop, StepFailed  # noqa: E402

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


def main():
    program = sys.argv[1]
    desktop = Desktop(program)
    rows = []
    try:
        desktop.start_display()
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
        d.step = "every tab opened once"
        for tab in TABS:
            d.press(d.wait_for(f"the {tab} tab", role="push button", name=tab))
            settle(1)
        d.press(d.wait_for("the Nexboard tab", role="push button", name="Nexboard"))
        settle(5)
        rows.append(("signed in and idle, every tab opened once", *memory(desktop.app.pid)))
        largest = holders(desktop.app.pid)
    except StepFailed as failure:
        print(f"failed at {getattr(d, 'step', '?')}: {failure}\n{desktop.log_tail()}", file=sys.stderr)
        return 1
    finally:
        desktop.stop()
    print(f"{'state':<45} {'RSS MiB':>8} {'private MB':>11}")
    for name, rss, private in rows:
        print(f"{name:<45} {rss:8.1f} {private:11.1f}")
    print("\nprivate memory by mapping, signed in and idle (kB)")
    for name, kilobytes in largest:
        print(f"  {name:<43} {kilobytes:8d}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
