"""What a person adds or changes is still there after a restart: a new contact, a
colleague starred as a favourite, a message to a colleague (with the colleague's
answer) and a presence note, added before the program quits and looked for after the
second start. The driver module is handed in by the road (it needs the display)."""

import time

CONTACT_FIRST, CONTACT_LAST, CONTACT_NUMBER = "Dana", "Doe", "5000"
CONTACT_NAME = f"{CONTACT_FIRST} {CONTACT_LAST}"
FAVORITE = "Carol Castillo"
PRESENCE_NOTE = "Back at 3, in the lab"
# A button that keeps an on state reads as a toggle or a check box, a plain one as a button.
TOGGLES = ("push button", "toggle button", "check box")
# What Bob answers a message with (the demo's colleagues answer as colleagues do).
BOB_REPLIES = ("Sounds good to me.", "Sure, let me check and get back to you.",
               "Thanks! I'm with a customer right now, I'll call you after.", "Great, I'll put it in the calendar.")


def _typed(d, driver, field, text):
    """Types into a field key by key, as a person does."""
    d.focus(field)
    d.wait_until(f"the field '{field.name}' to take the focus", lambda: driver.focused(field), 5)
    driver.type_string(text)
    d.wait_until(f"the field '{field.name}' to read '{text}'", lambda: d.text_of(field) == text, 5)


def _open_contacts(d, driver):
    tab = d.wait_for("the Contacts list tab", role="push button", name="Contacts list")
    if not driver.checked(tab):
        d.press(tab)
    # A contact's details opened from an earlier search stand in the list's place.
    for back in d.find_all(role="push button", name="Back"):
        d.press(back)
    field = d.wait_for("the search field", role="text", name="Search or dial", seconds=10)
    if d.text_of(field):
        d.press(d.wait_for("the search's clear button", role="push button", name="Clear search"))
        d.wait_until("the search field to be empty", lambda: not d.text_of(field), 5)
    return d.wait_for("the contact list", role="list", name="Contacts", seconds=10)


def add_a_contact(d, driver):
    d.step = "a new contact: the form from the add button"
    _open_contacts(d, driver)
    d.press(d.wait_for("the add button", role=TOGGLES, name="Add contact or group"))
    form = None
    for _ in range(3):
        # The add button opens its menu; its first item is New Contact.
        time.sleep(0.5)
        d.key(driver.KEY_DOWN)
        d.key(driver.KEY_RETURN)
        found = d.find_all(role="filler", name="Contact form")
        if found:
            form = found[0]
            break
    if form is None:
        form = d.wait_for("the contact form", role="filler", name="Contact form", seconds=10)
    d.step = "a new contact: its names and number"
    _typed(d, driver, d.wait_for("the first name", role="text", name="First Name", within=form), CONTACT_FIRST)
    _typed(d, driver, d.wait_for("the last name", role="text", name="Last Name", within=form), CONTACT_LAST)
    _typed(d, driver, d.wait_for("the work number", role="text", name="Make a call Work", within=form),
           CONTACT_NUMBER)
    add = d.wait_for("the form's Add button", role="push button", name="Add")
    d.wait_until("the Add button to be enabled", lambda: driver.enabled(add), 10)
    d.press(add)
    d.step = "a new contact: in the contact list"
    contacts = _open_contacts(d, driver)
    d.wait_for(f"{CONTACT_NAME} in the contact list", role="list item", contains=CONTACT_NAME, within=contacts,
               seconds=15)


def star_a_colleague(d, driver, search, type_keys, focus_row):
    d.step = f"{FAVORITE} starred from her row"
    _open_contacts(d, driver)
    type_keys(d, search(d), FAVORITE.split()[0])
    d.wait_for(f"{FAVORITE} in the search results", role="list item", contains=FAVORITE, seconds=20)
    row = focus_row(d, "Contacts", FAVORITE)
    # The row under the focus shows its quick buttons, the favourite one among them.
    d.press(d.wait_for("the row's favourite button", role="push button", name="Add to Favorites", within=row,
                       seconds=10))
    d.step = f"{FAVORITE} among the favourites"
    expect_favorite(d, driver)


def expect_favorite(d, driver):
    d.press(d.wait_for("the Favorites list tab", role="push button", name="Favorites list"))
    favorites = d.wait_for("the favourites", role="list", name="Favorites", seconds=10)
    d.wait_for(f"{FAVORITE} among the favourites", role="list item", contains=FAVORITE, within=favorites,
               seconds=15)
    d.wait_for("Bob still among the favourites", role="list item", contains="Bob Brennan", within=favorites,
               seconds=5)


def _user_popup(d):
    d.press(d.wait_for("the user's picture in the header", role="push button", name="My account"))
    popup = d.wait_for_window("the user popup", "My account", seconds=10)
    return popup, d.wait_for("the presence note field", role="text", name="Presence note", within=popup)


def _close_user_popup(d, driver):
    d.key(driver.KEY_ESCAPE)
    d.wait_until("the user popup to close", lambda: not d.windows("My account"), 10)


def set_a_presence_note(d, driver):
    d.step = "a presence note set in the user popup"
    _, note = _user_popup(d)
    _typed(d, driver, note, PRESENCE_NOTE)
    d.key(driver.KEY_RETURN)
    _close_user_popup(d, driver)
    d.step = "the presence note published"
    _, note = _user_popup(d)
    d.wait_until("the note to read as set", lambda: d.text_of(note) == PRESENCE_NOTE, 10)
    _close_user_popup(d, driver)


def add_what_is_kept(d, driver, search, type_keys, focus_row):
    """Before the first quit: a contact, a favourite and a presence note (the road has
    sent Bob a message already)."""
    add_a_contact(d, driver)
    star_a_colleague(d, driver, search, type_keys, focus_row)
    set_a_presence_note(d, driver)


def find_what_was_kept(d, driver, message):
    """After the second start: the contact, the favourite, the message to Bob with his
    answer, and the presence note."""
    d.step = "kept after a restart: the new contact"
    contacts = _open_contacts(d, driver)
    d.wait_for(f"{CONTACT_NAME} in the contact list", role="list item", contains=CONTACT_NAME, within=contacts,
               seconds=20)
    d.wait_for("the list's count with the new contact", role="list item", name="All Contacts (4)", within=contacts)
    d.step = "kept after a restart: the favourite"
    expect_favorite(d, driver)
    d.step = "kept after a restart: the message to Bob and his answer"
    d.press(d.wait_for("the Conversation list tab", role="push button", name="Conversation list"))
    conversations = d.wait_for("the conversation list", role="list", name="Messages", seconds=10)

    def bob_answered():
        rows = d.find_all(role="list item", contains="Bob Brennan", within=conversations)
        return any(reply in (row.name or "") + " " + d.text_of(row) for row in rows for reply in BOB_REPLIES)

    d.wait_until(f"the conversation with Bob to end with his answer to '{message}'", bob_answered, 20)
    d.step = "kept after a restart: the presence note"
    _, note = _user_popup(d)
    d.wait_until(f"the presence note to read '{PRESENCE_NOTE}'", lambda: d.text_of(note) == PRESENCE_NOTE, 15)
    _close_user_popup(d, driver)


def see_a_colleagues_answer(d, messages):
    """Bob's answer in an open conversation: one of his own words, not an echo."""
    def answered():
        rows = d.find_all(role="list item", within=messages)
        return any(reply in (row.name or "") + " " + d.text_of(row) for row in rows for reply in BOB_REPLIES)

    d.wait_until("Bob's answer in the conversation", answered, 20)
