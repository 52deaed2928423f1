"""Road steps of the own presence, as a person takes them: Busy chosen in the user popup,
read back in the popup and in the main window's header, then the automatic presence
again (Available in the header)."""

import driver

# The presence menu's first items, in the order the demo's presence service offers them.
MENU_ORDER = ["Automatic", "Available", "Busy", "Away"]


def header_line(d, reads):
    """The line under the user's name in the header, read as the words it shows (its
    description says them too): the presence while registered."""
    def lines():
        return [n for n in d.find_all(role="label", contains=reads) if (n.description or "").startswith(reads)]

    d.wait_until(f"the line under the user's name in the header to read {reads}", lambda: lines(), 10)
    return lines()[0]


def choose_presence(d, item, in_header, reads=None):
    """Chooses the item; the popup's choice then reads `reads` (the item's own title
    unless given: the automatic item tells the state it produced, "Available (Auto)")."""
    reads = reads or item
    d.step = f"{item} chosen in the user popup"
    d.press(d.wait_for("the user's picture in the header", role="push button", name="My account"))
    popup = d.wait_for_window("the user popup", "My account", seconds=10)
    d.press(d.wait_for("the presence choice of the popup", role="push button", contains="My Presence",
                       within=popup))
    # The menu opens with nothing chosen: the arrow keys go down its items in order, and
    # Return takes the one reached.
    for _ in range(MENU_ORDER.index(item) + 1):
        d.key(driver.KEY_DOWN)
    d.key(driver.KEY_RETURN)
    d.step = f"{item} reported back in the user popup"
    d.wait_until(f"the popup's presence choice to read {reads}",
                 lambda: d.find_all(role="push button", name="My Presence: " + reads, within=popup), 10)
    d.key(driver.KEY_ESCAPE)
    d.wait_until("the user popup to close", lambda: not d.windows("My account"), 10)
    d.step = f"{item} in the main window's header"
    line = header_line(d, in_header)
    d.wait_until(f"the header to read {in_header}", lambda: (line.name or "").startswith(in_header), 10)


def set_busy_and_read_it_in_the_header(d):
    choose_presence(d, "Busy", "Busy")
    choose_presence(d, "Automatic", "Available", reads="Available (Auto)")
