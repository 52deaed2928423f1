"""A long history: ten thousand calls, each with a party of its own, written into the
call history of the user the road signed in last; at the next start (which signs that
user in by itself) the History tab shows its first rows soon after the click, and the
list moves to the oldest call from the keyboard."""

import os
import re
import sqlite3
import subprocess
import time

import pyatspi

from desktop import TIME_FACTOR
from screen import ScreenWatch, main_thread_cpu

CALLS = 10000
NEWEST = "Long History Caller 00001"
OLDEST = f"Long History Caller {CALLS:05d}"
# From the click to the screen showing the list's first rows, read off the X server
# (no bus in between): at most 100 ms of the program's main thread. A list that made a
# row for every call kept the main thread busy 8-10 s. The wall time read this way is
# printed beside it; on a quiet machine it is the CPU figure and little more. Sanitized
# code runs slower by the suites' time factor.
PAINTED_WITHIN_CPU = 0.1 * TIME_FACTOR
# The rows read through the accessibility tree (a round trip of the session bus for each
# query and tree walk, which a machine with every core busy stretches to seconds).
SHOWN_WITHIN = 20.0
KEY_END = 0xFF57


def _history_file(home):
    for folder, _, files in os.walk(home):
        if "CallLogs.sqlite" in files:
            return os.path.join(folder, "CallLogs.sqlite")
    return None


def _last_signed_in_address(desktop):
    """The address the program last said it signed in as (its history is kept by it),
    from its log files, the newest last."""
    logs = []
    for folder, _, files in os.walk(desktop.home):
        for name in files:
            if name.endswith(".log") or ".log." in name:
                path = os.path.join(folder, name)
                logs.append((os.path.getmtime(path), path))
    found = []
    for _, path in sorted(logs):
        with open(path, encoding="utf-8", errors="replace") as log:
            found += re.findall(r"signed in as (\S+)", log.read())
    return found[-1] if found else None


def write_ten_thousand_calls(d, desktop):
    """Written into the history of the user signed in last while the program is not
    running, newest first, ten minutes apart (all inside the days the history keeps)."""
    d.step = "a history of ten thousand calls"
    path = _history_file(desktop.home)
    if path is None:
        d.fail("no call history file in the program's home")
    user = _last_signed_in_address(desktop)
    if user is None:
        d.fail("the program's log names no signed-in user")
    now_ms = int(time.time() * 1000)
    with sqlite3.connect(path) as db:
        rows = []
        for i in range(1, CALLS + 1):
            start = now_ms - 30 * 60 * 1000 - (i - 1) * 10 * 60 * 1000
            number = str(600000 + i)
            participants = ('[{"displayName":"Long History Caller %05d","remoteNumber":"%s","sourceType":1}]'
                            % (i, number))
            # Outgoing calls, each to a party of its own: one row each.
            rows.append((user, number, 4, start, start + 60 * 1000, 60.0, participants))
        db.executemany(
            "INSERT INTO callLogs (userAddress, remoteNumber, lineAppearanceOwner, actionType, startTime, endTime, "
            "duration, callerPrivate, participants, conferenceParticipants, isConference) "
            "VALUES (?, ?, NULL, ?, ?, ?, ?, 0, ?, '[]', 0)", rows)


def _list_area(d, desktop):
    """The screen rectangle, in X pixels, of the main window's lists (the Contacts tab's
    lists now, where the History list comes): below the search field, whose cursor
    blinks. The accessible extents are in the program's own points; the window's X
    geometry gives the scale between the two."""
    window = d.wait_for_window("the main window", "Vornu Lorimel")
    wx, wy, ww, wh = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(desktop.app.pid), "--name",
                            "^Vornu Lorimel$"], capture_output=True, text=True).stdout.split()
    if not found:
        d.fail("the main window has no X window")
    geometry = dict(line.split("=", 1) for line in subprocess.run(
        ["xdotool", "getwindowgeometry", "--shell", found[0]], capture_output=True, text=True).stdout.split())
    scale = int(geometry["WIDTH"]) / ww if ww else 1.0
    lists = [node for node in d.find_all(name="Contacts") + d.find_all(name="Favorites")
             if node.getRoleName() in ("list", "table", "tree", "tree table")]
    if not lists:
        d.fail("the Contacts tab shows no list")
    top = min(node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[1] for node in lists)
    x, y = int(geometry["X"]), int(geometry["Y"]) + int((top - wy) * scale)
    return x, y, int(geometry["WIDTH"]), int(geometry["Y"]) + int(geometry["HEIGHT"]) - y


def history_tab_shows_soon(d, desktop, driver):
    d.step = "the start with a long history"
    desktop.start_program()
    d.wait_for("the main window's tabs", role="push button", name="Nexboard", seconds=60)
    tab = d.wait_for("the History list tab", role="push button", name="History list")
    contacts = d.wait_for("the Contacts list tab", role="push button", name="Contacts list")
    if not driver.checked(contacts):
        # From the Contacts tab, whose lists sit where the History list comes.
        d.press(contacts)
        d.wait_until("the Contacts tab to be shown", lambda: driver.checked(contacts), 10)
    d.wait_for("the Contacts tab's list", name="Contacts", seconds=10)

    d.step = "the History tab of ten thousand calls shows its first rows soon after the click"
    try:
        watch = ScreenWatch(_list_area(d, desktop), desktop.app.pid)
    except RuntimeError as error:
        d.fail(str(error))
    watch.start()
    time.sleep(0.1)
    started = time.monotonic()
    cpu_before = main_thread_cpu(desktop.app.pid)
    d.press(tab)
    # Nothing reads the tree until the screen has settled: the program's main thread
    # serves those reads too.
    painted = watch.settled(seconds=30 * TIME_FACTOR)
    if painted is None:
        d.fail("the History list's area of the screen did not change and settle after the click")
    history = d.wait_for("the call history list", role="list", name="Call history", seconds=30)
    d.wait_for("the newest call's row", role="list item", contains=NEWEST, within=history, seconds=30)
    shown = time.monotonic() - started
    painted_seconds, painted_cpu = painted[0] - started, painted[1] - cpu_before
    print(f"the History tab of {CALLS} calls was on screen {painted_seconds * 1000:.0f} ms after the click "
          f"({painted_cpu * 1000:.0f} ms of the main thread's CPU); its rows read through the accessibility "
          f"tree {shown * 1000:.0f} ms after the click", flush=True)
    if shown > SHOWN_WITHIN:
        d.fail(f"the History tab of {CALLS} calls took {shown:.2f} s to show its rows (bound {SHOWN_WITHIN} s)")
    # The kernel counts a thread's CPU in whole clock ticks: compare ticks, not the
    # seconds made of them (10 ticks read as 0.10000000000000009 s).
    tick = 1.0 / os.sysconf("SC_CLK_TCK")
    if round(painted_cpu / tick) > round(PAINTED_WITHIN_CPU / tick):
        d.fail(f"the History tab of {CALLS} calls took {painted_cpu * 1000:.0f} ms of the main thread to paint "
               f"(bound {PAINTED_WITHIN_CPU * 1000:.0f} ms)")

    d.step = "the oldest of ten thousand calls reached with the keyboard"
    row = d.wait_for("the newest call's row", role="list item", contains=NEWEST, within=history)
    d.focus(row)
    d.wait_until("the newest call's row to take the focus", lambda: driver.focused(row), 10)
    d.key(KEY_END)
    history = d.wait_for("the call history list", role="list", name="Call history")
    d.wait_for("the oldest call's row", role="list item", contains=OLDEST, within=history, seconds=10)
