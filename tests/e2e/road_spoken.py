"""What a screen reader says of calls: the program announces each change of a call as a
notification on the accessibility bus (a screen reader speaks a notification that is
shown), and an incoming call's card takes the keyboard with Answer and Ignore in the
Tab order."""

import time

import pyatspi
from gi.repository import GLib

import driver

ANSWERING_NUMBER = "5000"
CALL_BACK_NUMBER = "5002"  # Bob's line: it answers, hangs up, and Bob calls back
KEY_TAB = 0xFF09


class Announcements:
    """Every notification the program shows, in the order heard, by its text."""

    EVENTS = ("object:state-changed:showing", "object:property-change:accessible-name")

    def __init__(self):
        self.heard = []
        pyatspi.Registry.registerEventListener(self._event, *self.EVENTS)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._event, *self.EVENTS)

    def _event(self, event):
        try:
            if event.source.getRole() != pyatspi.ROLE_NOTIFICATION:
                return
            if event.type.startswith("object:state-changed") and not event.detail1:
                return
            text = event.source.name or ""
        except Exception:
            return
        if text and (not self.heard or self.heard[-1] != text):
            self.heard.append(text)

    def pump(self):
        # Events come in on the bus while the tree is read; they are handed to the
        # listener from the main context.
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def mark(self):
        self.pump()
        return len(self.heard)

    def wait_for(self, d, what, *words, since=0, seconds=20):
        """The first announcement after the mark that holds every word."""
        deadline = time.monotonic() + seconds * driver.TIME_FACTOR
        while True:
            self.pump()
            for text in self.heard[since:]:
                if all(word.lower() in text.lower() for word in words):
                    return text
            if time.monotonic() > deadline:
                d.fail(f"{what} was not announced within {seconds} s; heard {self.heard[since:]}")
            time.sleep(0.05)


def spoken_call_states(d, dial, end_the_call):
    spoken = Announcements()
    try:
        d.step = "a placed call announced"
        mark = spoken.mark()
        dial(d, ANSWERING_NUMBER)
        spoken.wait_for(d, "the placed call", "calling", since=mark)
        spoken.wait_for(d, "the call connecting", "connected", since=mark)
        d.step = "the ended call announced"
        mark = spoken.mark()
        end_the_call(d)
        spoken.wait_for(d, "the call ending", "ended", since=mark)

        d.step = "the far end's hang-up and the caller announced"
        mark = spoken.mark()
        dial(d, CALL_BACK_NUMBER)
        hung_up = spoken.wait_for(d, "the far end hanging up", "ended", since=mark, seconds=30)
        mark = spoken.heard.index(hung_up, mark) + 1
        spoken.wait_for(d, "Bob's call", "incoming call from", "Bob", since=mark, seconds=30)

        d.step = "the incoming-call card has the keyboard"
        panel = d.wait_for_window("the incoming-call panel", "Call notifications", seconds=10)
        answer = d.wait_for("the panel's Answer button", role="push button", name="Answer", within=panel)
        ignore = d.wait_for("the panel's Ignore button", role="push button", name="Ignore", within=panel)
        d.wait_until("Answer to have the keyboard", lambda: driver.focused(answer), 10)
        d.press_until("Tab to reach Ignore", KEY_TAB, lambda: driver.focused(ignore), 3)
        d.focus(answer)
        d.wait_until("Answer to have the keyboard again", lambda: driver.focused(answer), 5)
        mark = spoken.mark()
        d.key(driver.KEY_RETURN)
        d.wait_until("the incoming-call panel to go", lambda: not d.windows("Call notifications"), 10)
        spoken.wait_for(d, "Bob's call connecting", "connected", since=mark)
        end_the_call(d)
    finally:
        spoken.close()
