# Folders whose files a target takes whole (a library's folder, a suite's), read at
# configure time, without CMake's CONFIGURE_DEPENDS: that check globs every folder again
# on every build, so that a build where nothing changed still runs a CMake script.
#
# Instead the build watches the folders themselves. A file added to, removed from or
# renamed in a folder changes the folder's time, and only then does the next build run
# cmake/check-globs.cmake, which reads the globs again and compares them with what this
# configure found. When they differ it says which files came or went and marks the
# configure out of date, so the same build runs CMake again; otherwise (an editor's
# swap file came and went) CMake does not run. A build where nothing changed runs
# nothing.
#
# Used from the top folder's CMakeLists.txt before any folder is read; the listing is
# written once every folder has been read.

set(LORIMEL_GLOBS_CHECK ${CMAKE_CURRENT_LIST_DIR}/check-globs.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/check-globs.cmake)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lorimel_write_globs)

# lorimel_glob(OUT [RECURSE] [DIRECTORIES] PATTERN...)
# file(GLOB) (GLOB_RECURSE with RECURSE; folders too with DIRECTORIES) of the patterns,
# watched as above.
function(lorimel_glob out)
  cmake_parse_arguments(ARG "RECURSE;DIRECTORIES" "" "" ${ARGN})
  set(mode GLOB)
  if(ARG_RECURSE)
    set(mode GLOB_RECURSE)
  endif()
  set(directories false)
  if(ARG_DIRECTORIES)
    set(directories true)
  endif()
  list(JOIN ARG_UNPARSED_ARGUMENTS "|" patterns)
  set(entry "${mode}|${directories}|${patterns}")
  set_property(GLOBAL APPEND PROPERTY LORIMEL_GLOBS "${entry}")
  lorimel_glob_run("${entry}" found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(lorimel_write_globs)
  get_property(entries GLOBAL PROPERTY LORIMEL_GLOBS)
  if(NOT entries)
    return()
  endif()
  set(state ${CMAKE_BINARY_DIR}/CMakeFiles/lorimel-globs)
  file(MAKE_DIRECTORY ${state})
  # One glob a line; the check reads them back from here.
  string(REPLACE ";" "\n" text "${entries}")
  file(WRITE ${state}/globs.txt "${text}\n")
  lorimel_glob_listing(${state}/globs.txt listing)
  file(WRITE ${state}/listing.txt "${listing}")
  # Written before the build files, so that it is older than them until the check
  # touches it.
  file(TOUCH ${state}/changed)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${state}/changed)

  # The folders to watch: each pattern's folder and, for a recursive glob, every folder
  # below it (a new folder changes the time of the folder it is made in).
  set(watched "")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" parts "${entry}")
    list(POP_FRONT parts mode directories)
    foreach(pattern IN LISTS parts)
      string(REGEX REPLACE "/[^/]*[*?[].*$" "" base "${pattern}")
      if(NOT IS_DIRECTORY ${base})
        continue()
      endif()
      list(APPEND watched ${base})
      if(mode STREQUAL "GLOB_RECURSE")
        file(GLOB_RECURSE below LIST_DIRECTORIES true ${base}/*)
        foreach(entry IN LISTS below)
          if(IS_DIRECTORY ${entry})
            list(APPEND watched ${entry})
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES watched)
  list(SORT watched)
  add_custom_command(
    OUTPUT ${state}/checked
    BYPRODUCTS ${state}/changed
    COMMAND ${CMAKE_COMMAND} -DLORIMEL_GLOBS_STATE=${state} -DLORIMEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}
            -P ${LORIMEL_GLOBS_CHECK}
    DEPENDS ${watched} ${LORIMEL_GLOBS_CHECK}
    COMMENT "A folder the build reads whole changed: checking its files"
    VERBATIM)
  # Ninja brings the build files up to date (and so runs the check, when a folder's
  # time is newer than its stamp) before it builds anything; the target only makes
  # CMake write the command.
  add_custom_target(lorimel_check_globs DEPENDS ${state}/checked)
endfunction()
