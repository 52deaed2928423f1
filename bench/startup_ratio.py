#!/usr/bin/env python3
"""Start to the first shown window of the program beside the floor (the bare Qt Widgets
window), started alternately so that both see the same machine: on a loaded machine the
ratio of the two is the figure that means something, and runs made one after the other
at different moments do not give it. Each start is made as lorimel_bench's
BM_StartToFirstShownWindow and BM_FloorStartToFirstShownWindow make theirs: a home of its
own, the same environment, the same display, the same line ("Splash screen shown",
"Window shown") read from the program's output. A used home is one that one untimed
start used before, with the first-launch tutorial marked seen; a fresh home is new.

Beside the wall time, the CPU the whole process had used when the line came (the
scheduler's run time of each of its threads, /proc/<pid>/task/*/schedstat), which a
loaded machine disturbs far less.

The first round is not counted: it brings both programs and their libraries into the
page cache, which a desktop has done long before its user starts the program.

Usage, on an X server and session bus of its own as bench/run-startup gives lorimel_bench:
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" tests/run-isolated /usr/bin/python3 \
    bench/startup_ratio.py build/release/bin/LorimelApp build/release/bench/lorimel_bare_window [ROUNDS] [used,fresh]"""

import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

PROGRAM_LINE = b"Splash screen shown"
FLOOR_LINE = b"Window shown"
TUTORIAL_SEEN = (
    '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
    "<key>VQX3InApplicationTutorialLastVersion</key><string>1.0.0.1</string></dict></plist>\n"
)


def environment_for(home):
    environment = dict(os.environ)
    environment.update(
        HOME=home,
        XDG_CONFIG_HOME=os.path.join(home, ".config"),
        XDG_DATA_HOME=os.path.join(home, ".local/share"),
        XDG_CACHE_HOME=os.path.join(home, ".cache"),
        XDG_STATE_HOME=os.path.join(home, ".local/state"),
        XDG_RUNTIME_DIR=os.path.join(home, ".run"),
        QT_QPA_PLATFORM="xcb",
    )
    runtime = os.path.join(home, ".run")
    os.makedirs(runtime, exist_ok=True)
    os.chmod(runtime, 0o700)
    return environment


def cpu_ms(pid):
    """The CPU the process has used, in ms: the run time the scheduler counted for each
    of its threads (nanoseconds), where /proc/<pid>/stat has only 10 ms ticks, which
    hide any step smaller than a tick (a thread that ended before the line is not
    counted); the ticks where the scheduler's figures cannot be read."""
    try:
        total = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
                total += int(schedstat.read().split()[0])
        return total / 1e6
    except (OSError, IndexError, ValueError):
        pass
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * 1000.0 / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return None


def read_some(descriptor, timeout):
    ready, _, _ = select.select([descriptor], [], [], timeout)
    return os.read(descriptor, 65536) if ready else b""


def start(arguments, home, line, linger=0.0):
    """Starts the program in the home and answers (wall ms, CPU ms) at the line, or None."""
    began = time.monotonic()
    process = subprocess.Popen(arguments, env=environment_for(home), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    descriptor = process.stdout.fileno()
    output = b""
    figures = None
    while time.monotonic() - began < 60:
        chunk = read_some(descriptor, 0.02)
        if chunk:
            output += chunk
            if line in output:
                figures = ((time.monotonic() - began) * 1000.0, cpu_ms(process.pid))
                break
        elif process.poll() is not None:
            break
    # A full pipe would stop the program at its next log line.
    until = time.monotonic() + linger
    while time.monotonic() < until:
        read_some(descriptor, 0.02)
    process.send_signal(signal.SIGTERM)
    try:
        deadline = time.monotonic() + 10
        while process.poll() is None and time.monotonic() < deadline:
            read_some(descriptor, 0.05)
        process.wait(max(0.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    if figures is None:
        sys.stderr.write(f"{arguments[0]}: no {line.decode()!r}\n{output[-3000:].decode(errors='replace')}\n")
    return figures


def spread(values):
    ordered = sorted(values)
    quarter = len(ordered) // 4
    return (
        f"median {statistics.median(ordered):.0f} (q1 {ordered[quarter]:.0f}, q3 {ordered[-1 - quarter]:.0f}, "
        f"min {ordered[0]:.0f}, max {ordered[-1]:.0f}, n {len(ordered)})"
    )


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, floor = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 11
    kinds = sys.argv[4].split(",") if len(sys.argv) > 4 else ["used", "fresh"]
    starts = {
        "floor": ([floor], FLOOR_LINE),
        "program": ([program, "enable-console-logging", "--sign-in-as", "alice"], PROGRAM_LINE),
    }
    figures = {(kind, name): [] for kind in kinds for name in starts}
    scratch = tempfile.mkdtemp(prefix="lorimel-startup-ratio-")
    try:
        for round_number in range(rounds):
            this_round = []
            for kind in kinds:
                for name, (arguments, line) in starts.items():
                    home = tempfile.mkdtemp(dir=scratch)
                    if kind == "used":
                        os.makedirs(os.path.join(home, ".config"), exist_ok=True)
                        with open(os.path.join(home, ".config/com.vornu.lorimel.plist"), "w") as defaults:
                            defaults.write(TUTORIAL_SEEN)
                        start(arguments, home, line, linger=1.5)
                    measured = start(arguments, home, line)
                    shutil.rmtree(home, ignore_errors=True)
                    if measured:
                        this_round.append(f"{kind}/{name} {measured[0]:.0f} ms")
                        if round_number > 0:
                            figures[(kind, name)].append(measured)
            counted = " (not counted)" if round_number == 0 else ""
            print(f"round {round_number}{counted}: " + "  ".join(this_round), flush=True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for kind in kinds:
        floor_runs, program_runs = figures[(kind, "floor")], figures[(kind, "program")]
        if not floor_runs or not program_runs:
            continue
        paired = [p[0] / f[0] for p, f in zip(program_runs, floor_runs)]
        print(f"{kind} home:")
        print(f"  floor   wall ms {spread([f[0] for f in floor_runs])}")
        print(f"  program wall ms {spread([p[0] for p in program_runs])}")
        print(
            f"  ratio of the medians {statistics.median(p[0] for p in program_runs) / statistics.median(f[0] for f in floor_runs):.2f}; "
            f"of each round's pair {spread([r * 100 for r in paired])} (in %)"
        )
        floor_cpu = [f[1] for f in floor_runs if f[1] is not None]
        program_cpu = [p[1] for p in program_runs if p[1] is not None]
        if floor_cpu and program_cpu:
            print(f"  CPU ms at the line: floor {spread(floor_cpu)}; program {spread(program_cpu)}")


if __name__ == "__main__":
    main()
