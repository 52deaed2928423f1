#!/usr/bin/env python3
"""The whole program on a full disk, through a quit and the next start: signed in on a
home folder that is a small file system of its own, the disk is then filled to the last
byte, and with it full a person changes a setting, makes a call and sends a message to
a colleague, and is told that the disk is full. The program quits with the disk still
full; the space comes back; the next start has the setting, the call in the history and
the message in the conversation.

Usage: tests/run-isolated /usr/bin/python3 tests/e2e/check_full_disk.py PROGRAM
(a private session bus and keyring); ctest runs it as test_FullDisk. The check runs itself again in a private mount
namespace (unshare; as root, or in a user namespace of its own otherwise), where the
home folder is a tmpfs; the program's runtime folder, where it keeps at quit what it
could not write, is another file system, as a desktop's /run/user is."""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop, StepFailed  # noqa: E402

HOME_SIZE = os.environ.get("LORIMEL_FULL_DISK_SIZE", "96m")
TEST_LINE = "5000"  # the demo's test line: it answers
MESSAGE = "Written while the disk was full"
INSIDE = "LORIMEL_FULL_DISK_INSIDE"
SKIPPED = 77  # ctest's SKIP_RETURN_CODE for this check


class SmallHomeDesktop(Desktop):
    """The end-to-end desktop with its home folder on a tmpfs of its own and the
    runtime folder elsewhere."""

    def __init__(self, program):
        super().__init__(program)
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={HOME_SIZE},mode=0700", "tmpfs", self.home],
                       check=True)
        self.runtime = tempfile.mkdtemp(prefix="lorimel-run-")
        self.log_path = os.path.join(self.runtime, "program.log")  # the program's output, off the full disk
        self.filler = os.path.join(self.home, "filler")

    def environment(self):
        env = super().environment()
        env["XDG_RUNTIME_DIR"] = self.runtime
        return env

    def fill(self):
        """Takes every free byte of the home folder."""
        block = b"\0" * (1 << 20)
        with open(self.filler, "wb", buffering=0) as f:
            for size in (1 << 20, 4096, 1):
                while True:
                    try:
                        f.write(block[:size])
                    except OSError:
                        break
        free = os.statvfs(self.home)
        return free.f_bavail * free.f_frsize

    def free(self):
        os.remove(self.filler)

    def stop(self):
        super().stop()
        subprocess.run(["umount", "-l", self.home], check=False)
        os.rmdir(self.home) if os.path.isdir(self.home) and not os.listdir(self.home) else None


def dismiss_alert(d, driver, title):
    """The alert of that title, read and dismissed with its button."""
    label = d.wait_for(f"the alert '{title}'", role="label", name=title, seconds=30)
    alert = label
    while alert is not None and alert.name != "Alert":
        alert = alert.parent
    buttons = d.find_all(role="push button", within=alert) if alert is not None else []
    if not buttons:
        d.fail(f"the alert '{title}' has no button")
    d.press(buttons[0])
    d.wait_until(f"the alert '{title}' to go", lambda: not d.find_all(role="label", name=title), 10)


def open_general_settings(d):
    d.press_when_shown("the Preferences menu item", role="menu item", contains="Preferences", visible=False)
    d.press_when_shown("the General settings", role="push button", name="General", seconds=20)
    return d.wait_for("the Emoji Animation switch", role="check box", name="Emoji Animation", seconds=10)


def change_a_setting(d, driver):
    d.step = "a setting changed on the full disk"
    switch = open_general_settings(d)
    was = driver.checked(switch)
    d.act(switch, "Toggle")
    d.wait_until("the switch to change", lambda: driver.checked(switch) != was, 5)
    d.press(d.wait_for("Done", role="push button", name="Done"))
    d.wait_until("the settings window to close", lambda: not d.find_all(role="push button", name="General"), 10)
    d.step = "the person is told that the setting could not be saved"
    dismiss_alert(d, driver, "The disk is full")
    return not was


def history_rows(d, driver):
    tab = d.wait_for("the History list tab", role="push button", name="History list", seconds=30)
    if not driver.checked(tab):
        d.press(tab)
    history = d.wait_for("the call history list", role="list", name="Call history", seconds=10)
    time.sleep(1)  # the list fills from the store
    return len(d.find_all(role="list item", contains="Lorimel Test Line, Outgoing call", within=history))


def call_the_test_line(d, driver):
    d.step = "a call on the full disk"
    before = history_rows(d, driver)
    field = d.wait_for("the dial bar", role="text", name="Search or dial")
    d.type_into(field, TEST_LINE)
    d.key(driver.KEY_RETURN)
    d.wait_for("the call's running time", role="label", name="Call time", seconds=30)
    d.press_when_shown("the call's end button", role="push button", contains="end call", seconds=10)
    d.wait_until("the call to leave the call stack", lambda: not d.find_all(role="push button", contains="end call"),
                 10)
    d.wait_until("the call in the history", lambda: history_rows(d, driver) == before + 1, 20)
    return before + 1


def conversation_with_bob(d, driver):
    d.press(d.wait_for("the Conversation list tab", role="push button", name="Conversation list", seconds=30))
    conversations = d.wait_for("the conversation list", role="list", name="Messages", seconds=10)
    row = d.wait_for("the conversation with Bob", role="list item", contains="Bob Brennan", within=conversations,
                     seconds=20)
    d.focus(row)
    d.key(driver.KEY_RETURN)
    return d.wait_for_window("the conversation window", "Messages", seconds=20)


def message_bob(d, driver, desktop):
    d.step = "a message sent on the full disk"
    window = conversation_with_bob(d, driver)
    d.type_into(d.wait_for("the message field", role="text", name="Message", within=window, seconds=10), MESSAGE)
    d.press(d.wait_for("the Send button", role="push button", name="Send", within=window))
    messages = d.wait_for("the conversation's messages", role="list", name="Messages", within=window)
    d.wait_for("the sent message in the conversation", role="list item", contains=MESSAGE, within=messages,
               seconds=10)
    if not desktop.close_window(window.name):
        d.fail("the conversation window is not on screen")
    d.wait_until("the conversation window to close", lambda: not d.windows(window.name), 10)


def quit_program(d, desktop):
    d.step = "quit with the disk still full"
    d.act(d.wait_for("the Quit menu item", role="menu item", contains="quit", visible=False), "Click", "Press")
    status = desktop.program_ended(20)
    if status is None:
        d.fail("the program did not end within 20 s of Quit")
    if status != 0:
        d.fail(f"the program ended with status {status}")


def inside(program):
    desktop = SmallHomeDesktop(program)
    try:
        desktop.start_display()
        import driver  # noqa: E402 (needs the display)

        d = driver.Driver(desktop)
        d.step = "the first start signs in"
        desktop.start_program("--sign-in-as", "alice")
        d.press(d.wait_for("SKIP TUTORIAL", role="push button", name="SKIP TUTORIAL", seconds=120))
        d.wait_for("the dial bar", role="text", name="Search or dial", seconds=30)
        time.sleep(3)  # what the start writes is written
        d.step = "the disk filled"
        left = desktop.fill()
        if left > 0:
            d.fail(f"{left} bytes are still free on the home folder")
        expected = change_a_setting(d, driver)
        calls = call_the_test_line(d, driver)
        message_bob(d, driver, desktop)
        quit_program(d, desktop)
        d.step = "the space back before the next start"
        desktop.free()

        d.step = "the next start signs in by itself"
        desktop.start_program()
        d.wait_for("the dial bar", role="text", name="Search or dial", seconds=60)
        d.step = "the setting kept"
        switch = open_general_settings(d)
        d.wait_until(f"the Emoji Animation switch to read {'on' if expected else 'off'}",
                     lambda: driver.checked(switch) == expected, 5)
        d.press(d.wait_for("Done", role="push button", name="Done"))
        d.step = "the call kept"
        d.wait_until(f"{calls} calls to the test line in the history", lambda: history_rows(d, driver) == calls, 20)
        d.step = "the message kept"
        window = conversation_with_bob(d, driver)
        messages = d.wait_for("the conversation's messages", role="list", name="Messages", within=window)
        d.wait_for("the message sent on the full disk", role="list item", contains=MESSAGE, within=messages,
                   seconds=15)
        print("full disk: the setting, the call and the message were told, kept through the quit and there at the "
              "next start", flush=True)
        return 0
    except StepFailed as failure:
        print(f"{failure}\n--- the program's log ---\n{desktop.log_tail(60)}", file=sys.stderr)
        return 1
    finally:
        desktop.stop()


def main():
    program = os.path.abspath(sys.argv[1])
    if os.environ.get(INSIDE):
        return inside(program)
    env = dict(os.environ, **{INSIDE: "1"})
    namespace = ["unshare", "--mount", "--propagation", "private"]
    if os.getuid() != 0:
        namespace[1:1] = ["--user", "--map-root-user"]
    # Where no such namespace can be made (a container without the right), the check
    # cannot run: it says so and is skipped.
    probe = subprocess.run([*namespace, "mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", tempfile.gettempdir()],
                           capture_output=True, text=True)
    if probe.returncode != 0:
        print(f"skipped: no private mount namespace with a tmpfs ({probe.stderr.strip()})")
        return SKIPPED
    return subprocess.run([*namespace, sys.executable, os.path.abspath(__file__), program], env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
