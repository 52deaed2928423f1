#!/usr/bin/env python3
"""Lets the clang syntax check skip units another checkout has already checked.

Reads the Ninja file cmake/ClangCheck.cmake wrote and gives each unit a key: the hash of
clang's version, the installed packages, the unit's flags and the contents of every file
the g++ build read for its object (and for its precompiled header). A key found in the
shared cache folder was checked clean before, in this folder or any other clone, so the
unit only records its dependencies; any other unit runs clang and adds its key when clang
passes. Paths below the source and build folders are hashed relative to them, so clones
in different folders share the cache. Rewrites the Ninja file in place.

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

    written, stamps, hits, checks = [head], [], 0, 0
    for edge in edges:
        m = re.match(r"(units/\d+\.stamp): check (.*?)(?: \| (\S+))?\n", edge)
        if not m:
            written.append(edge)
            continue
        stamp, pch = m.group(1), m.group(3)
        stamps.append(stamp)
        obj = re.search(r"\n  obj = (.*)", edge).group(1)
        flags = re.search(r"\n  flags = (.*)", edge).group(1)
        read = deps.get(obj)
        if pch and read is not None:
            pch_read = deps.get(pch_objects.get(pch, ""))
            read = None if pch_read is None else read + pch_read
        entries = None if read is None else [hasher.of(p) for p in read]
        key = None
        if entries is not None and None not in entries:
            h = hashlib.sha256(base.encode())
            h.update(flags.replace(build, "<build>").replace(source, "<source>").encode())
            for rel, digest, _ in sorted(set(entries)):
                h.update(f"\0{rel}\0{digest}".encode())
            key = h.hexdigest()
        if key and os.path.exists(os.path.join(cache, key)):
            hits += 1
            depfile = os.path.join(out, stamp + ".deps")
            with open(depfile, "w") as f:
                f.write(stamp + ":" + "".join(" \\\n " + a.replace(" ", "\\ ")
                                              for _, _, a in sorted(set(entries))) + "\n")
            os.utime(os.path.join(cache, key))
            written.append(f"{stamp}: known {m.group(2)}\n  key = {key}\n")
        else:
            checks += 1
            edge = edge.rstrip("\n") + f"\n  key = {key or 'none'}\n"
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
