"""A long history: ten thousand calls, each with a party of its own, written into the
call history of the user the road signed in last; at the next start (which signs that
user in by itself) the History tab shows its first rows soon after the click, and the
list moves to the oldest call from the keyboard."""

import os
import re
import sqlite3
import time

CALLS = 10000
NEWEST = "Long History Caller 00001"
OLDEST = f"Long History Caller {CALLS:05d}"
# From the click on the tab to the list's first rows read through the accessibility
# tree (a round trip of the session bus for each query and tree walk). The list makes
# rows for the screen only and paints them in well under 100 ms; read this way on a
# loaded machine that measured 1.6 s. A list that made a row for every call kept the
# window busy 8-10 s (27 s on the same loaded machine): the bound fails that and leaves
# a loaded two-core machine room for the bus.
SHOWN_WITHIN = 4.0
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


def history_tab_shows_soon(d, desktop, driver):
    d.step = "the start with a long history"
    desktop.start_program()
    d.wait_for("the main window's tabs", role="push button", name="Nexboard", seconds=60)
    tab = d.wait_for("the History list tab", role="push button", name="History list")
    if driver.checked(tab):
        # Pressed again, the current tab would fold its list away: another one first.
        d.press(d.wait_for("the Contacts list tab", role="push button", name="Contacts list"))
        d.wait_until("the History tab to be left", lambda: not driver.checked(tab), 10)

    d.step = "the History tab of ten thousand calls shows its first rows soon after the click"
    started = time.monotonic()
    d.press(tab)
    history = d.wait_for("the call history list", role="list", name="Call history", seconds=30)
    d.wait_for("the newest call's row", role="list item", contains=NEWEST, within=history, seconds=30)
    shown = time.monotonic() - started
    print(f"the History tab of {CALLS} calls showed its first rows {shown * 1000:.0f} ms after the click",
          flush=True)
    if shown > SHOWN_WITHIN:
        d.fail(f"the History tab of {CALLS} calls took {shown:.2f} s to show its rows (bound {SHOWN_WITHIN} s)")

    d.step = "the oldest of ten thousand calls reached with the keyboard"
    row = d.wait_for("the newest call's row", role="list item", contains=NEWEST, within=history)
    d.focus(row)
    d.wait_until("the newest call's row to take the focus", lambda: driver.focused(row), 10)
    d.key(KEY_END)
    history = d.wait_for("the call history list", role="list", name="Call history")
    d.wait_for("the oldest call's row", role="list item", contains=OLDEST, within=history, seconds=10)
