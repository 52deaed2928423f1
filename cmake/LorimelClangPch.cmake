# lorimel_make_clang_pch(KIND HEADERS [LIBRARIES...]): the interface target
# lorimel_KIND, which gives its units the header list lorimel_KIND.h of the build folder,
# precompiled by clang with LIBRARIES' flags (cmake/Lorimel.cmake's lists).
set(LORIMEL_PCH_SUM ${CMAKE_CURRENT_LIST_DIR}/pch-sum)

# clang takes the lists as an included header of the build folder, beside which lies
# its precompiled form (<header>.pch, which the clang driver takes in the header's
# place). A clang precompiled header holds the absolute paths of the folder it was made
# in: it is not taken from ccache (another clone's would name that clone's folder), and
# the checksum that the units' ccache keys hash in its place is one of what it is made
# from (cmake/pch-sum --inputs), the same in every clone, not of its bytes.
function(lorimel_make_clang_pch kind headers)
  set(header ${PROJECT_BINARY_DIR}/lorimel_${kind}.h)
  set(text "// Written by cmake/Lorimel.cmake: the headers every unit of a target takes first.\n#pragma once\n")
  foreach(name IN LISTS headers)
    string(APPEND text "#include ${name}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${header} CONTENT "${text}" @ONLY)
  # The precompiled header is the "object" of a one-file library (compiled as a header),
  # linked to its place beside the header, with its checksum, by a step that the units'
  # compiles wait for (they wait for no library's objects).
  set(source ${PROJECT_BINARY_DIR}/lorimel_${kind}_make.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"lorimel_${kind}.h\"\n" @ONLY)
  add_library(lorimel_${kind}_make OBJECT ${source})
  target_link_libraries(lorimel_${kind}_make PRIVATE ${ARGN})
  target_compile_options(lorimel_${kind}_make PRIVATE -x c++-header -Xclang -fno-pch-timestamp
                                                      -fpch-instantiate-templates)
  # (position-independent code as the libraries ask: Qt's ask for it, as they do of every
  # target that links them; a unit of other code generation than its header fails)
  set_target_properties(lorimel_${kind}_make PROPERTIES CXX_COMPILER_LAUNCHER "${LORIMEL_PCH_SUM};--inputs")
  set(made $<TARGET_OBJECTS:lorimel_${kind}_make>)
  add_custom_command(OUTPUT ${header}.pch ${header}.pch.sum
    COMMAND rm -f ${header}.pch ${header}.pch.sum
    COMMAND ln -f ${made} ${header}.pch
    COMMAND cp ${made}.sum ${header}.pch.sum
    DEPENDS ${made} VERBATIM)
  add_custom_target(lorimel_${kind}_ready DEPENDS ${header}.pch ${header}.pch.sum)
  add_library(lorimel_${kind} INTERFACE)
  target_compile_options(lorimel_${kind} INTERFACE -include ${header})
  add_dependencies(lorimel_${kind} lorimel_${kind}_ready)
endfunction()
