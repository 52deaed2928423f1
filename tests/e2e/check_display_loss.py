#!/usr/bin/env python3
"""The end of the desktop session under the running program: the built program, signed
in, in a conference call with the conference window open, loses its X server (killed,
as a crash of the display server or a logout leaves it). It must end by itself with
status 0 or 1, without a crash, a heap check's abort or a crash capture, every time
(LORIMEL_DISPLAY_LOSS_RUNS times, ten unless told).

Usage: check_display_loss.py PROGRAM. Each run has a session of its own (a private
session bus and keyring through tests/run-isolated, with the accessibility bus that
starts on it): the accessibility bus of a session outlives no X server of its own."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop, StepFailed  # noqa: E402

CONFERENCE_NUMBER = "7000"
RUNS = int(os.environ.get("LORIMEL_DISPLAY_LOSS_RUNS", "10"))
CRASH_TEXTS = ("malloc", "double free", "corrupted", "Segmentation fault", "Aborted", "AddressSanitizer",
               "terminate called")


def files_under(home):
    """Every file below the program's home, hidden folders too."""
    for folder, _, names in os.walk(home):
        for name in names:
            yield os.path.join(folder, name)


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def crash_captures(home):
    """What a crash leaves: a filled capture ("capture-*.pending", made empty at start)
    or a crash report kept from one."""
    found = []
    for path in files_under(home):
        name = os.path.basename(path)
        if (name.startswith("capture-") and name.endswith(".pending") and os.path.getsize(path) > 0) \
                or name.endswith(".crash"):
            found.append(path)
    return found


def logs(home):
    """The program's output before it takes its console log, and its own logs."""
    return "".join(read(path) for path in files_under(home) if path.endswith(".log"))


def one_run(program, run):
    desktop = Desktop(program)
    try:
        desktop.start_display()
        import driver  # noqa: E402 (needs the display)

        d = driver.Driver(desktop)
        d.naming_seconds = 0.0
        desktop.start_program("--sign-in-as", "alice")
        d.press(d.wait_for("SKIP TUTORIAL", role="push button", name="SKIP TUTORIAL", seconds=120))
        field = d.wait_for("the dial bar", role="text", name="Search or dial", seconds=30)
        d.type_into(field, CONFERENCE_NUMBER)
        subprocess.run(["xdotool", "key", "Return"], env=dict(os.environ), check=False, timeout=20)
        d.wait_for("the conference window's roster", name="Participants", seconds=60)
        d.wait_for("the call's end button", role="push button", contains="end call", seconds=20)

        desktop.xvfb.kill()
        desktop.xvfb.wait()
        desktop.xvfb = None
        status = desktop.program_ended(90)
        log = logs(desktop.home)
        if status is None:
            raise StepFailed("the program did not end after its display went away")
        if status not in (0, 1):
            raise StepFailed(f"the program ended with status {status} after its display went away")
        for text in CRASH_TEXTS:
            if text in log:
                raise StepFailed(f"the program's log tells of a crash ('{text}')")
        if "The display is gone" not in log:
            raise StepFailed("the program did not end through its own path for a lost display")
        captures = crash_captures(desktop.home)
        if captures:
            raise StepFailed("crash captures were left: " + ", ".join(captures))
        print(f"run {run}: ended with status {status}", flush=True)
    except StepFailed as error:
        print(f"run {run} failed: {error}\n--- the program's log ---\n{desktop.log_tail(80)}", flush=True)
        return False
    finally:
        desktop.stop()
    return True


def main():
    program = sys.argv[1]
    if len(sys.argv) > 2 and sys.argv[2] == "--run":
        return 0 if one_run(program, int(sys.argv[3])) else 1
    isolated = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "run-isolated")
    for run in range(1, RUNS + 1):
        if subprocess.run([isolated, sys.executable, os.path.abspath(__file__), program, "--run", str(run)]).returncode:
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
