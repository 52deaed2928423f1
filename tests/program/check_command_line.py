#!/usr/bin/env python3
"""The built program's --help, --version and a wrong option, as a person types them in a
terminal: each answers at once and ends, with no display to open a window on (the X11
platform is asked for and there is no X server, so a start that went on would fail).

Usage: check_command_line.py PROGRAM"""

import os
import subprocess
import sys
import tempfile


def run(program, *arguments):
    with tempfile.TemporaryDirectory() as home:
        environment = {key: value for key, value in os.environ.items()
                       if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        environment.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                            "XDG_DATA_HOME": os.path.join(home, ".local/share"),
                            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                            "XDG_RUNTIME_DIR": home, "QT_QPA_PLATFORM": "xcb"})
        done = subprocess.run([program, *arguments], env=environment, capture_output=True, text=True, timeout=20)
        # Nothing of a start is left behind: no settings, no logs.
        left = [os.path.join(folder, name) for folder, _, names in os.walk(home) for name in names]
        return done.returncode, done.stdout, done.stderr, left


def main():
    program = sys.argv[1]
    failures = []

    def check(what, condition):
        if not condition:
            failures.append(what)

    status, out, err, left = run(program, "--help")
    check(f"--help ends with 0 (ended with {status}: {err})", status == 0)
    for text in ("Usage: LorimelApp", "--help", "--version", "--sign-in-as NAME", "tel:", "sip:", "callto:",
                 "https://provisioning.demo.lorimel.test/lorimel/settings", "alice@demo.lorimel.test  alice-demo",
                 "bob@demo.lorimel.test", "5000  the test line", "5001  a busy line", "5002  Bob's line",
                 "Bob calls you back", "7000  the \"Weekly Planning\" conference",
                 "7001  the \"Design Review\" conference", "call me"):
        check(f"--help names {text!r}", text in out)
    check(f"--help leaves nothing behind: {left}", not left)

    status, out, err, left = run(program, "tel:5000", "-h")
    check(f"-h among links ends with 0 ({status}: {err})", status == 0 and "Usage:" in out)

    status, out, err, left = run(program, "--version")
    check(f"--version ends with 0 ({status}: {err})", status == 0)
    check(f"--version prints the name and version, not {out!r}", out.startswith("Lorimel 1.") and len(out.splitlines()) == 1)
    check(f"--version leaves nothing behind: {left}", not left)

    status, out, err, _ = run(program, "--frobnicate")
    check(f"an unknown option ends with 2 (ended with {status})", status == 2)
    check(f"an unknown option is named, with the usage: {err!r}",
          "unknown option '--frobnicate'" in err and "Usage: LorimelApp" in err)
    check("an unknown option prints nothing on the output", out == "")

    status, _, err, _ = run(program, "--sign-in-as")
    check(f"--sign-in-as without a name ends with 2 ({status})", status == 2 and "needs the name" in err)

    if failures:
        print("command line: " + "\n  ".join(["failed:"] + failures), file=sys.stderr)
        return 1
    print("command line: --help, --version and a wrong option answered without starting")
    return 0


if __name__ == "__main__":
    sys.exit(main())
