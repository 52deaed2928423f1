# Writes a Ninja file that checks every translation unit a build compiled with clang
# in syntax-only mode, so that code only g++ accepts is caught without a second full
# build. Run as a script:
#   cmake -DBUILD=<build folder> -DOUT=<check folder> -DCLANG=<clang++> [-DCACHE=<folder>] [-DTESTS=ON] -P ClangCheck.cmake
# then `ninja -C <check folder>`. Each unit leaves a stamp and a depfile, so a second run
# checks only what changed. The units are those of compile_commands.json whose object
# file the build produced; the g++ precompiled headers are replaced by clang ones made
# from the same header lists. The test suites' own units are checked only with -DTESTS=ON
# (the sanitizer build compiles them too, but they cost as much again).
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED CACHE)
  set(CACHE "${OUT}/known")
endif()
foreach(var BUILD OUT CLANG)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ClangCheck.cmake needs -D${var}=…")
  endif()
endforeach()

# The commands run in the build's own folders: every path here is absolute.
get_filename_component(BUILD "${BUILD}" ABSOLUTE)
get_filename_component(OUT "${OUT}" ABSOLUTE)
get_filename_component(SOURCE "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
file(READ "${BUILD}/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
file(MAKE_DIRECTORY "${OUT}")

function(ninja_escape out text)
  string(REPLACE "$" "$$" text "${text}")
  string(REPLACE ":" "$:" text "${text}")
  string(REPLACE " " "$ " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# After a clang build the checker is g++, and the units take the precompiled header lists
# as a header of the build folder (clang takes its own precompiled form beside it, which
# g++ cannot read; cmake/LorimelClangPch.cmake); a g++ build takes the same
# lists as g++ precompiled headers, and so does its check: it is bound by parsing, and the
# lists are a quarter to a third of what a unit reads.
get_filename_component(checker_name "${CLANG}" NAME)
set(gcc_pch OFF)
if(checker_name MATCHES "^g\\+\\+")
  set(gcc_pch ON)
endif()

set(pch_rules "")
set(pch_done "")
set(units "")
set(unit_count 0)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON directory GET "${commands}" ${index} directory)
  string(JSON command GET "${commands}" ${index} command)
  string(JSON file GET "${commands}" ${index} file)
  if(NOT command MATCHES " -o ([^ ]+)")
    continue()
  endif()
  set(output "${CMAKE_MATCH_1}")
  if(NOT IS_ABSOLUTE "${output}")
    set(output "${directory}/${output}")
  endif()
  if(NOT EXISTS "${output}")
    continue() # not part of the build that ran (benchmarks, gallery)
  endif()
  if(NOT TESTS AND (output MATCHES "^${BUILD}/tests/" OR file MATCHES "^${SOURCE}/tests/"))
    continue()
  endif()
  # The anchors of the precompiled headers become clang precompiled headers.
  if(command MATCHES "-include ([^ ]*/(lorimel[a-z_]*pch)\\.dir/cmake_pch\\.hxx)")
    set(header "${CMAKE_MATCH_1}")
    set(pch_name "${CMAKE_MATCH_2}")
  else()
    set(header "")
    set(pch_name "")
  endif()
  # (REGEX REPLACE would apply a "^" again after each match.)
  string(FIND "${command}" " " first_space)
  math(EXPR first_space "${first_space} + 1")
  string(SUBSTRING "${command}" ${first_space} -1 flags)
  string(REGEX REPLACE " -o [^ ]+" "" flags "${flags}")
  string(REGEX REPLACE " -c [^ ]+$" "" flags "${flags}")
  string(REPLACE " -Winvalid-pch" "" flags "${flags}")
  string(REGEX REPLACE " -include [^ ]*/cmake_pch\\.hxx" "" flags "${flags}")
  string(REPLACE "$" "$$" flags "${flags}")
  if(file MATCHES "cmake_pch\\.hxx\\.cxx$" OR file MATCHES "/lorimel_[a-z_]*pch_make\\.cpp$")
    continue() # a precompiled header itself (g++'s, or clang's of a header list)
  endif()
  if(file MATCHES "/cmake/pch\\.cpp$")
    if(pch_name AND NOT pch_name IN_LIST pch_done)
      list(APPEND pch_done ${pch_name})
      ninja_escape(header_in "${header}")
      file(RELATIVE_PATH header_object "${BUILD}" "${header}.gch")
      string(APPEND pch_rules "build ${pch_name}.pch: pch ${header_in}\n  flags = ${flags}\n  dir = ${directory}\n  obj = ${header_object}\n")
    endif()
    continue()
  endif()
  math(EXPR unit_count "${unit_count} + 1")
  set(stamp "units/${unit_count}.stamp")
  ninja_escape(file_in "${file}")
  set(pch_flag "")
  set(pch_dep "")
  if(pch_name)
    set(pch_flag "-include-pch ${OUT}/${pch_name}.pch")
    set(pch_dep " | ${pch_name}.pch")
  elseif(gcc_pch)
    # The header is copied into the check's folder, where g++ finds the precompiled one
    # beside it; one made with other flags than a unit's is not taken, and g++ reads the
    # header instead.
    set(flags " ${flags}")
    foreach(list_name IN ITEMS lorimel_test_pch lorimel_widgets_pch lorimel_pch)
      set(include " -include ${BUILD}/${list_name}.h")
      string(FIND "${flags}" "${include}" at)
      if(at GREATER -1)
        string(REPLACE "${include}" "" list_flags "${flags}")
        string(REPLACE "${include}" " -include ${OUT}/pch/${list_name}.h" flags "${flags}")
        if(NOT list_name IN_LIST pch_done)
          list(APPEND pch_done ${list_name})
          string(APPEND pch_rules "build pch/${list_name}.h.gch: gpch ${BUILD}/${list_name}.h\n  flags = ${list_flags}\n  dir = ${directory}\n  name = ${list_name}\n")
        endif()
        set(pch_dep " | pch/${list_name}.h.gch")
        break()
      endif()
    endforeach()
  endif()
  file(RELATIVE_PATH object "${BUILD}" "${output}")
  string(APPEND units "build ${stamp}: check ${file_in}${pch_dep}\n  flags = ${pch_flag} ${flags}\n  dir = ${directory}\n  obj = ${object}\n")
endforeach()

file(MAKE_DIRECTORY "${OUT}/units")
set(ninja "# generated by cmake/ClangCheck.cmake from ${BUILD}/compile_commands.json\n")
string(APPEND ninja "rule pch\n  command = cd $dir && ${CLANG} -x c++-header -w $flags -o ${OUT}/$out $in\n  description = clang pch $out\n")
string(APPEND ninja "rule gpch\n  command = mkdir -p ${OUT}/pch && cp $in ${OUT}/pch/$name.h && cd $dir && ${CLANG} -x c++-header -w -MD -MT $out -MF ${OUT}/$out.d $flags -o ${OUT}/$out ${OUT}/pch/$name.h\n  depfile = $out.d\n  deps = gcc\n  description = g++ precompiled header $out\n")
# A unit that passes adds its key (cmake/clang_check_cache.py) to the shared cache; a
# unit whose key is there already only records what it depends on.
# It also records each file it read (the list in $files), so that a later unit whose
# files are all known clean is not checked again.
string(APPEND ninja "cache = ${CACHE}\nkey = none\nfiles = none\n")
string(APPEND ninja "rule check\n  command = cd $dir && ${CLANG} -fsyntax-only -w -MD -MT $out -MF ${OUT}/$out.d $flags -c $in && touch ${OUT}/$out && (test $key = none || touch $cache/$key) && (test $files = none || (cd $cache && xargs -r touch < $files))\n  depfile = $out.d\n  deps = gcc\n  description = clang syntax check $in\n")
string(APPEND ninja "rule known\n  command = cp $out.deps $out.d && touch $out\n  depfile = $out.d\n  deps = gcc\n  description = checked before $in\n")
string(APPEND ninja "${pch_rules}${units}")
# cmake/clang_check_cache.py completes it with each unit's key (scripts/clang-check).
file(WRITE "${OUT}/build.ninja" "${ninja}")
message(STATUS "clang syntax check: ${unit_count} translation units")
