#!/usr/bin/env python3
"""The end-to-end road through the built program, driven only through its
accessibility tree: sign in through the window as a new user, the main window and
its tabs, the user popup opened and closed, Busy chosen in it and read in the header, the demo's earlier conversations and calls with a call's details (one opened
with the keyboard), a call from the dial bar held, resumed and ended from the call
stack, then called back from its row in the history, a colleague's call
answered from the incoming-call panel, Carol found through the search and her
details opened, one of today's meetings joined from the calendar, a contact added, Carol
starred and a presence note set, every category of
the settings window opened, a setting changed and the window closed with Escape (the
question kept the change), and quitting; then a second start that signs in by itself,
reaches the dashboard's meetings with the keyboard, still has the setting, the contact,
the favourite, the message to Bob with his answer and the note, signs out and quits by
closing the signed-out window; then a start with --sign-in-as that signs the
user in again after the sign-out (and signs out); then a third start that stays signed
out and signs in another user from the signed-out window (road_accounts); then a fourth start with ten
thousand calls in that user's history (road_long_history).

Usage: run_e2e.py PROGRAM   (under tests/run-isolated: a private session bus and an
unlocked keyring). Each step waits for what a person would see, with a time limit,
and fails naming the step, with the window's accessible tree and the program's log;
each screen reached is read for controls that a screen reader could not name."""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop, StepFailed  # noqa: E402
import road_kept  # noqa: E402
import road_accounts  # noqa: E402
import road_long_history  # noqa: E402
import road_placement  # noqa: E402

SETTINGS_ADDRESS = "https://provisioning.demo.lorimel.test/lorimel/settings"
USER, PASSWORD = "alice@demo.lorimel.test", "alice-demo"
USER_NAME = "Alice Archer"
ANSWERING_NUMBER = "5000"
CONFERENCE_NUMBER = "7000"
CALL_BACK_NUMBER = "5002"  # Bob's line: it answers, hangs up, and Bob calls back
MESSAGE = "Lunch at noon?"
GROUP_MESSAGE = "Planning notes are in the wiki"
TABS = ["Favorites list", "Contacts list", "History list", "Calendar", "Conversation list", "Nexboard"]


def sign_in(d):
    d.step = "sign in: the web address"
    field = d.wait_for("the web address field", role="text", name="Web Server Address", seconds=60)
    d.type_into(field, SETTINGS_ADDRESS)
    d.press(d.wait_for("NEXT", role="push button", name="NEXT"))
    d.step = "sign in: the credentials"
    d.type_into(d.wait_for("the user name field", role="text", name="User name", seconds=30), USER)
    d.type_into(d.wait_for("the password field", role="password text", name="Password Text Field"), PASSWORD)
    next_button = d.wait_for("NEXT", role="push button", name="NEXT")
    d.wait_until("NEXT to be enabled once both fields are filled", lambda: driver.enabled(next_button), 10)
    d.press(next_button)


def main_window(d):
    d.step = "the tutorial of the first start"
    d.press(d.wait_for("SKIP TUTORIAL", role="push button", name="SKIP TUTORIAL", seconds=60))
    d.step = "the main window's tabs"
    for tab in TABS:
        d.press(d.wait_for(f"the {tab} tab", role="push button", name=tab))

        def only_this_checked(tab=tab):
            checked = [b.name for b in d.find_all(role="push button") if b.name in TABS and driver.checked(b)]
            return checked == [tab]

        d.wait_until(f"the {tab} tab to be the one checked tab", only_this_checked, 10)
    d.step = "the user's name in the main window's header"
    d.wait_for("the user's name in the header", name=USER_NAME, seconds=20)


def user_popup(d):
    d.step = "the user popup opened from the user's picture"
    d.press(d.wait_for("the user's picture in the header", role="push button", name="My account"))
    popup = d.wait_for_window("the user popup", "My account", seconds=10)
    d.wait_for("the presence choice of the popup", role="push button", contains="My Presence", within=popup)
    unnamed = [driver.describe(node) for node, _ in driver.walk(popup)
               if driver.showing(node) and not (node.name or "").strip()
               and (driver.focusable(node) or driver.pressable(node))]
    if unnamed:
        d.fail("controls of the user popup without an accessible name: " + ", ".join(unnamed))
    d.step = "the user popup closed with Escape"
    d.key(driver.KEY_ESCAPE)
    d.wait_until("the user popup to close", lambda: not d.windows("My account"), 10)


def earlier_days(d):
    d.step = "the demo's earlier conversations"
    d.press(d.wait_for("the Conversation list tab", role="push button", name="Conversation list"))
    conversations = d.wait_for("the conversation list", role="list", name="Messages", seconds=10)
    for subject, text in (("Carol Castillo", "release notes"), ("Bob Brennan", "planning meeting"),
                          ("Customer visit", "meeting room")):
        d.wait_for(f"the conversation '{subject}'", role="list item", contains=subject, within=conversations,
                   seconds=20)
        d.wait_for(f"the last message of '{subject}'", role="list item", contains=text, within=conversations)
    d.step = "the demo's earlier calls in the history"
    d.press(d.wait_for("the History list tab", role="push button", name="History list"))
    history = d.wait_for("the call history", name="Call history", seconds=10)
    for person in ("Carol Castillo", "Bob Brennan", "Dmitri Dvorak", "Weekly Planning"):
        d.wait_for(f"{person} in the history", role="label", name=person, within=history, seconds=20)
    d.step = "the details of Carol's missed call"
    history = d.wait_for("the call history list", role="list", name="Call history")
    carol = d.wait_for("Carol's row in the history", role="list item", contains="Carol Castillo", within=history)
    d.wait_until("Carol's row to read as a missed call", lambda: "Missed call" in (carol.name or ""), 10)
    d.wait_for("'Missed' on Carol's row", role="label", name="Missed", within=carol)
    # The row's "More options..." (shown while the row is hovered or has the focus) opens
    # its menu, whose entry opens the call's details.
    d.focus(carol)
    d.press(d.wait_for("the row's more button", role="push button", name="More options...", within=carol))
    d.press(d.wait_for("the menu's details entry", name="Open Call Details", seconds=10))
    back = d.wait_for("the details toolbar's back button", role="push button", name="Back to history", seconds=10)
    d.wait_for("Carol's number in the details", role="label", name="1003", seconds=10)
    d.wait_for("the removal button of the details", role="push button", name="Remove from call history")
    d.step = "back to the history list"
    d.press(back)
    d.wait_until("the details to close", lambda: not d.find_all(role="push button", name="Back to history"), 10)
    d.wait_for("the call history again", name="Call history", seconds=10)


def details_from_the_keyboard(d):
    d.step = "Dmitri's call opened from the history with the keyboard"
    # The History tab is the current one still (pressed again, it would fold the list away).
    tab = d.wait_for("the History list tab", role="push button", name="History list")
    if not driver.checked(tab):
        d.press(tab)
    row = focus_row(d, "Call history", "Dmitri Dvorak")
    d.wait_until("Dmitri's row to read who and what kind of call",
                 lambda: "Dmitri Dvorak, Incoming call" in (row.name or ""), 10)
    d.key(driver.KEY_RETURN)
    back = d.wait_for("the details toolbar's back button", role="push button", name="Back to history", seconds=10)
    d.wait_for("Dmitri's number in the details", role="label", name="1004", seconds=10)
    d.press(back)
    d.wait_for("the call history list", role="list", name="Call history", seconds=10)


def call_back_from_the_history(d):
    """The test line called from the dial bar is the newest row: called back from it."""
    d.step = "a call back from the test line's row in the history"
    tab = d.wait_for("the History list tab", role="push button", name="History list")
    if not driver.checked(tab):
        d.press(tab)
    history = d.wait_for("the call history list", role="list", name="Call history", seconds=10)
    row = d.wait_for("the test line's row, read as an outgoing call", role="list item",
                     contains="Lorimel Test Line, Outgoing call", within=history, seconds=10)
    # The row's buttons show while it is hovered or has the focus.
    d.focus(row)
    d.press(d.wait_for("the Call back button of the row", role="push button", name="Call back", within=row))
    d.step = "the call back in the call stack"
    d.wait_for("the call back in the call stack", role="push button", contains="end call", seconds=20)
    end_the_call(d)


def call_from_the_dial_bar(d):
    d.step = "a call from the dial bar"
    field = d.wait_for("the dial bar", role="text", name="Search or dial")
    type_keys(d, field, ANSWERING_NUMBER)
    d.wait_for("the search's Cancel while the number is typed", role="push button", name="Cancel", seconds=5)
    d.key(driver.KEY_RETURN)
    d.wait_until("the search to end with the call",
                 lambda: not d.find_all(role="push button", name="Cancel"), 10)
    d.step = "the call in the call stack"
    hold = d.wait_for("the call's hold button", role="push button", contains="hold", seconds=20)
    d.step = "the call's running time read as its time"
    timer = d.wait_for("the call's running time", role="label", name="Call time", seconds=10)

    def reads_its_time():
        shown = re.fullmatch(r"(\d+):(\d\d)", d.text_of(timer))
        try:
            value = timer.queryValue().currentValue
        except Exception:
            return False
        return shown is not None and abs(value - (int(shown[1]) * 60 + int(shown[2]))) <= 1

    d.wait_until("the running time's value to be the time it shows, in seconds", reads_its_time, 10)
    d.press(hold)
    d.step = "the held call"
    d.wait_for("the held call's hold time", role="label", contains="Hold 0:", seconds=10)
    d.step = "the held call resumed"
    d.press(d.wait_for("the held call's pause toggle", role="push button", name="Resume call", seconds=10))
    d.wait_until("the hold time to go", lambda: not d.find_all(role="label", contains="Hold 0:"), 10)
    d.step = "the call ended"
    end_the_call(d)


def dial(d, number):
    field = d.wait_for("the dial bar", role="text", name="Search or dial")
    d.type_into(field, number)
    d.key(driver.KEY_RETURN)


def end_the_call(d):
    # The call's row is built anew as the call connects: a button found just before
    # that is looked for again.
    d.press_when_shown("the call's end button", role="push button", contains="end call", seconds=10)
    d.wait_until("the call to leave the call stack",
                 lambda: not d.find_all(role="push button", contains="end call"), 10)


def answer_a_colleagues_call(d):
    d.step = "a colleague asked to call back"
    # Bob's line answers and hangs up at once; his call follows a few seconds later.
    dial(d, CALL_BACK_NUMBER)
    d.step = "Bob's call in the call stack"
    answer = d.wait_for("the incoming call's answer button", role="push button", name="Answer Audio Call",
                        seconds=30)
    incoming = d.wait_for("the incoming call", role="filler", name="Call Stack Incoming", seconds=5)
    d.wait_for("Bob's name on the incoming call", role="label", name="Bob Brennan", within=incoming,
               seconds=5)
    d.press(answer)
    d.step = "Bob's call answered"
    d.wait_until("the incoming call to be answered",
                 lambda: not d.find_all(role="push button", name="Answer Audio Call"), 10)
    end_the_call(d)


def answer_from_the_incoming_call_panel(d):
    d.step = "Bob asked to call back again"
    dial(d, CALL_BACK_NUMBER)
    d.step = "Bob's call in the incoming-call panel"
    panel = d.wait_for_window("the incoming-call panel", "Call notifications", seconds=30)
    d.wait_for("the panel's title", role="label", name="Incoming Call", within=panel, seconds=5)
    d.wait_for("Bob's name on the panel", role="label", name="Bob Brennan", within=panel, seconds=5)
    d.press(d.wait_for("the panel's Answer button", role="push button", name="Answer", within=panel))
    d.step = "Bob's call answered from the panel"
    d.wait_until("the incoming-call panel to go", lambda: not d.windows("Call notifications"), 10)
    d.wait_until("the call to be answered", lambda: not d.find_all(role="push button", name="Answer Audio Call"), 10)
    end_the_call(d)


def conference(d):
    d.step = "the conference number called"
    dial(d, CONFERENCE_NUMBER)
    d.step = "the conference's roster"
    roster = d.wait_for("the conference window's roster", name="Participants", seconds=30)
    for person in ("Avery Quinn", "Jordan Blake", "Riley Chen", "(Me)"):
        d.wait_for(f"'{person}' in the roster", contains=person, within=roster, seconds=15)
    road_placement.windows_on_screen(d, "in the conference", ["Vornu Lorimel"], at_least=2)
    d.step = "the conference left"
    window = roster
    while window.parent is not None and window.parent.getRoleName() != "application":
        window = window.parent
    d.press(d.wait_for("the conference's Leave button", role="push button", name="End call", within=window,
                       seconds=10))
    d.wait_until("the conference window to close", lambda: not d.find_all(name="Participants"), 15)
    d.wait_until("the call to leave the call stack",
                 lambda: not d.find_all(role="push button", contains="end call"), 10)


def search_field(d):
    return d.wait_for("the search field", role="text", name="Search or dial")


def type_keys(d, field, text):
    """Types into a field key by key, as a person does (the search reacts to typing),
    after emptying it of an earlier search."""
    if d.text_of(field):
        field.queryEditableText().setTextContents("")
        d.wait_until("the search field to be empty", lambda: not d.text_of(field), 5)
    d.focus(field)
    d.wait_until("the search field to take the focus", lambda: driver.focused(field), 5)
    driver.type_string(text)
    d.wait_until(f"the search field to read '{text}'", lambda: d.text_of(field) == text, 5)


def find_carol(d):
    d.step = "Carol found through the search"
    d.press(d.wait_for("the Contacts list tab", role="push button", name="Contacts list"))
    type_keys(d, search_field(d), "Carol")
    d.wait_for("Carol in the search results", role="list item", contains="Carol Castillo", seconds=20)
    d.step = "Carol's details"
    focus_row(d, "Contacts", "Carol Castillo")
    d.key(driver.KEY_RETURN)
    details = d.wait_for("Carol's details", role="filler", name="Contact details", seconds=10)
    d.wait_for("Carol's name in her details", contains="Carol Castillo", within=details, seconds=10)
    d.step = "Carol called at her work number from her details"
    number = d.wait_for("her work number", role="text", name="Make a call Work", within=details)
    d.wait_until("her work number to read +15550101003", lambda: d.text_of(number) == "+15550101003", 10)
    d.press(d.wait_for("the Call button of her work number", role="push button", name="Call", within=details))
    d.wait_for("the call to Carol in the call stack", role="push button", contains="end call", seconds=20)
    end_the_call(d)



def message_bob(d):
    d.step = "Bob found through the search"
    d.press(d.wait_for("the Contacts list tab", role="push button", name="Contacts list"))
    type_keys(d, search_field(d), "Bob")
    d.wait_for("Bob in the search results", role="list item", contains="Bob Brennan", seconds=20)
    focus_row(d, "Contacts", "Bob Brennan")
    d.key(driver.KEY_RETURN)
    details = d.wait_for("Bob's details", role="filler", name="Contact details", seconds=10)
    d.step = "a conversation with Bob"
    d.press(d.wait_for("the Message button of Bob's details", role="push button", name="Message", within=details,
                       seconds=10))
    window = d.wait_for_window("the conversation window", "Messages", seconds=20)
    road_placement.windows_on_screen(d, "with the messages", ["Vornu Lorimel"], at_least=2)
    d.step = "the message and Bob's answer in the conversation"
    send_and_see_the_answer(d, window, MESSAGE)
    d.step = "the conversation window closed"
    close_conversation_window(d, window)


def stage_person(d, staging, name, search):
    type_keys(d, search_field(d), search)
    d.wait_for(f"{name} in the search results", role="list item", contains=name, seconds=20)
    focus_row(d, "Contacts", name)
    d.key(driver.KEY_RETURN)
    d.wait_for(f"{name} in the staging area", name=name, within=staging, seconds=10)


def send_and_see_the_answer(d, window, text):
    d.type_into(d.wait_for("the message field", role="text", name="Message", within=window, seconds=10), text)
    d.press(d.wait_for("the Send button", role="push button", name="Send", within=window))
    messages = d.wait_for("the conversation's messages", role="list", name="Messages", within=window)
    d.wait_for("the sent message in the conversation", role="list item", contains=text, within=messages,
               seconds=10)
    road_kept.see_a_colleagues_answer(d, messages)


def close_conversation_window(d, window):
    name = window.name
    if not d.desktop.close_window(name):
        d.fail(f"no window '{name}' to close")
    d.wait_until("the conversation window to close", lambda: not d.windows(name), 10)


def new_conversation(d):
    d.step = "a new conversation: the staging area"
    d.press(d.wait_for("the New Conversation button", role="push button", name="New Conversation"))
    staging = d.wait_for("the staging area", name="Staging area", seconds=10)
    d.press(d.wait_for("the Contacts list tab", role="push button", name="Contacts list"))
    d.step = "a new conversation: Carol and Bob chosen with Return"
    stage_person(d, staging, "Carol Castillo", "Carol")
    stage_person(d, staging, "Bob Brennan", "Bob")
    d.step = "a new conversation: started from the staging area"
    message = d.wait_for("the staging area's Message button", role="push button", name="Message", within=staging)
    d.wait_until("the Message button to be enabled once both are checked", lambda: driver.enabled(message), 10)
    d.press(message)
    window = d.wait_for_window("the conversation window", "Messages", seconds=20)
    d.wait_for("the conversation's three participants", role="push button", name="3 participants", within=window,
               seconds=10)
    send_and_see_the_answer(d, window, GROUP_MESSAGE)
    close_conversation_window(d, window)


def focus_row(d, list_name, row):
    """Moves the keyboard focus into a list with Tab, then to the row whose name holds
    the text with the arrows; the row."""
    rows = d.wait_for(f"the {list_name} list", role="list", name=list_name)

    def focused_row():
        return [r.name for r in d.find_all(role="list item", within=rows) if driver.focused(r)]

    d.press_until(f"the {list_name} list to take the focus with Tab", driver.KEY_TAB,
                  lambda: driver.focused(rows) or focused_row(), 30)
    d.press_until(f"the row '{row}' to be the current one with the arrow keys", driver.KEY_DOWN,
                  lambda: any(row in name for name in focused_row()), 12)
    return next(r for r in d.find_all(role="list item", within=rows) if driver.focused(r) and row in r.name)


def join_a_meeting(d):
    d.step = "today's meetings in the calendar"
    d.press(d.wait_for("the Calendar tab", role="push button", name="Calendar"))
    d.wait_for("today's Weekly planning", role="list item", contains="Weekly planning", seconds=30)
    d.step = "Weekly planning joined from its row"
    row = focus_row(d, "Next Meetings", "Weekly planning")
    d.press(d.wait_for("the row's join button", role="push button", name="Join Weekly planning", within=row,
                       seconds=10))
    d.wait_for("the meeting's call in the call stack", role="push button", contains="end call", seconds=20)
    d.step = "the meeting left"
    end_the_call(d)

def open_general_settings(d):
    d.press_when_shown("the Preferences menu item", role="menu item", contains="Preferences", visible=False)
    d.press_when_shown("the General settings", role="push button", name="General", seconds=20)
    return d.wait_for("the Emoji Animation switch", role="check box", name="Emoji Animation", seconds=10)


def every_settings_category(d):
    """Opens each category of the settings window once, the way a screen reader user
    goes down the category list (a group opened shows its categories); each screen is
    checked when the next one opens."""
    d.step = "the settings window's categories"
    d.press_when_shown("the Preferences menu item", role="menu item", contains="Preferences", visible=False)
    d.wait_for("the General settings", role="push button", name="General", seconds=20)
    window = d.wait_for_window("the settings window", "Vornu Lorimel Settings")
    road_placement.windows_on_screen(d, "with the settings", ["Vornu Lorimel Settings", "Vornu Lorimel"])
    road_placement.clear_of(d, "Vornu Lorimel Settings", "Vornu Lorimel")
    categories = d.wait_for("the category list", name="Categories", within=window)
    opened = []
    for _ in range(40):
        waiting = [b.name for b in d.find_all(role="push button", within=categories) if b.name and b.name not in opened]
        if not waiting:
            break
        name = waiting[0]
        opened.append(name)
        d.step = f"the settings category '{name}'"
        d.press_when_shown(f"the {name} category", role="push button", name=name, within=categories)
    if len(opened) < 5:
        d.fail(f"the settings window offered only the categories {opened}")
    d.step = "the settings window's first category again"
    d.press_when_shown("the User Preferences category", role="push button", name=opened[0], within=categories)


def change_a_setting(d):
    every_settings_category(d)
    d.step = "a setting changed"
    switch = open_general_settings(d)
    was = driver.checked(switch)
    d.act(switch, "Toggle")
    d.wait_until("the switch to change", lambda: driver.checked(switch) != was, 5)
    d.step = "the settings closed with Escape: asked whether to keep the change"
    d.key(driver.KEY_ESCAPE)
    d.press(d.wait_for("the question's Save button", role="push button", name="Save", seconds=10))
    d.wait_until("the settings window to close",
                 lambda: not d.find_all(role="push button", name="General"), 10)
    return not was


def setting_kept(d, expected):
    d.step = "the setting kept after a restart"
    switch = open_general_settings(d)
    d.wait_until(f"the Emoji Animation switch to read {'on' if expected else 'off'}",
                 lambda: driver.checked(switch) == expected, 5)
    d.press(d.wait_for("Done", role="push button", name="Done"))


def sign_out(d):
    d.step = "sign out"
    d.press_when_shown("the Preferences menu item", role="menu item", contains="Preferences", visible=False)
    d.press_when_shown("the Accounts settings", role="push button", name="Accounts", seconds=20)
    d.press_when_shown("the sign-out button", role="push button", contains="sign out", seconds=10, visible=False)
    d.step = "sign out: the signed-out window offers to sign in again"
    d.wait_for("the sign-in button of the signed-out window", role="push button", name="SIGN IN", seconds=30)
    d.wait_for("the user's name in the signed-out window", role="label", name=USER_NAME, seconds=10)


def nothing_loaded_before_use(d, desktop):
    d.step = ("neither the browser engine nor the GL driver is loaded by a sign-in without a web page, "
              "nor the SIP library by a sign-in to the simulated deployment")
    with open(f"/proc/{desktop.app.pid}/maps", encoding="utf-8") as maps:
        loaded = [line.split()[-1] for line in maps
                  if "WebEngine" in line or "_dri.so" in line or "libLLVM" in line or "linphone" in line
                  or "SipAgent" in line]
    if loaded:
        d.fail("the program mapped " + ", ".join(sorted(set(loaded))))


def quit_program(d, desktop):
    d.step = "quit"
    d.act(d.wait_for("the Quit menu item", role="menu item", contains="quit", visible=False), "Click", "Press")
    status = desktop.program_ended(10)
    if status is None:
        d.fail("the program did not end within 10 s of Quit")
    if status != 0:
        d.fail(f"the program ended with status {status}")


def quit_signed_out(d, desktop):
    d.step = "quit: closing the signed-out window"
    if not desktop.close_window("Vornu Lorimel"):
        d.fail("the signed-out window is not on screen")
    status = desktop.program_ended(10)
    if status is None:
        d.fail("the program did not end within 10 s of closing the signed-out window")
    if status != 0:
        d.fail(f"the program ended with status {status}")


def no_empty_screens(d, desktop):
    """The program says in its log each screen it had to stand in for with an empty one."""
    d.step = "no screen on the road was an empty stand-in"
    found = set()
    for folder, _, files in os.walk(desktop.home):
        for name in files:
            if not (name.endswith(".log") or ".log." in name):
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as log:
                for line in log:
                    match = re.search(r"No screen of (\S+): an empty one stands in", line)
                    if match:
                        found.add(match.group(1))
    if found:
        d.fail("empty screens stood in for " + ", ".join(sorted(found)))


def main():
    program = sys.argv[1]
    desktop = Desktop(program)
    try:
        desktop.start_display(road_placement.SCREEN)
        global driver
        import driver  # noqa: E402 (needs the display)
        import road_conference_sharing  # noqa: E402 (imports the driver)
        import road_presence_calls  # noqa: E402 (imports the driver)
        import road_services  # noqa: E402
        import road_spoken  # noqa: E402 (needs the display)
        import road_keyboard  # noqa: E402 (imports the driver)

        d = driver.Driver(desktop)
        desktop.start_program()
        sign_in(d)
        main_window(d)
        road_placement.windows_on_screen(d, "at the first start", ["Vornu Lorimel"])
        user_popup(d)
        road_presence_calls.set_busy_and_read_it_in_the_header(d)
        nothing_loaded_before_use(d, desktop)
        earlier_days(d)
        details_from_the_keyboard(d)
        call_from_the_dial_bar(d)
        road_keyboard.menu_bar_from_the_keyboard(d)
        road_keyboard.transfer_by_return(d, dial, end_the_call)
        call_back_from_the_history(d)
        answer_a_colleagues_call(d)
        answer_from_the_incoming_call_panel(d)
        road_spoken.spoken_call_states(d, dial, end_the_call)
        conference(d)
        road_conference_sharing.share_in_the_conference(d, dial)
        message_bob(d)
        find_carol(d)
        new_conversation(d)
        road_keyboard.conversation_by_a_press(d, close_conversation_window)
        join_a_meeting(d)
        road_kept.add_what_is_kept(d, driver, search_field, type_keys, focus_row)
        emoji_animation = change_a_setting(d)
        road_services.no_desktop_service_started(d)
        quit_program(d, desktop)

        d.step = "the second start signs in by itself"
        desktop.start_program()
        d.wait_for("the main window's tabs", role="push button", name="Nexboard", seconds=60)
        d.wait_for("today's Weekly planning on the dashboard", role="list item", contains="Weekly planning",
                   seconds=30)
        d.step = "the dashboard's meetings reached with the keyboard"
        focus_row(d, "Calendar", "Weekly planning")
        setting_kept(d, emoji_animation)
        road_kept.find_what_was_kept(d, driver, MESSAGE)
        sign_out(d)
        quit_signed_out(d, desktop)
        road_keyboard.sign_in_as_after_a_sign_out(d, desktop, USER_NAME, sign_out, quit_signed_out)
        road_accounts.signed_out_at_the_next_start(d, desktop)
        road_placement.windows_on_screen(d, "signed out", ["Vornu Lorimel"])
        road_accounts.another_account_from_the_signed_out_window(d)
        quit_program(d, desktop)
        road_long_history.write_ten_thousand_calls(d, desktop)
        # The last start at twice the scale: the same screen holds half as many points.
        os.environ["QT_SCALE_FACTOR"] = "2"
        road_long_history.history_tab_shows_soon(d, desktop, driver)
        road_placement.windows_on_screen(d, "at scale 2", ["Vornu Lorimel"])
        quit_program(d, desktop)
        no_empty_screens(d, desktop)
        print(f"end-to-end road passed ({d.naming_seconds:.1f} s of it reading screens for unnamed controls)")
        return 0
    except StepFailed as failure:
        print(failure, file=sys.stderr)
        return 1
    finally:
        desktop.stop()


if __name__ == "__main__":
    sys.exit(main())
