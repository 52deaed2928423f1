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

With --call S the rounds measure a G.711 call instead of idle: the far end is baresip
registered at the same Kamailio as the number 2002 (over TCP), answering by itself and
sending back what it hears; the program dials 2002 at its dial bar (Twinkle, with
--twinkle, through its --call), and both sides play and record through a PulseAudio
null sink started for the round; once the far end says the call is established and
a few seconds have passed, the figures are taken over S seconds of the call with
nothing touching either side (the accessibility tree is not walked meanwhile), and the
busiest threads of those seconds are printed with their CPU and wake-ups; with
--perf FILE those seconds are also sampled with perf into FILE (its figures then hold
perf's own cost). The sound server has only the null sink and its monitor, which the SIP
library's own device list passes over for recording (the program then records through
ALSA's default device, another client of the same server); with --microphone it also has
a source of its own carrying the monitor's sound, as a machine with a microphone does.

Usage: /usr/bin/python3 bench/program_cpu_sip.py PROGRAM [--rounds N] [--idle-seconds S]
       [--settle-seconds S] [--twinkle [--twinkle-only]] [--call S [--perf FILE] [--microphone]]
       [--keep-smaps FOLDER]
(it runs itself again in the namespace, and each start on a session bus of its own
through tests/run-isolated)"""

import glob
import http.server
import json
import os
import shutil
import signal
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
from program_cpu import every_thread_switches, failed, idle_figures, start_signed_in, tasks, thread_name  # noqa: E402
import twinkle  # noqa: E402

INSIDE = "LORIMEL_SIP_BENCH_NAMESPACE"
USER, PASSWORD = "alice", "alice-secret"
FAR_END, FAR_END_PASSWORD = "2002", "2002-secret"
KAMAILIO_PORT, FAR_END_PORT = 5060, 5072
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
        self.process = subprocess.Popen([helper, f"{USER}={PASSWORD}", f"{FAR_END}={FAR_END_PASSWORD}"],
                                        stdin=subprocess.PIPE,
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


class FarEnd:
    """baresip as the number 2002: registered over TCP, answering every call by itself,
    its sound bridged from what it plays to what it sends (no sound card needed)."""

    def __init__(self, folder):
        os.makedirs(folder, exist_ok=True)
        config = "\n".join(["poll_method epoll", f"sip_listen 127.0.0.1:{FAR_END_PORT}",
                            "audio_player aubridge,x", "audio_source aubridge,x", "audio_alert aubridge,x",
                            "module_path /usr/lib/baresip/modules", "module stdio.so", "module g711.so",
                            "module aubridge.so", "module_app account.so", "module_app menu.so", ""])
        account = (f"<sip:{FAR_END}@localhost;transport=tcp>;auth_pass={FAR_END_PASSWORD};"
                   f"outbound=\"sip:127.0.0.1:{KAMAILIO_PORT};transport=tcp\";regint=600;answermode=auto\n")
        for name, text in (("config", config), ("accounts", account), ("contacts", "")):
            with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
                out.write(text)
        self.output_path = os.path.join(folder, "output.txt")
        self.output = open(self.output_path, "wb")
        self.process = subprocess.Popen(["baresip", "-4", "-n", "127.0.0.1", "-f", folder], stdin=subprocess.PIPE,
                                        stdout=self.output, stderr=subprocess.STDOUT)
        self.wait_for("200 OK", "the far end registers", 20)

    def printed(self):
        with open(self.output_path, encoding="utf-8", errors="replace") as printed:
            return printed.read()

    def wait_for(self, text, what, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if text in self.printed():
                return
            time.sleep(0.2)
        raise StepFailed(f"{what}: not within {seconds} s ({self.printed()[-400:]})")

    def stop(self):
        try:
            self.process.stdin.write(b"/quit\n")
            self.process.stdin.flush()
            self.process.wait(timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        self.output.close()


class SoundServer:
    """A PulseAudio server with a null sink and its monitor in the desktop's runtime
    folder: a sound device that keeps time, for both sides of a measured call (ALSA's null
    device takes samples as fast as they come, so a program writing to it spins)."""

    def __init__(self, desktop):
        # A microphone as a machine has one: a source of its own (the monitor's sound),
        # where a sound server's monitors are passed over by a program's own device list.
        microphone = ["-L", "module-remap-source master=null.monitor source_name=microphone "
                      "source_properties=device.description=Microphone"] if "--microphone" in sys.argv else []
        self.process = subprocess.Popen(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                         "--disallow-exit", "--use-pid-file=no", "-L", "module-null-sink",
                                         "-L", "module-native-protocol-unix", "--log-target=stderr", *microphone],
                                        env=desktop.environment(), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        socket = os.path.join(desktop.environment()["XDG_RUNTIME_DIR"], "pulse", "native")
        deadline = time.monotonic() + 10
        while not os.path.exists(socket):
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise StepFailed("the sound server did not start")
            time.sleep(0.1)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def thread_cpu(pid):
    """Each thread's time on a CPU so far (nanoseconds, from schedstat), by thread id."""
    times = {}
    for tid in tasks(pid):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat", encoding="utf-8") as schedstat:
                times[tid] = int(schedstat.read().split()[0])
        except (OSError, IndexError, ValueError):
            continue
    return times


def print_threads(pid, before, after, seconds):
    """Where the call's CPU and wake-ups went: the busiest threads over the measured
    seconds, each with its name and id."""
    shares = []
    for tid, (nanoseconds, switches) in after.items():
        earlier = before.get(tid, (nanoseconds, switches))
        cpu = (nanoseconds - earlier[0]) / 1e6 / seconds
        shares.append((cpu, (switches - earlier[1]) / seconds, f"{thread_name(pid, tid)} {tid}"))
    busy = [share for share in sorted(shares, reverse=True) if share[0] >= 0.05 or share[1] >= 1]
    print("threads in the call (CPU ms/s, wake-ups/s): " +
          ", ".join(f"{name} {cpu:.1f} ms/s {wakes:.0f}/s" for cpu, wakes, name in busy), flush=True)


def threads_now(pid):
    cpu, switches = thread_cpu(pid), every_thread_switches(pid)
    return {tid: (cpu[tid], switches[tid]) for tid in cpu if tid in switches}


def call_figures(pid, far, seconds):
    """Once the far end has the call and it has run a few seconds: the idle figures over
    seconds of it, with the CPU also as milliseconds a second."""
    far.wait_for("Call established", "the far end answers", 30)
    time.sleep(5)
    recorder = None
    if "--perf" in sys.argv:
        recorder = subprocess.Popen(["perf", "record", "-q", "-F", "2000", "--call-graph", "dwarf,16384", "-p",
                                     str(pid), "-o", option_text("--perf")], stdout=subprocess.DEVNULL)
    before = threads_now(pid)
    start = time.monotonic()
    try:
        figures = idle_figures(pid, seconds)
        print_threads(pid, before, threads_now(pid), time.monotonic() - start)
    finally:
        if recorder:
            recorder.send_signal(signal.SIGINT)
            recorder.wait(timeout=120)
    figures["CPU per second of the call (ms)"] = figures["CPU per minute (s)"] * 1000 / 60
    if "Call established" not in far.printed() or "terminated" in far.printed().split("Call established", 1)[1]:
        raise StepFailed("the call ended before its figures were taken")
    return figures


def call_round(program, address, seconds):
    """The program signed in at the SIP server through address, in a call to the far end."""
    desktop = Desktop(program)
    d = None
    far = None
    sound = None
    try:
        far = FarEnd(os.path.join(desktop.home, "far-end"))
        sound = SoundServer(desktop)
        d = start_signed_in(desktop, (), sign_in_at(address))
        d.step = "registered at the SIP server"
        d.wait_until("the registration", lambda: registered(desktop), 30)
        import driver  # noqa: E402 (start_signed_in has the display up)

        d.step = "the call to the far end"
        field = d.wait_for("the dial bar", role="text", name="Search or dial", seconds=30)
        d.type_into(field, FAR_END)
        d.key(driver.KEY_RETURN)
        figures = call_figures(desktop.app.pid, far, seconds)
    except StepFailed as failure:
        return failed(desktop, d, failure)
    finally:
        if far:
            far.stop()
        desktop.stop()
        if sound:
            sound.stop()
    print("figures " + json.dumps(figures), flush=True)
    return 0


def twinkle_call_round(seconds):
    """Twinkle registered at the SIP server, in a call to the far end placed with --call."""
    desktop = Desktop(twinkle.TWINKLE)
    far = None
    sound = None
    try:
        desktop.start_display()
        far = FarEnd(os.path.join(desktop.home, "far-end"))
        sound = SoundServer(desktop)
        twinkle.start_twinkle(desktop, "localhost", USER, PASSWORD, sound="alsa:pulse")
        subprocess.run([twinkle.TWINKLE, "--immediate", "--call", FAR_END], env=desktop.environment(), timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        figures = call_figures(desktop.app.pid, far, seconds)
    except (RuntimeError, StepFailed) as failure:
        print(f"Twinkle failed: {failure}\n{desktop.log_tail()}", file=sys.stderr)
        return 1
    finally:
        if far:
            far.stop()
        desktop.stop()
        if sound:
            sound.stop()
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
    call = ["--call", option_text("--call")] if "--call" in sys.argv else []
    call += ["--microphone"] if "--microphone" in sys.argv else []
    call += ["--perf", os.path.abspath(option_text("--perf"))] if "--perf" in sys.argv else []
    try:
        run = subprocess.run([os.path.join(HERE, "..", "tests", "run-isolated"), sys.executable,
                              os.path.abspath(__file__), program, "--round", sip.address if sip else "demo",
                              "--settle-seconds", str(settle_seconds), "--idle-seconds", str(idle_seconds),
                              *peer, *call, *keep_smaps()], stdout=subprocess.PIPE, text=True)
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
        if "--call" in sys.argv:
            seconds = option("--call", 30)
            return twinkle_call_round(seconds) if "--twinkle-round" in sys.argv else call_round(
                program, address, seconds)
        if "--twinkle-round" in sys.argv:
            return twinkle_round(None if address == "demo" else "localhost", settle_seconds, idle_seconds)
        return idle_round(program, None if address == "demo" else address, settle_seconds, idle_seconds)
    rounds = int(option("--rounds", 3))
    calling = "--call" in sys.argv
    places = ["call, SIP server"] if calling else ["SIP server", "demo"]
    if "--twinkle" in sys.argv:
        if not twinkle.available():
            print(twinkle.INSTALL, file=sys.stderr)
            return 1
        places += ["Twinkle call, SIP server"] if calling else ["Twinkle, SIP server", "Twinkle, no server"]
        if "--twinkle-only" in sys.argv:
            places = [where for where in places if where.startswith("Twinkle")]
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
    for name in figures[places[0]][0]:
        values = [statistics.median(result[name] for result in figures[where]) for where in places]
        print(f"{name:<42}" + "".join(f" {value:20.3f}" for value in values))
    return 0


if __name__ == "__main__":
    sys.exit(main())
