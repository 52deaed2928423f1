#!/usr/bin/env python3
"""Twinkle, the plain SIP softphone that the program's runtime figures are set beside
(idle CPU, wake-ups, signed-in memory), started in one of the benches' private desktops
with a profile of its own: registered at a SIP server when one is given, else with no
registrar (it then sits idle as it does before an account is set up).

Twinkle is a peer program for the benchmarks only; it is not part of scripts/bootstrap.
Install it with `apt-get install -y twinkle` (Debian's package, version 1.10)."""

import glob
import os
import shutil
import subprocess
import time

TWINKLE = shutil.which("twinkle") or "/usr/bin/twinkle"
INSTALL = "Twinkle is not installed: apt-get install -y twinkle (it is not part of scripts/bootstrap)"
# Away from the SIP server's 5060 on the same loopback.
SIP_PORT, RTP_PORT = 5070, 18000


def available():
    return os.access(TWINKLE, os.X_OK)


def start_twinkle(desktop, registrar=None, user="alice", password="alice-secret", seconds=60, sound="alsa:null"):
    """Starts Twinkle on the desktop's display with a profile for user (registered at
    registrar, a host name, when given); returns once its main window is up, and once it
    has registered when there is a registrar. The desktop stops it with the rest."""
    folder = os.path.join(desktop.home, ".twinkle")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "bench.cfg"), "w", encoding="utf-8") as profile:
        profile.write("\n".join([
            f"user_name={user}", "user_domain=localhost", f"user_display={user}", "auth_realm=",
            f"auth_name={user}", f"auth_pass={password}", f"registrar={registrar or ''}",
            f"register_at_startup={'yes' if registrar else 'no'}", "registration_time=3600",
            "sip_transport=udp", ""]))
    # The desktops have no sound card: the null device, so that no warning waits for a
    # click at the start; and SIP messages in the log, where registered() reads them.
    with open(os.path.join(folder, "twinkle.sys"), "w", encoding="utf-8") as system:
        system.write("\n".join([f"dev_ringtone={sound}", f"dev_speaker={sound}", f"dev_mic={sound}",
                                 "validate_audio_dev=no", "log_show_sip=yes", ""]))
    log = open(desktop.log_path, "ab")
    desktop.app = subprocess.Popen([TWINKLE, "-f", "bench", "--force", "--sip-port", str(SIP_PORT), "--rtp-port",
                                    str(RTP_PORT)], env=desktop.environment(), stdout=log,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if desktop.app.poll() is not None:
            raise RuntimeError(f"Twinkle ended at its start ({desktop.app.returncode}): {desktop.log_tail()}")
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(desktop.app.pid), "--name",
                                 "^Twinkle"], capture_output=True, text=True)
        if window.stdout.split() and (not registrar or registered(desktop)):
            return desktop.app
        time.sleep(0.2)
    raise RuntimeError("Twinkle's window did not come up" + (" registered" if registrar else ""))


def registered(desktop):
    """Whether Twinkle's log holds a 200 answer to a REGISTER."""
    for path in glob.glob(os.path.join(desktop.home, ".twinkle", "*.log")):
        with open(path, encoding="utf-8", errors="replace") as log:
            text = log.read()
        for answer in text.split("SIP/2.0 200")[1:]:
            if "REGISTER" in answer.split("\n\n", 1)[0]:
                return True
    return False
