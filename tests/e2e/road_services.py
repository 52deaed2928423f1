"""The desktop's services that the program leaves alone: the session bus of the road can
start the desktop's calendar and address-book service (Evolution Data Server) on demand,
but it does not run there, so the program signed in and used since reads no local
calendars and never starts it (nor the settings service it would bring along)."""

import subprocess

# What starting the desktop's calendars and address books brings up on the session bus.
NOT_TO_BE_STARTED = ("org.gnome.evolution.dataserver.Sources5", "org.gnome.evolution.dataserver.Calendar8",
                     "org.gnome.evolution.dataserver.AddressBook10", "ca.desrt.dconf")


def _has_owner(name):
    answer = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
                            capture_output=True, text=True, timeout=10, check=True)
    return answer.stdout.split()[-1] == "true"


def _activatable():
    answer = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                             "/org/freedesktop/DBus", "org.freedesktop.DBus.ListActivatableNames"],
                            capture_output=True, text=True, timeout=10, check=True)
    return answer.stdout


def no_desktop_service_started(d):
    d.step = "no desktop service started for nothing"
    if NOT_TO_BE_STARTED[0] not in _activatable():
        print("  (the desktop's calendar service is not installed: nothing to check)", flush=True)
        return
    started = [name for name in NOT_TO_BE_STARTED if _has_owner(name)]
    if started:
        d.fail(f"signing in and using the program started {', '.join(started)}")
