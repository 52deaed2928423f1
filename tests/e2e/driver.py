"""Finding, waiting for and using controls through the accessibility tree: by role
and accessible name, with a time limit, the way a screen reader user reaches them."""

import os
import time

import pyatspi

from desktop import TIME_FACTOR, StepFailed, describe, tree_text, walk

KEY_RETURN = 0xFF0D
KEY_TAB = 0xFF09
KEY_ESCAPE = 0xFF1B
KEY_DOWN = 0xFF54


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def checked(node):
    try:
        return node.getState().contains(pyatspi.STATE_CHECKED)
    except Exception:
        return False


def focused(node):
    try:
        return node.getState().contains(pyatspi.STATE_FOCUSED)
    except Exception:
        return False


def type_string(text):
    pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)


def enabled(node):
    try:
        return node.getState().contains(pyatspi.STATE_ENABLED)
    except Exception:
        return False


def pressable(node):
    """Whether a screen reader offers the node to be pressed, toggled or clicked."""
    try:
        action = node.queryAction()
    except Exception:
        return False
    try:
        return any(action.getName(i).lower() in ("press", "toggle", "click") for i in range(action.nActions))
    except Exception:
        return False


def focusable(node):
    try:
        return node.getState().contains(pyatspi.STATE_FOCUSABLE)
    except Exception:
        return False


class Driver:
    def __init__(self, desktop):
        self.desktop = desktop
        self._step = "start"
        self._started = time.monotonic()
        self.naming_seconds = 0.0  # spent reading screens for unnamed controls

    @property
    def step(self):
        return self._step

    @step.setter
    def step(self, name):
        """The step now taken; the one before is printed with the time it took, once the
        screen it reached was checked for controls without a name."""
        self.check_names(f"the screen of '{self._step}'")
        now = time.monotonic()
        print(f"{now - self._started:5.1f} s  {self._step}", flush=True)
        if os.environ.get("LORIMEL_E2E_TREES"):
            # What a screen reader has on screen when the step ends, to read through.
            try:
                print(tree_text(self.root(), limit=40, visible_only=True), flush=True)
            except StepFailed as error:
                print(error, flush=True)
        self._step, self._started = name, now

    # -- what is on screen ------------------------------------------------------------
    def root(self):
        app = self.desktop.application()
        if app is None:
            raise StepFailed("the program has no accessible application")
        return app

    def find_all(self, role=None, name=None, contains=None, within=None, visible=True):
        found = []
        # What is not shown has nothing shown below it: a search for shown controls
        # skips hidden windows, menus and panels whole.
        prune = (lambda node: not showing(node)) if visible else None
        for node, _ in walk(within if within is not None else self.root(), prune=prune):
            try:
                if role is not None and node.getRoleName() not in ((role,) if isinstance(role, str) else role):
                    continue
                label = node.name or ""
                if name is not None and label != name:
                    continue
                if contains is not None and contains.lower() not in (label + " " + self.text_of(node)).lower():
                    continue
                if visible and not showing(node):
                    continue
            except Exception:
                continue
            found.append(node)
        return found

    def wait_for(self, what, seconds=15, **query):
        """The first control that matches, once it is on screen; the step fails with the
        window's tree when none comes within the time."""
        deadline = time.monotonic() + seconds * TIME_FACTOR
        while True:
            try:
                found = self.find_all(**query)
            except StepFailed:
                found = []
            if found:
                return found[0]
            if time.monotonic() > deadline:
                self.fail(f"{what} did not appear within {seconds} s")
            time.sleep(0.2)

    def windows(self, name):
        """The program's shown windows of that title (a screen reader lists them as the
        application's children)."""
        root = self.root()
        found = []
        for i in range(root.childCount):
            try:
                window = root.getChildAtIndex(i)
                if window is not None and window.name == name and showing(window):
                    found.append(window)
            except Exception:
                continue
        return found

    def wait_for_window(self, what, name, seconds=15):
        found = []
        self.wait_until(f"{what} ('{name}') to be shown", lambda: found.extend(self.windows(name)) or found, seconds)
        return found[0]

    def wait_until(self, what, condition, seconds=15):
        deadline = time.monotonic() + seconds * TIME_FACTOR
        while True:
            try:
                if condition():
                    return
            except StepFailed:
                pass
            if time.monotonic() > deadline:
                self.fail(f"{what} within {seconds} s")
            time.sleep(0.2)

    def fail(self, message):
        try:
            # What a screen reader has on screen: the shown windows, all the way down.
            tree = tree_text(self.root(), limit=40, visible_only=True)
        except StepFailed as error:
            tree = str(error)
        status = self.desktop.app.poll() if self.desktop.app else None
        if status is not None:
            tree += f"\n(the program ended with status {status})"
        server = self.desktop.xvfb.poll() if self.desktop.xvfb else None
        if server is not None:
            tree += f"\n(the X server ended with status {server})"
        raise StepFailed(f"step '{self.step}': {message}\n--- on screen:\n{tree}\n--- program log:\n"
                         f"{self.desktop.log_tail()}")

    @staticmethod
    def text_of(node):
        try:
            text = node.queryText()
            return text.getText(0, text.characterCount)
        except Exception:
            return ""

    def active_windows(self):
        """The program's shown windows that have the focus; all shown ones while none has."""
        root = self.root()
        shown = []
        for i in range(root.childCount):
            try:
                window = root.getChildAtIndex(i)
                if window is not None and showing(window):
                    shown.append(window)
            except Exception:
                continue
        active = [w for w in shown if w.getState().contains(pyatspi.STATE_ACTIVE)]
        return active or shown

    def unnamed_controls(self):
        """Every shown control of the active window that a screen reader offers to focus or
        to press but has no name to read, as its role and its path from the window."""
        offenders = []

        def visit(node, path):
            try:
                if not showing(node):
                    return
                role, name = node.getRoleName(), (node.name or "").strip()
                here = path + [f"{role} '{name}'"]
                if not name and (focusable(node) or pressable(node)):
                    inside = [describe(node.getChildAtIndex(i)) for i in range(min(node.childCount, 4))]
                    offenders.append(f"{role} at " + " > ".join(here) + (f" (holding {', '.join(inside)})"
                                                                        if inside else ""))
                count = node.childCount
            except Exception:
                return  # gone while it was read
            for i in range(count):
                try:
                    child = node.getChildAtIndex(i)
                except Exception:
                    continue
                if child is not None:
                    visit(child, here)

        for window in self.active_windows():
            visit(window, [])
        return offenders

    def check_names(self, screen):
        """Fails the step when a control of the screen has no name a screen reader reads.
        A control just shown may be named a moment later (a row whose person is looked
        up): only those still unnamed a second later count."""
        if self.desktop.app is None or self.desktop.app.poll() is not None:
            return  # between two runs of the program
        started = time.monotonic()
        try:
            offenders = self.unnamed_controls()
            if offenders:
                time.sleep(1)
                offenders = [o for o in self.unnamed_controls() if o in offenders]
        except StepFailed:
            return  # the program has no window on screen yet
        finally:
            self.naming_seconds += time.monotonic() - started
        if offenders:
            message = f"controls of {screen} without an accessible name:\n  " + "\n  ".join(offenders)
            if os.environ.get("LORIMEL_E2E_SURVEY"):
                print(message, flush=True)  # a survey of the whole road: said, not failed
                return
            self.fail(message)

    # -- acting ------------------------------------------------------------------------------
    def act(self, node, *names):
        """Runs the first of the named actions the control has (press, toggle, ...)."""
        try:
            action = node.queryAction()
        except NotImplementedError:
            self.fail(f"{describe(node)} has no actions")
        available = [action.getName(i) for i in range(action.nActions)]
        for wanted in names or ("Press", "Toggle", "Click", "SetFocus"):
            for i, name in enumerate(available):
                if name.lower() == wanted.lower():
                    try:
                        action.doAction(i)
                    except Exception as error:
                        # The program answers once what the press started is done; on a
                        # loaded machine the answer can come after the bus gave up
                        # waiting. The press went through: the next wait shows whether
                        # it did what it should.
                        if "Did not receive a reply" not in str(error):
                            self.fail(f"{describe(node)}: '{name}' failed: {error}")
                    return
        self.fail(f"{describe(node)} has none of {names}: it offers {available}")

    def press(self, node):
        self.act(node, "Press", "Click", "Toggle")

    def press_when_shown(self, what, seconds=15, **query):
        """Finds the control and presses it; a control that went away between the two
        (a pane built anew) is looked for again until the time is up."""
        deadline = time.monotonic() + seconds * TIME_FACTOR
        while True:
            node = self.wait_for(what, seconds=max(1, deadline - time.monotonic()) / TIME_FACTOR, **query)
            try:
                node.queryAction()
                self.press(node)
                return
            except Exception:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.2)

    def focus(self, node):
        try:
            node.queryComponent().grabFocus()
        except Exception:
            self.act(node, "SetFocus")

    def type_into(self, node, text):
        """Puts text into an editable field as typing would leave it. A password field
        does not show its text to the tree, so it is typed key by key."""
        self.focus(node)
        self.wait_until(f"{describe(node)} to take the focus",
                        lambda: node.getState().contains(pyatspi.STATE_FOCUSED), 5)
        if node.getRoleName() == "password text":
            pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)
            return
        try:
            node.queryEditableText().setTextContents(text)
        except NotImplementedError:
            self.fail(f"{describe(node)} cannot take text")
        self.wait_until(f"{describe(node)} to read '{text}'", lambda: self.text_of(node) == text, 5)

    def press_until(self, what, keysym, condition, presses):
        """Presses a key, as a keyboard user moves through the window, until the condition
        holds; fails after that many presses."""
        for _ in range(presses):
            if condition():
                return
            self.key(keysym)
            time.sleep(0.3)
        if not condition():
            self.fail(f"{what} after {presses} presses")

    def key(self, keysym):
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
