#!/usr/bin/env bash
# A build folder whose sources have not changed builds nothing and runs no CMake step,
# and a file added to or removed from a folder that a target takes whole is still
# found by the next build, which says so: a small project on cmake/LorimelGlobs.cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/lib/sub" "$work/build"
cat >"$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(GlobProbe LANGUAGES CXX)
include($root/cmake/LorimelGlobs.cmake)
lorimel_glob(sources RECURSE \${CMAKE_SOURCE_DIR}/lib/*.cpp)
add_executable(probe \${sources})
CMAKE
echo 'int main() { return 0; }' >"$work/src/lib/main.cpp"
fail() { echo "FAIL: $*" >&2; exit 1; }
build() { ninja -C "$work/build" 2>&1; }

cmake -S "$work/src" -B "$work/build" -G Ninja >/dev/null
build >/dev/null
out=$(build)
[[ "$out" == *"no work to do"* && "$out" != *"["* ]] || fail "a build with nothing changed ran: $out"

# A file that no glob takes (an editor's swap file) runs the check, not CMake.
touch "$work/src/lib/.main.cpp.swp"
out=$(build)
[[ "$out" != *"Re-running CMake"* ]] || fail "a swap file ran CMake again: $out"
[[ "$(build)" == *"no work to do"* ]] || fail "the check ran twice"

# A new source in a folder below: named, configured in, and compiled.
echo 'int probeExtra() { return 1; }' >"$work/src/lib/sub/extra.cpp"
out=$(build)
[[ "$out" == *"added: lib/sub/extra.cpp"* && "$out" == *"Re-running CMake"* ]] || fail "a new file went unseen: $out"
# (the target list is read whole first: grep -q would close the pipe on ninja under pipefail)
targets=$(ninja -C "$work/build" -t targets all)
[[ "$targets" == *"extra.cpp.o"* ]] || fail "the new file is not compiled"
[[ "$(build)" == *"no work to do"* ]] || fail "the build after the new file was not a no-op"

# A removed one likewise.
rm "$work/src/lib/sub/extra.cpp"
out=$(build)
[[ "$out" == *"removed: lib/sub/extra.cpp"* ]] || fail "a removed file went unseen: $out"
targets=$(ninja -C "$work/build" -t targets all)
[[ "$targets" != *"extra.cpp.o"* ]] || fail "the removed file is still built"
echo "folder globs: a no-op build runs nothing; added and removed files are found"
