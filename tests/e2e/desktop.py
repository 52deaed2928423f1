"""A private desktop for the end-to-end suite: an X server of its own (Xvfb), the
session bus it runs on (tests/run-isolated gives one, with an unlocked keyring), the
accessibility bus that the session bus starts on demand, and a fresh HOME; the built
program runs in it as its own process and is reached only through its accessibility
tree, as a screen reader reaches it."""

import os
import random
import resource
import select
import shutil
import signal
import subprocess
import tempfile
import time


# A build that runs slower than usual for the same work (the sanitized build) gives every
# wait for the program this many times longer.
TIME_FACTOR = max(1.0, float(os.environ.get("LORIMEL_TEST_TIME_FACTOR") or 1))


class StepFailed(Exception):
    pass


def unlimited_core():
    """In the child before it runs the program: its core as large as the hard limit allows
    (no limit, where none is set)."""
    _, hard = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))


def display_taken(number):
    """Whether an X server holds the display: its lock names a process that is still
    there. A server that was killed leaves its lock behind; the next one on that number
    replaces a lock whose process is gone, so such a number is free."""
    try:
        with open(f"/tmp/.X{number}-lock") as lock:
            pid = int(lock.read().strip())
    except FileNotFoundError:
        return False
    except (OSError, ValueError):
        return True
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


class Desktop:
    def __init__(self, program):
        self.program = program
        self.home = tempfile.mkdtemp(prefix="lorimel-e2e-")
        self.xvfb = None
        self.window_manager = None
        self.app = None
        self.log_path = os.path.join(self.home, "program.log")

    # -- the X server -------------------------------------------------------------
    def start_display(self, size="1280x1024x24"):
        # A display number away from the low ones that other X servers of the machine
        # take, free of a lock, and ready before anything uses it. The server itself says
        # when it is ready (-displayfd): a socket that answers may be another server's,
        # one that took the same number a moment before, while ours gives up on its lock.
        for number in random.sample(range(200, 900), 40):
            if display_taken(number):
                continue
            ready, told = os.pipe()
            try:
                self.xvfb = subprocess.Popen(
                    ["Xvfb", f":{number}", "-displayfd", str(told), "-screen", "0", size, "-nolisten", "tcp"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(told,))
                os.close(told)
                told = None
                if self.wait_for_display(number, ready):
                    break
            finally:
                if told is not None:
                    os.close(told)
                os.close(ready)
            self.xvfb.kill()
            self.xvfb.wait()
            self.xvfb = None
        if self.xvfb is None:
            raise StepFailed("no X server could be started")
        os.environ["DISPLAY"] = f":{number}"
        # The accessibility bus and its registry start on demand from the session bus:
        # they must know the display, or synthesized keys go nowhere.
        subprocess.run(["dbus-update-activation-environment", "DISPLAY=" + os.environ["DISPLAY"]], check=True)
        # A window manager, as a desktop has: it gives the focus to the window that opens.
        self.window_manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL)

    def wait_for_display(self, number, ready, seconds=15):
        """Whether this desktop's server said it is ready on the display: it writes the
        number to the pipe once it accepts connections, and closes the pipe if it ends."""
        deadline = time.monotonic() + seconds * TIME_FACTOR
        said = b""
        while time.monotonic() < deadline and not said.endswith(b"\n"):
            readable, _, _ = select.select([ready], [], [], 0.1)
            if readable:
                chunk = os.read(ready, 32)
                if not chunk:
                    return False
                said += chunk
            elif self.xvfb.poll() is not None:
                return False
        return said.strip() == str(number).encode()

    # -- the program ----------------------------------------------------------------
    def environment(self):
        env = dict(os.environ)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local/state"),
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
        })
        if os.getuid() == 0:
            env.setdefault("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu")
        # The program's one-instance lock and socket live in the runtime folder: one of
        # its own, or an instance that another run on the machine started takes this
        # start's hand-over and the start ends at once.
        runtime = os.path.join(self.home, ".run")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime
        return env

    def start_program(self, *arguments, keep_core=False):
        """Starts the program; with keep_core, a crash leaves its core in the home folder
        (where the kernel writes it to the crashed process's working folder)."""
        log = open(self.log_path, "ab")
        extra = {}
        if keep_core:
            extra = {"cwd": self.home, "preexec_fn": unlimited_core}
        self.app = subprocess.Popen([self.program, *arguments], env=self.environment(),
                                    stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, **extra)
        return self.app

    def close_window(self, title):
        """Closes the program's visible window of that title the way a person does, through
        the window manager (its close key); False when there is no such window."""
        env = dict(os.environ)
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid), "--name",
                                f"^{title}$"], env=env, capture_output=True, text=True)
        windows = found.stdout.split()
        if not windows:
            return False
        subprocess.run(["xdotool", "windowactivate", "--sync", windows[-1], "key", "--clearmodifiers", "alt+F4"],
                       env=env, check=False, timeout=20)
        return True

    def program_ended(self, seconds):
        """The program's exit status once it ends within the time, else None."""
        try:
            return self.app.wait(timeout=seconds * TIME_FACTOR)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.app and self.app.poll() is None:
            self.app.send_signal(signal.SIGKILL)
            self.app.wait()
        if self.window_manager:
            self.window_manager.terminate()
            self.window_manager.wait()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        if os.environ.get("LORIMEL_E2E_KEEP_HOME"):
            print(f"the program's home is kept in {self.home}", flush=True)
        else:
            shutil.rmtree(self.home, ignore_errors=True)

    def log_tail(self, lines=40):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return ""

    # -- the accessibility tree -------------------------------------------------------
    def application(self):
        import pyatspi

        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.app.pid:
                    return app
            except Exception:
                continue
        return None


def walk(node, depth=0, limit=40, prune=None):
    """Every node below node, depth first, with its depth; a node for which prune
    answers true is left out with everything below it."""
    if node is None or depth > limit:
        return
    if prune is not None and depth > 0 and prune(node):
        return
    yield node, depth
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1, limit, prune)


def describe(node):
    import pyatspi

    try:
        states = node.getState()
        flags = [name for name, state in (("showing", pyatspi.STATE_SHOWING), ("checked", pyatspi.STATE_CHECKED),
                                          ("focused", pyatspi.STATE_FOCUSED), ("disabled", None))
                 if (state is not None and states.contains(state))
                 or (name == "disabled" and not states.contains(pyatspi.STATE_ENABLED))]
        text = ""
        try:
            t = node.queryText()
            text = t.getText(0, min(t.characterCount, 80))
        except Exception:
            pass
        extra = f" text='{text}'" if text and text != node.name else ""
        return f"[{node.getRoleName()}] '{node.name}'{extra} {' '.join(flags)}".rstrip()
    except Exception as error:  # the node went away while it was read
        return f"(gone: {error})"


def tree_text(root, limit=14, visible_only=False):
    import pyatspi

    def hidden(node):
        try:
            return not node.getState().contains(pyatspi.STATE_SHOWING)
        except Exception:
            return True

    prune = hidden if visible_only else None
    return "\n".join("  " * depth + describe(node) for node, depth in walk(root, 0, limit, prune))
