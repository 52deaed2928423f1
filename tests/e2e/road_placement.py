"""Every window the program opens lies wholly on the screen, its title bar and borders
included, and clear of the engagement bar at the screen's edge: read from the X server
(the window manager's frame around each decorated window of the program) at the points
of the road where windows have opened."""

import re
import subprocess
import time

from desktop import TIME_FACTOR

# The screen the road runs on: a small laptop's, where a tall window would reach below.
SCREEN = "1280x800x24"


def _run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=False, timeout=20).stdout


def _screen_size():
    found = re.search(r"Width:\s*(\d+).*?Height:\s*(\d+)", _run("xwininfo", "-root"), re.S)
    return (int(found.group(1)), int(found.group(2))) if found else None


def _frames(pid):
    """The program's shown decorated windows: (title, left, top, right, bottom) of their
    frames in screen pixels. Windows without a frame of the window manager (menus,
    tooltips, the panels that slide in at a screen edge) place themselves and are left out."""
    frames = []
    for window in _run("xdotool", "search", "--onlyvisible", "--pid", str(pid), ".").split():
        info = _run("xwininfo", "-id", window)
        values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height|Map State):\s*(\S+)", info, re.M))
        if values.get("Map State") != "IsViewable":
            continue
        extents = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", _run("xprop", "-id", window,
                                                                          "_NET_FRAME_EXTENTS"))
        if not extents:
            continue
        left, right, top, bottom = (int(v) for v in extents.groups())
        if left + right + top + bottom == 0:
            continue
        x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
        width, height = int(values["Width"]), int(values["Height"])
        title = re.search(r'"(.*)"', info)
        frames.append((title.group(1) if title else window, x - left, y - top, x + width + right,
                       y + height + bottom))
    return frames


def _bar_frame(pid):
    """The engagement bar's frame (left, top, right, bottom) where it is shown, else None:
    a window without decorations that holds a strip at a screen edge."""
    for window in _run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", "^Engagement Bar$").split():
        info = _run("xwininfo", "-id", window)
        values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height|Map State):\s*(\S+)", info, re.M))
        if values.get("Map State") != "IsViewable":
            continue
        x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
        width, height = int(values["Width"]), int(values["Height"])
        if width > 8 and height > 8:  # an autohidden bar's thin strip is left out
            return (x, y, x + width, y + height)
    return None


def _overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def windows_on_screen(d, where, expected=(), at_least=1):
    """Each decorated window of the program lies inside the screen; the windows titled as
    in expected are among them, and at least that many are shown (so that the check does
    not pass on a window not yet shown)."""
    d.step = f"the windows lie on the screen: {where}"
    size = _screen_size()
    if size is None:
        d.fail("the X server did not tell its screen's size")
    width, height = size
    seen = {}

    bar = [None]

    def all_on_screen():
        seen.clear()
        for title, left, top, right, bottom in _frames(d.desktop.app.pid):
            seen[title] = (left, top, right, bottom)
        bar[0] = _bar_frame(d.desktop.app.pid)
        shown = len(seen) >= at_least and all(name in seen for name in expected)
        clear = bar[0] is None or not any(_overlap(frame, bar[0]) for frame in seen.values())
        return shown and clear and all(l >= 0 and t >= 0 and r <= width and b <= height
                                       for l, t, r, b in seen.values())

    # A window is placed as the desktop decorates it: a moment after it is shown, which a
    # window manager starved of the processor (every core busy) stretches to seconds.
    deadline = time.monotonic() + 30 * TIME_FACTOR
    while not all_on_screen():
        if time.monotonic() > deadline:
            off = [f"'{title}' at ({l}, {t})-({r}, {b})" for title, (l, t, r, b) in seen.items()
                   if l < 0 or t < 0 or r > width or b > height]
            missing = [name for name in expected if name not in seen]
            under = [f"'{title}' at {frame}" for title, frame in seen.items() if bar[0] and _overlap(frame, bar[0])]
            if under:
                off.append(f"under the engagement bar {bar[0]}: " + ", ".join(under))
            if len(seen) < at_least:
                missing.append(f"{at_least} windows ({len(seen)} shown: {sorted(seen)})")
            d.fail(f"on the {width} x {height} screen: " + "; ".join(
                (["off the screen: " + ", ".join(off)] if off else []) +
                (["not shown: " + ", ".join(missing)] if missing else [])))
        time.sleep(0.2)


def clear_of(d, title, other):
    """The window opened beside the other one, not over it, where the screen has room."""
    d.step = f"'{title}' opens clear of '{other}'"
    frames = {t: (l, tp, r, b) for t, l, tp, r, b in _frames(d.desktop.app.pid)}
    if title not in frames or other not in frames:
        d.fail(f"'{title}' or '{other}' is not shown: {sorted(frames)}")
    l1, t1, r1, b1 = frames[title]
    l2, t2, r2, b2 = frames[other]
    width, _ = _screen_size()
    # Over it only where neither side of it has room for the window.
    room = l2 >= r1 - l1 or width - r2 >= r1 - l1
    if room and l1 < r2 and l2 < r1 and t1 < b2 and t2 < b1:
        d.fail(f"'{title}' {frames[title]} opened over '{other}' {frames[other]}")
