"""Video and sharing in the demo conference, as a screen reader user meets them: a tile
for each of the meeting's people, the Share button sharing the whole display until the
presenter's toolbar stops it, and a participant's sharing (asked for in the meeting's
chat) shown in the conference window."""

import driver

CONFERENCE_NUMBER = "7000"
KEY_RETURN = 0xFF0D
PEOPLE = ("Avery Quinn", "Jordan Blake", "Riley Chen")


def share_in_the_conference(d, dial):
    d.step = "the conference called for its video and sharing"
    dial(d, CONFERENCE_NUMBER)
    roster = d.wait_for("the conference window's roster", name="Participants", seconds=30)
    window = roster
    while window.parent is not None and window.parent.getRoleName() != "application":
        window = window.parent

    d.step = "a video tile for each of the meeting's people"
    for person in PEOPLE:
        # The roster names each person once; the tile is a second control of that name.
        d.wait_until(f"a tile named '{person}' beside the roster",
                     lambda person=person: len(d.find_all(name=person, within=window)) >= 2, 20)

    d.step = "the Share button shares the whole display"
    share = d.wait_for("the conference's Share button", name="Start sharing", within=window,
                       seconds=15)
    d.wait_until("the Share button to be enabled", lambda: driver.enabled(share), 15)
    d.press(share)
    d.press_when_shown("the sharing menu's first display", name="Display 1", seconds=10)
    # Stop flips as the toolbar's other buttons do (a screen reader hears a check box).
    stop = d.wait_for("the presenter toolbar's Stop", name="Stop sharing", seconds=15)
    d.step = "the presenter toolbar stops the sharing"
    d.press(stop)
    d.wait_until("the presenter toolbar to go",
                 lambda: not d.find_all(name="Stop sharing"), 15)

    d.step = "a participant asked in the chat shares the screen"
    field = d.wait_for("the conference chat's input", name="Chat message", within=window, seconds=10)
    d.focus(field)
    d.wait_until("the chat input to take the focus", lambda: driver.focused(field), 5)
    driver.type_string("Avery, could you share your screen?")
    d.key(KEY_RETURN)
    d.wait_for("the shared screen in the conference window", name="Shared screen", within=window, seconds=20)
    d.step = "the participant stops sharing when asked"
    d.focus(field)
    driver.type_string("Thanks, you can stop sharing now")
    d.key(KEY_RETURN)
    d.wait_until("the shared screen to go",
                 lambda: not d.find_all(name="Shared screen", within=window), 20)

    d.step = "the sharing conference left"
    d.press(d.wait_for("the conference's Leave button", role="push button", name="End call", within=window,
                       seconds=10))
    d.wait_until("the conference window to close", lambda: not d.find_all(name="Participants"), 15)
