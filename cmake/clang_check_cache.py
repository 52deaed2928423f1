#!/usr/bin/env python3
"""Lets the clang syntax check skip units another checkout has already checked.

Reads the Ninja file cmake/ClangCheck.cmake wrote and gives each unit a key: the hash of
clang's version, the installed packages, the unit's flags and the contents of every file
the g++ build read for its object (and for its precompiled header). A key found in the
shared cache folder was checked clean before, in this folder or any other clone, so the
unit only records its dependencies; any other unit runs clang and adds its key when clang
passes. Paths below the source and build folders are hashed relative to them, so clones
in different folders share the cache. Rewrites the Ninja file in place.

A unit that passes also records each file it read: a source file (.cpp) with the unit's
flags, a header by its contents alone. A unit none of whose files is new since the last
clean check is not checked again, even when the set of files it reads is new as a whole
(a header that changed in every unit that includes it); a unit whose own sources or
flags changed is checked, and each changed header is checked in one unit that reads it
(chosen so that the fewest units run). LORIMEL_CLANG_CHECK_FULL=1 checks by the units'
whole keys only, as a first pass does.

Usage: clang_check_cache.py BUILD OUT CLANG SOURCE CACHE
"""
import hashlib
import os
import re
import subprocess
import sys
import time

KEEP = 50000  # cache entries kept; the oldest go beyond this


def graph_deps(build):
    """What the g++ build read for each output, from Ninja's own record."""
    text = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True,
                          capture_output=True, text=True).stdout
    deps, current = {}, None
    for line in text.splitlines():
        if not line:
            current = None
        elif line.startswith("    "):
            if current is not None:
                deps[current].append(line.strip())
        else:
            name, _, state = line.partition(": #deps")
            current = name if "(VALID)" in state else None
            if current is not None:
                deps[current] = []
    return deps


class Hasher:
    def __init__(self, build, source):
        self.build, self.source, self.seen = build, source, {}

    def relative(self, path):
        for root, mark in ((self.build, "<build>"), (self.source, "<source>")):
            if path == root or path.startswith(root + "/"):
                return mark + path[len(root):]
        return path

    def of(self, path):
        absolute = os.path.normpath(os.path.join(self.build, path))
        if absolute not in self.seen:
            try:
                with open(absolute, "rb") as f:
                    self.seen[absolute] = hashlib.sha256(f.read()).hexdigest()
            except OSError:
                self.seen[absolute] = None
        digest = self.seen[absolute]
        return None if digest is None else (self.relative(absolute), digest, absolute)


SOURCE_MARK = "s-"


def file_key(base, flags, rel, digest):
    """The record of one file read by a unit that passed: a source file (compiled in one
    unit) with that unit's flags, a header by its contents alone, so that a header that
    changed needs one unit that reads it checked, not all of them."""
    h = hashlib.sha256(base.encode())
    is_source = rel.endswith((".cpp", ".cc", ".cxx"))
    if is_source:
        h.update(flags.encode())
    h.update(f"\0{rel}\0{digest}".encode())
    return (SOURCE_MARK if is_source else "h-") + h.hexdigest()


def salt(clang):
    version = subprocess.run([clang, "--version"], check=True, capture_output=True).stdout
    h = hashlib.sha256(version)
    # Headers only clang reads (its own, or a library's clang-only branch) change with
    # the packages installed.
    try:
        with open("/var/lib/dpkg/status", "rb") as f:
            h.update(f.read())
    except OSError:
        pass
    return h.hexdigest()


def main():
    build, out, clang, source, cache = (os.path.abspath(a) for a in sys.argv[1:6])
    ninja_file = os.path.join(out, "build.ninja")
    with open(ninja_file) as f:
        blocks = f.read().split("\nbuild ")
    head, edges = blocks[0], blocks[1:]
    deps = graph_deps(build)
    hasher = Hasher(build, source)
    base = salt(clang)
    os.makedirs(cache, exist_ok=True)

    pch_objects = {}
    for edge in edges:
        m = re.match(r"(\S+\.pch): pch ", edge)
        if m:
            pch_objects[m.group(1)] = re.search(r"\n  obj = (.*)", edge).group(1)

    full = os.environ.get("LORIMEL_CLANG_CHECK_FULL") == "1"
    known = lambda name: os.path.exists(os.path.join(cache, name))
    units = []
    for edge in edges:
        m = re.match(r"(units/\d+\.stamp): check (.*?)(?: \| (\S+))?\n", edge)
        if not m:
            units.append((edge, None))
            continue
        stamp, pch = m.group(1), m.group(3)
        obj = re.search(r"\n  obj = (.*)", edge).group(1)
        flags = re.search(r"\n  flags = (.*)", edge).group(1)
        flags = flags.replace(build, "<build>").replace(source, "<source>")
        read = deps.get(obj)
        # (a g++ precompiled header of the check's own is made from the header lists
        # the unit's record names already)
        if pch in pch_objects and read is not None:
            pch_read = deps.get(pch_objects.get(pch, ""))
            read = None if pch_read is None else read + pch_read
        entries = None if read is None else [hasher.of(p) for p in read]
        unit = {"edge": edge, "m": m, "stamp": stamp, "entries": None, "key": None, "files": None}
        if entries is not None and None not in entries:
            entries = sorted(set(entries))
            h = hashlib.sha256(base.encode())
            h.update(flags.encode())
            for rel, digest, _ in entries:
                h.update(f"\0{rel}\0{digest}".encode())
            unit["entries"], unit["key"] = entries, h.hexdigest()
            unit["files"] = {file_key(base, flags, rel, digest) for rel, digest, _ in entries}
        units.append((edge, unit))

    # What to check: every unit whose whole key is new, unless only its headers are new
    # and another unit to check reads them (or one chosen to read them for all).
    todo = [u for _, u in units if u and not (u["key"] and known(u["key"]))]
    new_files = {} if full else {u["stamp"]: {f for f in u["files"] if not known(f)}
                                 for u in todo if u["files"] is not None}
    chosen = [u for u in todo if full or u["files"] is None
              or any(f.startswith(SOURCE_MARK) for f in new_files[u["stamp"]])]
    covered = set().union(*(new_files.get(u["stamp"], set()) for u in chosen))
    rest = [u for u in todo if u not in chosen]
    while rest:
        gains = [(len(new_files[u["stamp"]] - covered), -len(u["files"]), u) for u in rest]
        gain, _, best = max(gains, key=lambda g: g[:2])
        if gain == 0:
            break
        chosen.append(best)
        covered |= new_files[best["stamp"]]
        rest.remove(best)
    chosen_stamps = {u["stamp"] for u in chosen}

    written, stamps, hits, checks = [head], [], 0, 0
    for edge, unit in units:
        if unit is None:
            written.append(edge)
            continue
        stamp, m, entries, key = unit["stamp"], unit["m"], unit["entries"], unit["key"]
        stamps.append(stamp)
        if stamp not in chosen_stamps:
            hits += 1
            depfile = os.path.join(out, stamp + ".deps")
            with open(depfile, "w") as f:
                f.write(stamp + ":" + "".join(" \\\n " + a.replace(" ", "\\ ")
                                              for _, _, a in entries) + "\n")
            if key and known(key):
                os.utime(os.path.join(cache, key))
                # (a unit a first pass found clean by its whole key records its files)
                for name in unit["files"]:
                    if not known(name):
                        open(os.path.join(cache, name), "w").close()
            written.append(f"{stamp}: known {m.group(2)}\n  key = {key}\n")
        else:
            checks += 1
            edge = edge.rstrip("\n") + f"\n  key = {key or 'none'}\n"
            if unit["files"] is not None:
                listing = os.path.join(out, stamp + ".files")
                with open(listing + ".tmp", "w") as f:
                    f.write("".join(name + "\n" for name in sorted(unit["files"])))
                os.replace(listing + ".tmp", listing)
                edge += f"  files = {listing}\n"
            written.append(edge)
    # Only the units are wanted: a precompiled header is made when a unit to check needs it.
    written[-1] = written[-1].rstrip("\n") + "\n"
    with open(ninja_file + ".tmp", "w") as f:
        f.write("\nbuild ".join(written) + "default " + " ".join(stamps) + "\n")
    os.replace(ninja_file + ".tmp", ninja_file)

    names = os.listdir(cache)
    if len(names) > KEEP:
        names.sort(key=lambda n: os.stat(os.path.join(cache, n)).st_mtime)
        for name in names[: len(names) - KEEP // 2]:
            os.unlink(os.path.join(cache, name))
    print(f"clang syntax check: {hits} units checked clean before, {checks} to check")


if __name__ == "__main__":
    main()
