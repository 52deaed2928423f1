"""The keyboard and a screen reader reach what the mouse does: the menu bar opened with
F10, a call transferred from the transfer pad by Tab and Space after the call's menu (and its
Transfer Call submenu) were opened by a screen reader's press, a conversation of the
Messages tab opened by a press on its row; and a start with --sign-in-as after a
sign-out signs the named user in. The driver module is loaded once the display runs."""

import time

import driver

KEY_SPACE = 0x20

TRANSFER_TO = "5000"  # the test line answers the transferred call


def menu_bar_from_the_keyboard(d):
    d.step = "the menu bar opened with F10"
    d.key(0xFFC7)  # F10
    d.wait_for("the first menu's About entry", role="menu item", contains="About Vornu Lorimel", seconds=10)
    d.key(driver.KEY_ESCAPE)
    d.wait_until("the menu to close",
                 lambda: not d.find_all(role="menu item", contains="About Vornu Lorimel"), 10)


def transfer_by_return(d, dial, end_the_call):
    d.step = "a call transferred: the call's menu opened by a press"
    dial(d, TRANSFER_TO)
    d.wait_for("the call's hold button", role="push button", contains="hold", seconds=20)
    d.press_when_shown("the call's More options button", role="push button", contains="More options", seconds=10)
    d.step = "a call transferred: the Transfer Call submenu opened by a press"
    d.press_when_shown("the Transfer Call entry", role="menu item", name="Transfer Call", seconds=10)
    d.press_when_shown("the To a number entry", role="menu item", name="To a number", seconds=10)
    d.step = "a call transferred: the number typed into the transfer pad, Tab to Transfer and Space"
    transfer = d.wait_for("the transfer pad's Transfer button", role="push button", name="Transfer", seconds=10)
    pad = transfer
    while pad.parent is not None and pad.parent.getRoleName() != "application":
        pad = pad.parent
    field = d.wait_for("the transfer pad's number field", role="text", within=pad, seconds=5)
    d.focus(field)
    d.wait_until("the pad's number field to take the focus", lambda: driver.focused(field), 5)
    driver.type_string(TRANSFER_TO)
    d.wait_until(f"the pad to read '{TRANSFER_TO}'", lambda: d.text_of(field) == TRANSFER_TO, 5)
    # Return does nothing in the transfer pad: Tab goes on to its Transfer button.
    for _ in range(6):
        if driver.focused(transfer):
            break
        d.key(driver.KEY_TAB)
        time.sleep(0.2)
    d.wait_until("the Transfer button to take the focus", lambda: driver.focused(transfer), 5)
    d.key(KEY_SPACE)
    d.wait_until("the transferred call to leave the call stack",
                 lambda: not d.find_all(role="push button", contains="end call"), 20)


def conversation_by_a_press(d, close_conversation_window):
    d.step = "a conversation of the Messages tab opened by a press on its row"
    d.press(d.wait_for("the Conversation list tab", role="push button", name="Conversation list"))
    conversations = d.wait_for("the conversation list", role="list", name="Messages", seconds=10)
    # The list is built anew when a message arrives, so a row found may be gone by the press.
    d.press_when_shown("Carol's conversation", role="list item", contains="Carol Castillo", within=conversations,
                       seconds=20)
    window = d.wait_for_window("the conversation window", "Messages", seconds=20)
    close_conversation_window(d, window)


def sign_in_as_after_a_sign_out(d, desktop, user_name, sign_out, quit_signed_out):
    d.step = "--sign-in-as after a sign-out signs the user in"
    desktop.start_program("--sign-in-as", "alice")
    d.wait_for("the main window's tabs", role="push button", name="Nexboard", seconds=60)
    d.wait_for("the user's name in the header", name=user_name, seconds=30)
    d.step = "signed out again"
    sign_out(d)
    quit_signed_out(d, desktop)
