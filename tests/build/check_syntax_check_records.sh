#!/usr/bin/env bash
# The other compiler's syntax check (scripts/clang-check) checks again only what changed
# since its last clean pass: a unit whose own source changed, and one unit for a header
# that changed in all of them; code in that header that only the build's compiler takes
# still fails the check, in units that take a header list as the clang build does
# (-include of a header of the build folder, which clang takes precompiled: that compile
# is no unit of the check), which g++ takes precompiled. A small project built by clang
# (so g++ checks it), with a check cache of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
clang=$(command -v clang++-14 || command -v clang++ || true)
if [[ -z "$clang" ]]; then
  echo "clang is not installed: the check runs clang itself after a g++ build"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$work/src"
cat >"$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(CheckProbe LANGUAGES CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
include(${LORIMEL_ROOT}/cmake/LorimelClangPch.cmake)
lorimel_make_clang_pch(pch "<vector>")
foreach(name IN ITEMS one two three)
  add_library(${name} STATIC ${name}.cpp)
  target_link_libraries(${name} PRIVATE lorimel_pch)
endforeach()
CMAKE
printf 'inline int shared() { return 1; }\n' >"$work/src/shared.h"
for name in one two three; do
  printf '#include "shared.h"\nint %s() { return shared(); }\n' "$name" >"$work/src/$name.cpp"
done
export LORIMEL_CLANG_CHECK_CACHE=$work/cache LORIMEL_JOBS=2
unset LORIMEL_CLANG_CHECK_FULL
CXX=$clang cmake -S "$work/src" -B "$work/build" -G Ninja -DLORIMEL_ROOT="$root" >/dev/null
check() {
  local expected=$1 why=$2 printed
  ninja -C "$work/build" >/dev/null
  printed=$("$root/scripts/clang-check" "$work/build" 2>&1) || fail "$why: the check failed: $printed"
  grep -q "$expected" <<<"$printed" || fail "$why: expected \"$expected\", the check said: $printed"
}
check "0 units checked clean before, 3 to check" "a first pass"
[[ -f "$work/build/clang-check/pch/lorimel_pch.h.gch" ]] || fail "g++ did not precompile the header list"
check "3 units checked clean before, 0 to check" "nothing changed"
printf '#include "shared.h"\nint two() { return shared() + 1; }\n' >"$work/src/two.cpp"
check "2 units checked clean before, 1 to check" "one source changed"
printf 'inline int shared() { return 2; }\n' >"$work/src/shared.h"
check "2 units checked clean before, 1 to check" "the header all three read changed"
# clang takes this; g++ rejects it, whichever unit it is checked in.
printf 'inline int shared() { return __is_identifier(shared); }\n' >"$work/src/shared.h"
ninja -C "$work/build" >/dev/null
if "$root/scripts/clang-check" "$work/build" >"$work/log" 2>&1; then
  fail "a header only clang takes passed the g++ check: $(cat "$work/log")"
fi
grep -q "1 to check" "$work/log" || fail "the changed header was not checked once: $(cat "$work/log")"
# A full pass checks every unit by its whole key.
printf 'inline int shared() { return 3; }\n' >"$work/src/shared.h"
LORIMEL_CLANG_CHECK_FULL=1 check "0 units checked clean before, 3 to check" "a full pass"
echo "syntax check: only changed sources, and each changed header once, are checked again"
