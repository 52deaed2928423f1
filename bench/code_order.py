#!/usr/bin/env python3
"""Writes the order in which the linker lays out the program's functions
(cmake/LorimelApp.order): first every function a person's first session runs (signed
in, the tutorial closed, every tab opened, calls placed and ended), the busiest first;
then what the rest of the end-to-end road runs (conferences, messages, meetings,
settings, the second start). The pages of code a session never reaches then stay out of
memory, instead of one function on each of them pulling the page in.

The counts come from a coverage build of the program (build/coverage), driven in the
end-to-end suite's private desktop; the variants the optimiser made of a function
(".constprop.0", ".isra.0", ".part.0") are read from the program as it is built for
users (build/release) and follow the function. A function the file does not name is
placed after those it does, so the file only has to be made again when much of the code
has changed. bench/make-code-order builds both programs and runs this, then
bench/code_order_faults.py, which adds to the first session's part what it ran that the
counts missed.

Usage: tests/run-isolated /usr/bin/python3 bench/code_order.py COVERAGE_BUILD RELEASE_PROGRAM OUTPUT"""

import concurrent.futures
import json
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import full_ui_memory  # noqa: E402
import run_e2e  # noqa: E402
from desktop import Desktop, StepFailed  # noqa: E402

CALLS = 10
# The line that ends the first session's part (bench/code_order_faults.py adds to it).
REST_OF_THE_ROAD = "# The rest of the road:"
SUFFIXES = (".constprop.", ".isra.", ".part.")


def drive_session(d, calls=CALLS):
    """The memory figures' session, with the same steps and pauses, so that what runs on
    timers while a person looks at a screen runs here too: the tutorial closed, every tab
    opened once, then calls placed and ended one after the other."""
    d.step = "the tutorial of the first start"
    skip = d.wait_for("SKIP TUTORIAL", role="push button", name="SKIP TUTORIAL", seconds=180)
    full_ui_memory.settle()
    d.press(skip)
    full_ui_memory.settle()
    full_ui_memory.open_every_tab(d)
    full_ui_memory.settle(5)
    full_ui_memory.close_the_nexboard_options(d)
    full_ui_memory.settle(full_ui_memory.SETTLE_AROUND_CALLS)
    for number in range(1, calls + 1):
        d.step = f"call {number} of {calls} placed and ended"
        full_ui_memory.place_and_end_a_call(d)
    full_ui_memory.settle(full_ui_memory.SETTLE_AROUND_CALLS)


def run_session(program, calls, at_the_end):
    """The program signed in as alice in a private desktop and driven through the session;
    then at_the_end(driver, desktop), whose result is returned, and the desktop stopped."""
    desktop = Desktop(program)
    try:
        desktop.start_display()
        import driver  # noqa: E402 (needs the display)

        full_ui_memory.driver = driver
        d = driver.Driver(desktop)
        desktop.start_program("--sign-in-as", "alice")
        drive_session(d, calls)
        return at_the_end(d, desktop)
    except StepFailed as failure:
        print(f"failed at {getattr(d, 'step', '?')}: {failure}\n{desktop.log_tail()}", file=sys.stderr)
        raise SystemExit(1)
    finally:
        desktop.stop()


def first_session(program):
    """The session the memory figures measure, ended from the Quit menu item (the
    coverage counts are written as the program ends)."""
    run_session(program, CALLS, run_e2e.quit_program)


def counts_of(gcda):
    """Execution counts by function (mangled name) of one object's coverage file, with
    the functions that never ran at 0."""
    found = subprocess.run(["gcov", "--json-format", "--stdout", "--object-directory", os.path.dirname(gcda), gcda],
                           capture_output=True, text=True, cwd=os.path.dirname(gcda))
    counts = {}
    for line in found.stdout.splitlines():
        if not line.startswith("{"):
            continue
        for source in json.loads(line).get("files", []):
            for function in source.get("functions", []):
                name = function["name"]
                counts[name] = counts.get(name, 0) + function.get("execution_count", 0)
    return counts


def run_counts(build):
    files = [os.path.join(folder, name) for folder, _, names in os.walk(build) for name in names
             if name.endswith(".gcda")]
    if not files:
        raise SystemExit(f"no coverage counts under {build}: did the program end by itself?")
    counts = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        for found in pool.map(counts_of, files):
            for name, count in found.items():
                counts[name] = counts.get(name, 0) + count
    return counts


def clear_counts(build):
    for folder, _, names in os.walk(build):
        for name in names:
            if name.endswith(".gcda"):
                os.remove(os.path.join(folder, name))


def demangled(names):
    found = subprocess.run(["c++filt"], input="\n".join(names) + "\n", capture_output=True, text=True, check=True)
    return dict(zip(names, found.stdout.split("\n")))


def owner_of(readable):
    """The class a member function belongs to, from its readable name
    ("A::B<int>::~B()" is B<int>'s), or None for a free function."""
    depth = 0
    head = readable
    for at, char in enumerate(readable):
        if char == "(" and depth == 0:
            head = readable[:at]
            break
        depth += (char in "<(") - (char in ">)")
    depth = 0
    last = -1
    for at in range(len(head) - 1):
        depth += (head[at] == "<") - (head[at] == ">")
        if depth == 0 and head.startswith("::", at):
            last = at
    return head[:last] if last > 0 else None


THUNK = re.compile(r"^_ZT[hv](?:n?\d+_)+(.*)$")
SPECIAL_MEMBER = re.compile(r"(?:C[12]|D[012])E|aSE")


class Program:
    """The functions of the program users run: their names, the optimiser's variants of
    each, and what the compiler made without a line of source (so without counts of
    their own), by the function or class they belong to: the thunks that reach a member
    through another base, a lambda's plain-function form, implicit constructors,
    destructors and assignments."""

    def __init__(self, path, counted):
        listing = subprocess.run(["nm", "--defined-only", "--format=posix", path], capture_output=True, text=True,
                                 check=True).stdout
        self.defined = set()
        self.variants = {}
        self.companions = {}
        # The few bytes of each type's construct, copy and destroy functions that Qt's
        # meta-type system calls whenever a value crosses a queued connection or a
        # variant: used at any time, so they come with the first group.
        self.meta_type_helpers = []
        implicit = []
        for line in listing.splitlines():
            name, kind = line.split(" ")[:2]
            if kind not in "tTwW":
                continue
            self.defined.add(name)
            base = name
            for suffix in SUFFIXES:
                at = name.find(suffix)
                if at > 0:
                    base = name[:at]
                    self.variants.setdefault(base, []).append(name)
                    break
            if base in counted or base != name:
                continue
            thunk = THUNK.match(name)
            if thunk:
                self.companions.setdefault("_Z" + thunk.group(1), []).append(name)
            elif "4_FUNE" in name and ("QMetaTypeForType" in name or "QtMetaContainerPrivate" in name):
                self.meta_type_helpers.append(name)
            elif "4_FUNE" in name:
                self.companions.setdefault(re.sub(r"N(Ul.+?)4_FUNE", r"NK\1clE", name, count=1), []).append(name)
            elif SPECIAL_MEMBER.search(name):
                implicit.append(name)
        self.readable = demangled(implicit)
        self.implicit_by_class = {}
        for name in implicit:
            owner = owner_of(self.readable[name])
            if owner:
                self.implicit_by_class.setdefault(owner, []).append(name)

    def layout(self, groups, between=None):
        """The names in order: each group's functions, the busiest first, each followed by
        its variants and compiler-made companions; then the implicit members of the
        classes the group ran. With between, that line follows the first group."""
        placed = set()
        lines = []

        def place(name):
            if name in placed:
                return
            placed.add(name)
            # A function the optimiser inlined everywhere has no code of its own to place.
            if name in self.defined:
                lines.append(name)
            for other in sorted(self.variants.get(name, [])) + sorted(self.companions.get(name, [])):
                place(other)

        for index, group in enumerate(groups):
            for name in sorted(group, key=lambda name: (-group[name], name)):
                place(name)
            if index == 0:
                for name in self.meta_type_helpers:
                    place(name)
            owners = {owner_of(readable) for readable in demangled(sorted(group)).values()}
            for owner in sorted(owner for owner in owners if owner):
                for name in self.implicit_by_class.get(owner, []):
                    place(name)
            if index == 0 and between:
                lines.append(between)
        return lines


def main():
    arguments = [argument for argument in sys.argv[1:] if argument != "--reuse-counts"]
    if len(arguments) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    build, release_program, output = (os.path.abspath(argument) for argument in arguments)
    program = os.path.join(build, "bin", "LorimelApp")
    saved = os.path.join(build, "code-order-counts.json")
    started = time.monotonic()
    if "--reuse-counts" in sys.argv and os.path.exists(saved):
        with open(saved, encoding="utf-8") as counts:
            session, everything = json.load(counts)
    else:
        clear_counts(build)
        first_session(program)
        session = run_counts(build)
        # The road starts a desktop of its own, on a session bus of its own.
        road = subprocess.run([os.path.join(ROOT, "tests", "run-isolated"), sys.executable,
                               os.path.join(ROOT, "tests", "e2e", "run_e2e.py"), program])
        if road.returncode != 0:
            print("the end-to-end road failed", file=sys.stderr)
            return 1
        everything = run_counts(build)
        with open(saved, "w", encoding="utf-8") as counts:
            json.dump([session, everything], counts)
    ran = {name: count for name, count in session.items() if count > 0}
    rest = {name: count for name, count in everything.items() if count > 0 and name not in ran}
    print(f"{len(ran)} functions ran in the first session, {len(rest)} more on the rest of the road",
          file=sys.stderr)
    lines = Program(release_program, everything).layout([ran, rest], REST_OF_THE_ROAD)
    with open(output, "w", encoding="utf-8") as out:
        out.write("# The order in which the linker lays out the program's functions: made by\n"
                  "# bench/make-code-order, do not edit by hand.\n")
        out.write("\n".join(lines) + "\n")
    print(f"{len(lines)} names written to {output} in {time.monotonic() - started:.0f} s", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
