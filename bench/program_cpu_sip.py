#!/usr/bin/env python3
"""The built program idle while registered at a real SIP server, beside its floor: the
same program idle on the demo deployment, in the same sitting. Both are measured as
bench/program_cpu.py measures idle (its idle_figures: the CPU of a minute, the main
thread's wake-ups a second, the threads created and ended), a fresh start in a private
desktop each time, in rounds that take turns; the medians follow.

The SIP server is the SIP tests' Kamailio (LorimelSipServerHelper, built beside the
program), on loopback in a network namespace that has nothing else, as the SIP suites
run it. The program signs in there as a user of such a deployment does: at its first
start the sign-in window gets the web address of the README's smallest settings file
(UDP to the server), served over HTTPS with a certificate of the server's authority,
which SSL_CERT_FILE names; the demo rounds sign in by themselves as alice.

With --twinkle every round also takes Twinkle (bench/twinkle.py), the plain SIP
softphone the figures are compared with, measured the same way: registered at the same
Kamailio as the same user, and with no registrar in place of the demo. Twinkle is not
part of scripts/bootstrap: install it with `apt-get install -y twinkle`.

Usage: /usr/bin/python3 bench/program_cpu_sip.py PROGRAM [--rounds N] [--idle-seconds S]
       [--settle-seconds S] [--twinkle] [--keep-smaps FOLDER]
(it runs itself again in the namespace, and each start on a session bus of its own
through tests/run-isolated)"""

import glob
import http.server
import json
import os
import shutil
import ssl
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from desktop import Desktop, StepFailed  # noqa: E402
from full_ui_memory import holders  # noqa: E402
from program_cpu import failed, idle_figures, start_signed_in  # noqa: E402
import twinkle  # noqa: E402

INSIDE = "LORIMEL_SIP_BENCH_NAMESPACE"
USER, PASSWORD = "alice", "alice-secret"
SETTINGS = json.dumps({"lorimelSettings": 1, "sections": {"sipConfiguration": {
    "sipUsername": USER, "sipPassword": PASSWORD, "sipDomain": "localhost",
    "sipControllerList": [{"hostname": "localhost", "port": 5060, "transportType": 1}]}}}).encode()


def option(name, default):
    return float(sys.argv[sys.argv.index(name) + 1]) if name in sys.argv else default


def run_inside_the_namespace():
    """Runs this script again in a network namespace with only loopback up."""
    ip = "/usr/sbin/ip" if os.path.exists("/usr/sbin/ip") else "ip"
    share = ["unshare", "-n"] if os.geteuid() == 0 else ["unshare", "-r", "-n"]
    os.environ[INSIDE] = "1"
    os.execvp(share[0], share + ["/bin/sh", "-c", '"$0" link set lo up && exec "$@"', ip, sys.executable,
                                 os.path.abspath(__file__), *sys.argv[1:]])


class SipServer:
    """The SIP tests' Kamailio with alice as its user, and the settings file on HTTPS
    with the server's certificate, which SSL_CERT_FILE names while it runs."""

    def __init__(self, program):
        helper = os.path.join(os.path.dirname(os.path.abspath(program)), "..", "tests", "LorimelSipServerHelper")
        self.process = subprocess.Popen([helper, f"{USER}={PASSWORD}"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        lines = [self.process.stdout.readline().strip() for _ in range(2)]
        if lines[1] != "ready":
            raise StepFailed(f"the SIP server did not start ({helper}: {lines})")
        folder = lines[0]
        os.environ["SSL_CERT_FILE"] = os.path.join(folder, "ca.crt")

        class Settings(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(SETTINGS)))
                self.end_headers()
                self.wfile.write(SETTINGS)

            def log_message(self, *arguments):
                pass

        self.files = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Settings)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(folder, "server.crt"), os.path.join(folder, "server.key"))
        self.files.socket = context.wrap_socket(self.files.socket, server_side=True)
        threading.Thread(target=self.files.serve_forever, daemon=True).start()
        self.address = f"https://localhost:{self.files.server_address[1]}/lorimel.json"

    def stop(self):
        self.files.shutdown()
        self.process.stdin.close()
        self.process.wait(timeout=60)
        os.environ.pop("SSL_CERT_FILE", None)


def print_holders(pid):
    """The mappings that hold the most private memory at the end of the idle stretch; with
    --keep-smaps FOLDER the whole of /proc/PID/smaps is kept there as well."""
    print("private memory by mapping (kB): " + ", ".join(f"{name} {kilobytes}" for name, kilobytes in holders(pid)),
          flush=True)
    if "--keep-smaps" in sys.argv:
        folder = sys.argv[sys.argv.index("--keep-smaps") + 1]
        os.makedirs(folder, exist_ok=True)
        shutil.copyfile(f"/proc/{pid}/smaps", os.path.join(folder, f"smaps-{pid}"))
        print(f"smaps kept in {folder}/smaps-{pid}", flush=True)


def sign_in_at(address):
    def sign_in(d):
        d.step = "sign in: the settings file's web address"
        d.type_into(d.wait_for("the web address field", role="text", name="Web Server Address", seconds=60), address)
        d.press(d.wait_for("NEXT", role="push button", name="NEXT"))
    return sign_in


def registered(desktop):
    """Whether the program's log says it registered at the SIP server."""
    for path in glob.glob(os.path.join(desktop.home, "**", "*.log"), recursive=True, include_hidden=True):
        with open(path, encoding="utf-8", errors="replace") as log:
            if "] registered with localhost" in log.read():
                return True
    return False


def idle_round(program, address, settle_seconds, idle_seconds):
    """One start idle, on a session bus of its own: signed in through the settings file at
    address, or on the demo deployment when there is none. Prints its figures last."""
    desktop = Desktop(program)
    d = None
    try:
        d = start_signed_in(desktop, (), sign_in_at(address)) if address else start_signed_in(desktop)
        time.sleep(settle_seconds)
        if address:
            d.step = "registered at the SIP server"
            if not registered(desktop):
                d.fail("the program has not registered at the SIP server")
        d.step = "idle"
        figures = idle_figures(desktop.app.pid, idle_seconds)
        print_holders(desktop.app.pid)
    except StepFailed as failure:
        return failed(desktop, d, failure)
    finally:
        desktop.stop()
    print("figures " + json.dumps(figures), flush=True)
    return 0


def twinkle_round(registrar, settle_seconds, idle_seconds):
    """Twinkle idle in a desktop of its own: registered at the SIP server when there is
    one, else with no registrar. Prints its figures last."""
    desktop = Desktop(twinkle.TWINKLE)
    try:
        desktop.start_display()
        twinkle.start_twinkle(desktop, registrar, USER, PASSWORD)
        time.sleep(settle_seconds)
        figures = idle_figures(desktop.app.pid, idle_seconds)
        print_holders(desktop.app.pid)
    except (RuntimeError, StepFailed) as failure:
        print(f"Twinkle failed: {failure}", file=sys.stderr)
        return 1
    finally:
        desktop.stop()
    print("figures " + json.dumps(figures), flush=True)
    return 0


def keep_smaps():
    return ["--keep-smaps", os.path.abspath(option_text("--keep-smaps"))] if "--keep-smaps" in sys.argv else []


def option_text(name):
    return sys.argv[sys.argv.index(name) + 1]


def a_round(program, where, settle_seconds, idle_seconds):
    """The figures of one round's start, run under tests/run-isolated."""
    sip = SipServer(program) if where.endswith("SIP server") else None
    peer = ["--twinkle-round"] if where.startswith("Twinkle") else []
    try:
        run = subprocess.run([os.path.join(HERE, "..", "tests", "run-isolated"), sys.executable,
                              os.path.abspath(__file__), program, "--round", sip.address if sip else "demo",
                              "--settle-seconds", str(settle_seconds), "--idle-seconds", str(idle_seconds),
                              *peer, *keep_smaps()], stdout=subprocess.PIPE, text=True)
    finally:
        if sip:
            sip.stop()
    lines = run.stdout.splitlines()
    print("\n".join(line for line in lines if not line.startswith("figures ")), flush=True)
    if run.returncode != 0 or not lines or not lines[-1].startswith("figures "):
        return None
    return json.loads(lines[-1].split(" ", 1)[1])


def main():
    if os.environ.get(INSIDE) != "1":
        run_inside_the_namespace()
    program = sys.argv[1]
    idle_seconds = option("--idle-seconds", 60)
    settle_seconds = option("--settle-seconds", 15)
    if "--round" in sys.argv:
        address = sys.argv[sys.argv.index("--round") + 1]
        if "--twinkle-round" in sys.argv:
            return twinkle_round(None if address == "demo" else "localhost", settle_seconds, idle_seconds)
        return idle_round(program, None if address == "demo" else address, settle_seconds, idle_seconds)
    rounds = int(option("--rounds", 3))
    places = ["SIP server", "demo"]
    if "--twinkle" in sys.argv:
        if not twinkle.available():
            print(twinkle.INSTALL, file=sys.stderr)
            return 1
        places += ["Twinkle, SIP server", "Twinkle, no server"]
    figures = {where: [] for where in places}
    for number in range(1, rounds + 1):
        for where in places:
            result = a_round(program, where, settle_seconds, idle_seconds)
            if result is None:
                print(f"round {number}, {where}: failed", file=sys.stderr)
                return 1
            figures[where].append(result)
            print(f"round {number}, {where} (load average {os.getloadavg()[0]:.2f}): " +
                  ", ".join(f"{name} {value:.2f}" for name, value in result.items()), flush=True)
    print(f"{'medians of ' + str(rounds) + ' rounds':<42}" + "".join(f" {where:>20}" for where in places))
    for name in figures["demo"][0]:
        values = [statistics.median(result[name] for result in figures[where]) for where in places]
        print(f"{name:<42}" + "".join(f" {value:20.3f}" for value in values))
    return 0


if __name__ == "__main__":
    sys.exit(main())
