"""Road steps of the own presence, as a person takes them: Busy chosen in the user popup,
read back in the popup and in the main window's header, then Available again."""

import driver


def header_line(d):
    """The line under the user's name in the header: the presence while registered."""
    return d.wait_for("the line under the user's name in the header", name="Call Features", seconds=10)


def choose_presence(d, title):
    d.step = f"{title} chosen in the user popup"
    d.press(d.wait_for("the user's picture in the header", role="push button", name="My account"))
    popup = d.wait_for_window("the user popup", "My account", seconds=10)
    d.press(d.wait_for("the presence choice of the popup", role="push button", contains="My Presence",
                       within=popup))
    d.press_when_shown(f"the {title} item of the presence menu", role="menu item", name=title, seconds=10)
    d.step = f"{title} reported back in the user popup"
    d.wait_until(f"the popup's presence choice to read {title}",
                 lambda: d.find_all(role="push button", name="My Presence: " + title, within=popup), 10)
    d.key(driver.KEY_ESCAPE)
    d.wait_until("the user popup to close", lambda: not d.windows("My account"), 10)
    d.step = f"{title} in the main window's header"
    line = header_line(d)
    d.wait_until(f"the header to read {title}", lambda: (line.description or "").startswith(title), 10)


def set_busy_and_read_it_in_the_header(d):
    choose_presence(d, "Busy")
    choose_presence(d, "Available")
