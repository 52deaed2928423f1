"""The road after a sign-out: the next start shows the signed-out window and signs
nobody in by itself; from that window the settings' Sign In Service page starts the
configuration steps again, which sign in another of the demo's users, whose name the
main window's header then shows."""

SETTINGS_ADDRESS = "https://provisioning.demo.lorimel.test/lorimel/settings"
OTHER_USER, OTHER_PASSWORD = "bob@demo.lorimel.test", "bob-demo"
OTHER_NAME = "Bob Brennan"


def signed_out_at_the_next_start(d, desktop):
    d.step = "the start after a sign-out shows the signed-out window"
    desktop.start_program()
    d.wait_for("the sign-in button of the signed-out window", role="push button", name="SIGN IN", seconds=60)
    d.step = "the start after a sign-out signs nobody in by itself"
    if d.find_all(role="push button", name="Nexboard"):
        d.fail("the main window opened: the start signed the user in by itself")
    d.check_names("the signed-out window")


def another_account_from_the_signed_out_window(d):
    import driver  # loaded once the display runs
    d.step = "the settings of the signed-out window"
    d.press(d.wait_for("the settings button of the signed-out window", role="push button", name="Settings"))
    d.press_when_shown("the Accounts settings", role="push button", name="Accounts", seconds=20)
    d.step = "the Sign In Service page of the Accounts settings"
    d.press_when_shown("the Sign In Service row", role="push button", name="Sign In Service", seconds=10)
    d.press_when_shown("the Use a Web Address row", role="push button", name="Use a Web Address", seconds=10)

    d.step = "another account: the web address"
    field = d.wait_for("the web address field", role="text", name="Web Server Address", seconds=30)
    d.type_into(field, SETTINGS_ADDRESS)
    d.press(d.wait_for("NEXT", role="push button", name="NEXT"))
    d.step = "another account: the other user's credentials"
    d.type_into(d.wait_for("the user name field", role="text", name="User name", seconds=30), OTHER_USER)
    password = d.wait_for("the password field", role="password text", name="Password Text Field")
    # The stored user's password does not stay for another user name.
    d.wait_until("the password field to be emptied for the other user",
                 lambda: not driver.enabled(d.wait_for("NEXT", role="push button", name="NEXT")), 10)
    d.type_into(password, OTHER_PASSWORD)
    next_button = d.wait_for("NEXT", role="push button", name="NEXT")
    d.wait_until("NEXT to be enabled once both fields are filled", lambda: driver.enabled(next_button), 10)
    d.press(next_button)

    d.step = "signed in as the other user"
    tutorial = None

    def main_window_or_tutorial():
        nonlocal tutorial
        tutorial = next(iter(d.find_all(role="push button", name="SKIP TUTORIAL")), None)
        return tutorial is not None or d.find_all(role="push button", name="Nexboard")
    d.wait_until("the main window (or its tutorial)", main_window_or_tutorial, 60)
    if tutorial is not None:
        d.press(tutorial)
    d.wait_for("the other user's name in the header", name=OTHER_NAME, seconds=30)
