# The compiler runs through ccache when it is installed, so that a build folder takes
# what any other clone or work tree on the machine has compiled already.
# - Paths below the source folder are hashed relative to it and the compile's own
#   folder not at all, so that clones in other folders share what is cached.
# - Every unit uses a precompiled header of Qt's and the standard library's headers
#   (never the project's), which ccache takes only when told not to look for defines in
#   it. A unit hashes the checksum the precompiled header's own compile leaves beside it
#   (cmake/pch-sum), not the header itself (more than 100 MB, a second of every hit).
# - ccache hashes the locale (LANG, LC_ALL, LC_CTYPE, LC_MESSAGES: they can change how
#   the compiler reads a source and what it prints), so a build started from a desktop
#   in one language missed everything a shell in another had cached. The compiler runs
#   in one locale whatever the caller's: the same key for everyone.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env --unset=LC_ALL --unset=LC_CTYPE --unset=LC_MESSAGES
    LANG=C.UTF-8 CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
    CCACHE_PCH_EXTSUM=1 ${CCACHE_PROGRAM})
endif()
