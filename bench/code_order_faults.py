#!/usr/bin/env python3
"""Completes the session's part of cmake/LorimelApp.order with the functions a session
runs that the coverage counts missed (bench/code_order.py): code the compiler made
without counts of its own, and functions written since the order was made.

The kernel maps a program's code a whole page-cache folio at a time (up to a few hundred
kB on this machine's file systems), so a single function a session runs among the
functions laid out after the session's part brings a whole folio of code nobody runs
into memory. Each round runs the built program through the session of the memory
figures (code_order.drive_session: the tutorial closed, every tab opened, a few calls)
while the kernel's page-fault tracepoint records where the program first ran code; the
functions that faulted outside the session's part join its end, the program is linked
again, and the next round looks for what those folios hid. Ends after a round finds
nothing new, or after the rounds given.

Needs perf and the right to trace the machine's page faults (root). Each session runs in
a private desktop of its own (tests/run-isolated).

Usage: bench/code_order_faults.py BUILD ORDER [--rounds N]
(BUILD: the release build, as scripts/build makes it with LORIMEL_BUILD_TYPE=RelWithDebInfo)"""

import bisect
import os
import re
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, HERE)

import code_order  # noqa: E402

REST_OF_THE_ROAD = code_order.REST_OF_THE_ROAD
CALLS = 3
FAULT = re.compile(r"^\s*(\d+)\s+address=0x([0-9a-f]+) ip=0x[0-9a-f]+ error_code=0x([0-9a-f]+)")
INSTRUCTION_FETCH = 0x10


def functions_of(program):
    """The program's functions by address, and the bounds of its .text."""
    listing = subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True, check=True).stdout
    functions = sorted((int(address, 16), name) for address, kind, name in
                       (line.split() for line in listing.splitlines() if len(line.split()) == 3) if kind in "tTwW")
    sections = subprocess.run(["readelf", "-SW", program], capture_output=True, text=True, check=True).stdout
    text = re.search(r"\.text\s+PROGBITS\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", sections)
    begin = int(text.group(1), 16)
    return functions, (begin, begin + int(text.group(2), 16))


def load_address(pid, program):
    with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
        for line in maps:
            parts = line.split()
            if len(parts) > 5 and os.path.realpath(parts[5]) == os.path.realpath(program):
                return int(parts[0].split("-")[0], 16) - int(parts[2], 16)
    raise RuntimeError("the program's file is not mapped")


def session_faults(program, record):
    """The addresses, relative to the program's load address, where the program first
    ran code during the session."""
    tracer = subprocess.Popen(["perf", "record", "-q", "-a", "-e", "exceptions:page_fault_user", "--filter",
                               f"error_code & {INSTRUCTION_FETCH}", "-o", record], stdout=subprocess.DEVNULL)
    try:
        pid, bias = code_order.run_session(program, CALLS, lambda d, desktop:
                                           (desktop.app.pid, load_address(desktop.app.pid, program)))
    finally:
        tracer.send_signal(signal.SIGINT)
        tracer.wait()
    trace = subprocess.run(["perf", "script", "-i", record, "-F", "pid,trace"], capture_output=True, text=True,
                           check=True).stdout
    os.remove(record)
    found = []
    for line in trace.splitlines():
        fault = FAULT.match(line)
        if fault and int(fault.group(1)) == pid and int(fault.group(3), 16) & INSTRUCTION_FETCH:
            found.append(int(fault.group(2), 16) - bias)
    return found


def read_order(path):
    with open(path, encoding="utf-8") as order:
        lines = order.read().splitlines()
    if REST_OF_THE_ROAD not in lines:
        raise SystemExit(f"{path} has no '{REST_OF_THE_ROAD}' line: make it again with bench/make-code-order")
    return lines


def missed(order_lines, functions, text, addresses):
    """The functions, in the order they first ran, whose code faulted while they are not in
    the session's part of the order."""
    session = set(order_lines[:order_lines.index(REST_OF_THE_ROAD)])
    starts = [address for address, _ in functions]
    found = []
    for address in addresses:
        if not text[0] <= address < text[1]:
            continue
        at = bisect.bisect_right(starts, address) - 1
        if at < 0:
            continue
        name = functions[at][1]
        if name not in session and name not in found:
            found.append(name)
    return found


def one_session(program, output):
    """Runs in a private desktop: writes where the session first ran code, one address a line."""
    addresses = session_faults(program, output + ".perf")
    with open(output, "w", encoding="utf-8") as out:
        out.write("".join(f"{address:x}\n" for address in addresses))
    return 0


def faults_in_a_private_desktop(program, output):
    subprocess.run([os.path.join(ROOT, "tests", "run-isolated"), sys.executable, os.path.abspath(__file__),
                    "--one-session", program, output], check=True)
    with open(output, encoding="utf-8") as found:
        addresses = [int(line, 16) for line in found if line.strip()]
    os.remove(output)
    return addresses


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--one-session":
        return one_session(sys.argv[2], sys.argv[3])
    arguments = [argument for argument in sys.argv[1:] if not argument.startswith("--")]
    rounds = 8
    if "--rounds" in sys.argv:
        rounds = int(sys.argv[sys.argv.index("--rounds") + 1])
        arguments.remove(str(rounds))
    if len(arguments) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build, order_path = (os.path.abspath(argument) for argument in arguments)
    program = os.path.join(build, "bin", "LorimelApp")
    environment = dict(os.environ, LORIMEL_BUILD_TYPE="RelWithDebInfo")
    for number in range(1, rounds + 1):
        subprocess.run([os.path.join(ROOT, "scripts", "build"), "--target", "LorimelApp"], env=environment,
                       check=True, stdout=subprocess.DEVNULL)
        lines = read_order(order_path)
        functions, text = functions_of(program)
        addresses = faults_in_a_private_desktop(program, os.path.join(build, "code-order-faults.txt"))
        found = missed(lines, functions, text, addresses)
        print(f"round {number}: {len(found)} functions ran outside the session's part", file=sys.stderr)
        if not found:
            return 0
        # The session ran them: they leave the rest of the road's part.
        at = lines.index(REST_OF_THE_ROAD)
        moved = set(found)
        rest = [line for line in lines[at:] if line not in moved]
        with open(order_path, "w", encoding="utf-8") as out:
            out.write("\n".join(lines[:at] + found + rest) + "\n")
    subprocess.run([os.path.join(ROOT, "scripts", "build"), "--target", "LorimelApp"], env=environment, check=True,
                   stdout=subprocess.DEVNULL)
    return 0


if __name__ == "__main__":
    sys.exit(main())
