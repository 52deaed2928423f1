#!/usr/bin/env bash
# Two clones of one project in different folders, built one after the other by callers
# in different locales, share what ccache keeps: the second compiles nothing itself,
# also when clang compiles the units with a precompiled header list (whose bytes name
# the folder it was made in). A small project on cmake/LorimelCcache.cmake and
# cmake/LorimelClangPch.cmake, with a ccache folder of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if ! command -v ccache >/dev/null; then
  echo "ccache is not installed: nothing to share"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for clone in first second-clone; do
  mkdir -p "$work/$clone/src" "$work/$clone/include"
  cat >"$work/$clone/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(CcacheProbe LANGUAGES CXX)
include($root/cmake/LorimelCcache.cmake)
add_library(probe STATIC src/probe.cpp)
target_include_directories(probe PRIVATE include \${CMAKE_BINARY_DIR}/generated)
target_compile_options(probe PRIVATE -g)
file(WRITE \${CMAKE_BINARY_DIR}/generated/probe_generated.h "inline int generated() { return 2; }\n")
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  include($root/cmake/LorimelClangPch.cmake)
  lorimel_make_clang_pch(pch "<vector>;<string>")
  target_link_libraries(probe PRIVATE lorimel_pch)
endif()
CMAKE
  printf 'inline int probeValue() { return 1; }\n' >"$work/$clone/include/probe.h"
  printf '#include "probe.h"\n#include "probe_generated.h"\nint probe() { return probeValue() + generated(); }\n' \
    >"$work/$clone/src/probe.cpp"
done
export CCACHE_DIR=$work/ccache
unset CCACHE_DISABLE CCACHE_RECACHE
build() {
  local clone=$1
  shift
  env "$@" cmake -S "$work/$clone" -B "$work/$clone/build" -G Ninja >/dev/null
  env "$@" ninja -C "$work/$clone/build" >/dev/null || fail "$clone did not build"
}
hits() { ccache --print-stats | awk -F'\t' '$1 ~ /^(direct|preprocessed)_cache_hit$/ { n += $2 } END { print n + 0 }'; }
misses() { ccache --print-stats | awk -F'\t' '$1 == "cache_miss" { print $2 }'; }

share() {
  local compiler=$1
  rm -rf "$work/ccache" "$work/first/build" "$work/second-clone/build"
  build first -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 CXX="$compiler"
  [[ "$(misses)" == 1 && "$(hits)" == 0 ]] || fail "$compiler: the first clone's compile was not stored"
  ccache --zero-stats >/dev/null
  build second-clone CXX="$compiler" LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 LC_MESSAGES=de_DE.UTF-8
  [[ "$(hits)" == 1 && "$(misses)" == 0 ]] ||
    fail "$compiler: the second clone, in another folder and locale, compiled again ($(misses) misses)"
}
share c++
clang=$(command -v clang++-14 || command -v clang++ || true)
if [[ -n "$clang" ]]; then
  export CCACHE_LOGFILE=$work/ccache.log
  share "$clang"
  grep -q "Detected use of precompiled header: $work/second-clone/build/lorimel_pch.h.pch" "$CCACHE_LOGFILE" ||
    fail "clang did not take the precompiled header list"
fi
echo "ccache: a second clone in another folder and locale takes the first one's objects"
