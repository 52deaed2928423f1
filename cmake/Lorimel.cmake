# Shared build rules for the project's libraries, programs and test suites.

include(${CMAKE_CURRENT_LIST_DIR}/LorimelGlobs.cmake)

set(LORIMEL_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

# Unity builds join a library's sources into a few translation units; turn them off
# (-DLORIMEL_UNITY=OFF, or LORIMEL_UNITY=0 scripts/build) to check that every file
# includes what it uses.
option(LORIMEL_UNITY "Build each library from a few joined translation units" ON)
# 64 rather than 16 or 32: a unit's time is half the code generation of the inline
# functions and templates it instantiates, which a bigger unit shares among more sources,
# and the other compiler's syntax check (scripts/clang-check) reads the same units. With
# 32 most libraries of 33 to 64 sources were a full unit and a small one. A folder
# configured with an old default (16, 32) moves to the new one; a size asked for
# (-DLORIMEL_UNITY_BATCH=8 to edit one file at a time more quickly) stays.
if((LORIMEL_UNITY_BATCH STREQUAL "16" AND NOT LORIMEL_UNITY_BATCH_DEFAULT)
   OR (LORIMEL_UNITY_BATCH STREQUAL "32" AND LORIMEL_UNITY_BATCH_DEFAULT STREQUAL "32"))
  set(LORIMEL_UNITY_BATCH 64 CACHE STRING "Sources joined into one unity translation unit" FORCE)
endif()
set(LORIMEL_UNITY_BATCH 64 CACHE STRING "Sources joined into one unity translation unit")
set(LORIMEL_UNITY_BATCH_DEFAULT 64 CACHE INTERNAL "")

# The joined units are written here rather than by CMake's UNITY_BUILD, which includes
# each source by its absolute path: a unit's text would then differ between two clones
# of the same commit and ccache could never share it. Ours include each source by its
# path relative to the unit. Targets ask for them as they would for CMake's (the
# UNITY_BUILD and UNITY_BUILD_BATCH_SIZE properties); once every folder has been read,
# lorimel_write_unity_units turns those requests into units of their own.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL lorimel_write_unity_units)

# moc runs through cmake/moc-cache, which keeps its output for other build folders and
# clones as ccache keeps objects (AUTOMOC runs moc on every header of a new folder).
find_program(LORIMEL_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(LORIMEL_PYTHON3 python3)
if(LORIMEL_PYTHON3)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL lorimel_cache_moc)
endif()

function(lorimel_cache_moc)
  set(wrapper ${PROJECT_BINARY_DIR}/moc-cache)
  get_target_property(moc Qt6::moc LOCATION)
  # moc reads every header a header includes, the C++ library's too, although what it
  # looks for there (Qt's macros, Q_MOC_INCLUDE) is only in Qt's and the project's own:
  # without the C++ library's and the compiler's include folders it reads less than half
  # as much and writes the same output (compared for every header of the project).
  set(skipped "")
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    if(dir MATCHES "/c\\+\\+/|/lib/gcc/|/lib/llvm-|/lib/clang/")
      list(APPEND skipped ${dir})
    endif()
  endforeach()
  list(JOIN skipped ":" skipped)
  lorimel_write_if_changed(${wrapper}
    "#!/bin/sh\nLORIMEL_MOC_SKIPPED_INCLUDES='${skipped}' exec ${LORIMEL_PYTHON3} -S ${PROJECT_SOURCE_DIR}/cmake/moc-cache ${moc} ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} \"$@\"\n")
  file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  lorimel_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
endfunction()

# A path of the build (a program or module it made, a folder of the checkout) that a file
# of a target reads, as a constant of a small generated source of the target's own, not
# a definition on the file's command line: the file's command and text are then the same
# in every clone, so ccache shares its object, and it can join its target's units. The
# file declares what it reads: extern const char <name>[];
# The constants are compiled apart from the target, in an object library of their own
# that it takes whole: the target's units take the precompiled header lists, which in a
# clang build are an included header (lorimel_make_pch), most of a one-line file's time.
function(lorimel_build_path target name value)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(file ${binary_dir}/${target}_paths/${name}.cpp)
  file(GENERATE OUTPUT ${file} CONTENT "extern const char ${name}[];\nconst char ${name}[] = \"${value}\";\n")
  set(constants ${target}_paths)
  if(NOT TARGET ${constants})
    add_library(${constants} OBJECT)
    set_target_properties(${constants} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${constants}>)
  endif()
  target_sources(${constants} PRIVATE ${file})
  set_source_files_properties(${file} TARGET_DIRECTORY ${constants} PROPERTIES GENERATED ON)
endfunction()

function(lorimel_write_if_changed path text)
  set(previous "")
  if(EXISTS ${path})
    file(READ ${path} previous)
  endif()
  if(NOT previous STREQUAL text)
    file(WRITE ${path} "${text}")
  endif()
endfunction()

function(lorimel_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    lorimel_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The sources of a target that a joined unit may take: C++ files of its own, compiled
# with the target's flags alone (the rules of CMake's unity builds).
function(lorimel_unity_candidates target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(found "")
  foreach(file IN LISTS sources)
    if(file MATCHES "\\$<" OR NOT file MATCHES "\\.(cpp|cxx|cc)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${file})
      set(file ${source_dir}/${file})
    endif()
    set(alone OFF)
    foreach(property SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY GENERATED COMPILE_OPTIONS COMPILE_DEFINITIONS
                     COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${file} TARGET_DIRECTORY ${target} ${property})
      if(value AND NOT value STREQUAL "NOTFOUND")
        set(alone ON)
      endif()
    endforeach()
    if(NOT alone)
      list(APPEND found ${file})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(lorimel_write_unity_units)
  lorimel_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(joined "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(unity ${target} UNITY_BUILD)
    if(unity AND type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      list(APPEND joined ${target})
    endif()
  endforeach()
  # A source that a separately compiled target of the same folder also lists stays a
  # unit of its own: whether a file is compiled is a property of its folder.
  set(alone_files "")
  foreach(target IN LISTS targets)
    if(NOT target IN_LIST joined)
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
        get_target_property(binary_dir ${target} BINARY_DIR)
        lorimel_unity_candidates(${target} files)
        foreach(file IN LISTS files)
          list(APPEND alone_files "${binary_dir}|${file}")
        endforeach()
      endif()
    endif()
  endforeach()
  foreach(target IN LISTS joined)
    get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
    get_target_property(binary_dir ${target} BINARY_DIR)
    if(NOT batch OR batch LESS 1)
      set(batch 8)
    endif()
    lorimel_unity_candidates(${target} candidates)
    set(files "")
    foreach(file IN LISTS candidates)
      if(NOT "${binary_dir}|${file}" IN_LIST alone_files)
        list(APPEND files ${file})
      endif()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    if(NOT files)
      continue()
    endif()
    set(unit_dir ${binary_dir}/${target}_unity)
    # The moc output of the target's headers is compiled as part of its last unit,
    # which has parsed most of what it needs already, instead of as a unit of its own.
    get_target_property(automoc ${target} AUTOMOC)
    set(mocs "")
    if(automoc)
      set(mocs ${binary_dir}/${target}_autogen/mocs_compilation.cpp)
      set_source_files_properties(${mocs} TARGET_DIRECTORY ${target} PROPERTIES GENERATED ON HEADER_FILE_ONLY ON)
    endif()
    file(MAKE_DIRECTORY ${unit_dir})
    set(units "")
    set(text "")
    set(in_unit 0)
    list(LENGTH files count)
    # As few units as the batch size allows, of even sizes: 70 sources are two units of
    # 35, not one of 64 and one of 6 that parses the same headers for little.
    math(EXPR unit_count "(${count} + ${batch} - 1) / ${batch}")
    math(EXPR batch "(${count} + ${unit_count} - 1) / ${unit_count}")
    foreach(file IN LISTS files)
      if(in_unit EQUAL 0)
        list(LENGTH units index)
        set(text "// Joined by cmake/Lorimel.cmake; sources are included relative to this file.\n")
      endif()
      file(RELATIVE_PATH relative ${unit_dir} ${file})
      string(APPEND text "#include \"${relative}\"\n")
      math(EXPR in_unit "${in_unit} + 1")
      math(EXPR count "${count} - 1")
      if(count EQUAL 0 AND mocs)
        file(RELATIVE_PATH relative ${unit_dir} ${mocs})
        string(APPEND text "#include \"${relative}\"\n")
      endif()
      if(in_unit EQUAL batch OR count EQUAL 0)
        lorimel_write_if_changed(${unit_dir}/unity_${index}.cpp "${text}")
        list(APPEND units ${unit_dir}/unity_${index}.cpp)
        set(in_unit 0)
      endif()
    endforeach()
    # Units that an earlier, larger list of files needed are no longer built.
    file(GLOB stale ${unit_dir}/unity_*.cpp)
    list(REMOVE_ITEM stale ${units})
    if(stale)
      file(REMOVE ${stale})
    endif()
    set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    set_source_files_properties(${units} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
    target_sources(${target} PRIVATE ${units})
  endforeach()
endfunction()

# Precompiled headers: standard and Qt headers only, never project headers. The
# widget layers share a second one with the Qt Widgets headers they all use, the test
# suites a third with GoogleTest's and Qt Test's as well.
set(LORIMEL_PCH_HEADERS
  <memory> <functional> <optional> <vector> <mutex> <algorithm>
  <QString> <QStringList> <QVariant> <QVariantMap> <QList> <QHash> <QSet> <QDateTime> <QUrl> <QByteArray> <QObject>
  <QTimer> <QDir> <QFile> <QFileInfo> <QCoreApplication> <QRegularExpression>)
set(LORIMEL_WIDGETS_PCH_HEADERS ${LORIMEL_PCH_HEADERS}
  <QWidget> <QLabel> <QPainter> <QBoxLayout> <QMouseEvent> <QPointer> <QColor> <QFont> <QImage>
  <QPixmap> <QPainterPath> <QApplication> <QScreen> <QAccessible> <QAction> <QMenu> <QPushButton> <QToolButton>
  <QCheckBox> <QLineEdit> <QScrollArea> <QScrollBar> <QVariantAnimation> <QGraphicsOpacityEffect>)
set(LORIMEL_TEST_PCH_HEADERS ${LORIMEL_WIDGETS_PCH_HEADERS}
  <gtest/gtest.h> <QTest> <QSignalSpy> <QTemporaryDir> <QProcess>)

include(${CMAKE_CURRENT_LIST_DIR}/LorimelClangPch.cmake)

function(lorimel_make_pch)
  if(TARGET lorimel_pch)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    lorimel_make_clang_pch(pch "${LORIMEL_PCH_HEADERS}" Qt6::Core)
    lorimel_make_clang_pch(widgets_pch "${LORIMEL_WIDGETS_PCH_HEADERS}" Qt6::Widgets)
    return()
  endif()
  add_library(lorimel_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(lorimel_pch PUBLIC Qt6::Core)
  target_precompile_headers(lorimel_pch PUBLIC ${LORIMEL_PCH_HEADERS})
  add_library(lorimel_widgets_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(lorimel_widgets_pch PUBLIC Qt6::Widgets)
  target_precompile_headers(lorimel_widgets_pch PUBLIC ${LORIMEL_WIDGETS_PCH_HEADERS})
  set_target_properties(lorimel_pch lorimel_widgets_pch PROPERTIES
    CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/cmake/pch-sum;${CMAKE_CXX_COMPILER_LAUNCHER}")
endfunction()

# The test suites' list; only a build with the suites has GoogleTest. Qt Test's headers
# read which Qt modules a unit links (QT_NETWORK_LIB brings its network types' printers),
# and g++ takes no precompiled header made with other such macros than the unit's: the
# list is made with the modules the suites link (LorimelTestSupport's libraries).
set(LORIMEL_TEST_PCH_LIBRARIES Qt6::Widgets Qt6::Network Qt6::DBus Qt6::Test GTest::gtest)
function(lorimel_make_test_pch)
  if(TARGET lorimel_test_pch)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    lorimel_make_clang_pch(test_pch "${LORIMEL_TEST_PCH_HEADERS}" ${LORIMEL_TEST_PCH_LIBRARIES})
    return()
  endif()
  add_library(lorimel_test_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(lorimel_test_pch PUBLIC ${LORIMEL_TEST_PCH_LIBRARIES})
  target_precompile_headers(lorimel_test_pch PUBLIC ${LORIMEL_TEST_PCH_HEADERS})
  set_target_properties(lorimel_test_pch PROPERTIES
    CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/cmake/pch-sum;${CMAKE_CXX_COMPILER_LAUNCHER}")
endfunction()

# The precompiled header and moc step a target needs: the widget header for targets
# that link Qt Widgets (WIDGETS true), the test suites' for TEST, AUTOMOC only where a
# file declares Q_OBJECT.
function(lorimel_target_setup name sources widgets)
  lorimel_make_pch()
  if(widgets STREQUAL "TEST")
    lorimel_make_test_pch()
    set(pch lorimel_test_pch)
  elseif(widgets)
    set(pch lorimel_widgets_pch)
  else()
    set(pch lorimel_pch)
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_link_libraries(${name} PRIVATE ${pch})
  else()
    target_precompile_headers(${name} REUSE_FROM ${pch})
  endif()
  set(uses_moc OFF)
  foreach(file IN LISTS sources)
    file(STRINGS ${file} qobject REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
    if(qobject)
      set(uses_moc ON)
      break()
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES AUTOMOC ${uses_moc})
  if(uses_moc)
    lorimel_rescan_moc_on_new_files(${name} "${sources}")
  endif()
  target_compile_options(${name} PRIVATE ${LORIMEL_WARNINGS})
endfunction()

# Globbed targets gain files between builds, and the moc step only runs again when a
# file it already read changes. When the list of files changes, its stamp is dropped
# so that the next build scans the new files too.
function(lorimel_rescan_moc_on_new_files name sources)
  string(REPLACE ";" "\n" listing "${sources}")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.sources)
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL "${listing}\n")
    file(WRITE ${list_file} "${listing}\n")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
  endif()
endfunction()

# lorimel_library(NAME DIRECTORY [EXCLUDE_FILES file...] [WIDGETS] DEPENDS targets...
#                 [PRIVATE_DEPENDS targets...])
# Builds every .cpp below DIRECTORY into one static library; a library's folder holds
# no other library. Headers are included by their path from the
# project root ("Platform/Foundation/Notifications.h"), but a library sees only its
# own headers and those of the libraries it depends on: each library publishes a
# folder of links to its headers, so an include that runs against the layer order
# does not compile.
function(lorimel_library name dir)
  cmake_parse_arguments(ARG "WIDGETS;MODULE" "" "EXCLUDE_FILES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  lorimel_glob(sources RECURSE ${dir}/*.cpp ${dir}/*.h)
  foreach(excluded IN LISTS ARG_EXCLUDE_FILES)
    list(REMOVE_ITEM sources ${dir}/${excluded})
  endforeach()
  if(NOT sources)
    return()
  endif()
  if(ARG_MODULE)
    # Loaded at run time by the program when first needed; it links only what it
    # names, and sees the headers of the libraries it depends on without linking them.
    add_library(${name} MODULE ${sources})
    set_target_properties(${name} PROPERTIES PREFIX "" UNITY_BUILD OFF AUTOMOC OFF)
    foreach(dependency IN LISTS ARG_DEPENDS)
      target_include_directories(${name} PRIVATE ${PROJECT_BINARY_DIR}/include/${dependency})
    endforeach()
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPENDS})
    target_compile_options(${name} PRIVATE ${LORIMEL_WARNINGS})
    set_property(GLOBAL APPEND PROPERTY LORIMEL_LIBRARIES ${name})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  set(published ${PROJECT_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${published})
  foreach(file IN LISTS sources)
    if(file MATCHES "\\.h$")
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${file})
      get_filename_component(folder ${published}/${relative} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${file} ${published}/${relative} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${name} PUBLIC ${published})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${LORIMEL_UNITY} UNITY_BUILD_BATCH_SIZE ${LORIMEL_UNITY_BATCH}
                                           LORIMEL_SOURCE_DIR ${dir})
  lorimel_target_setup(${name} "${sources}" ${ARG_WIDGETS})
  set_property(GLOBAL APPEND PROPERTY LORIMEL_LIBRARIES ${name})
endfunction()

# lorimel_test(NAME DIRECTORY LIBS targets... [WIDGETS] [SHARDS n])
# One test executable from every .cpp below DIRECTORY, linked with the libraries it
# tests (and what they depend on) and registered with ctest as one entry, or as n
# entries that each run one n-th of its tests (GoogleTest's sharding), side by side.
function(lorimel_test name dir)
  cmake_parse_arguments(ARG "WIDGETS" "SHARDS" "LIBS" ${ARGN})
  lorimel_glob(sources RECURSE ${dir}/*.cpp ${dir}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE LorimelTestSupport ${ARG_LIBS})
  # Every suite links GoogleTest, Qt Test and Qt Widgets (LorimelTestSupport).
  lorimel_target_setup(${name} "${sources}" TEST)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${LORIMEL_UNITY} UNITY_BUILD_BATCH_SIZE ${LORIMEL_UNITY_BATCH})
  # Each suite gets a session bus and a keyring of its own (tests/run-isolated).
  set(environment "QT_QPA_PLATFORM=offscreen;LORIMEL_RESOURCES_DIR=${PROJECT_SOURCE_DIR}/Resources")
  if(ARG_SHARDS)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}_${shard} COMMAND ${PROJECT_SOURCE_DIR}/tests/run-isolated $<TARGET_FILE:${name}>)
      set_tests_properties(${name}_${shard} PROPERTIES
        ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/run-isolated $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()

# Takes FILES (which a suite's folder holds, and other suites use too) out of SUITE's
# own sources and links SUITE with LIBRARY, which is built from them: compiled once.
function(lorimel_move_to_library suite library files)
  get_target_property(sources ${suite} SOURCES)
  list(REMOVE_ITEM sources ${files})
  set_target_properties(${suite} PROPERTIES SOURCES "${sources}")
  target_link_libraries(${suite} PRIVATE ${library})
endfunction()

# A program that loads the SIP agent's module exports the symbols of its own that the
# module binds to, and no others: a dynamic symbol table of every symbol the program
# has costs megabytes of its memory, paged in as the loader looks names up in it.
function(lorimel_exports_for_sip_agent name)
  add_dependencies(${name} LorimelSipAgentExports)
  target_link_options(${name} PRIVATE "LINKER:--dynamic-list=${LORIMEL_SIP_AGENT_EXPORTS}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${LORIMEL_SIP_AGENT_EXPORTS})
endfunction()

# The libraries whose source folder lies below DIRECTORY (a subsystem's libraries).
function(lorimel_libraries_below dir out)
  get_property(libraries GLOBAL PROPERTY LORIMEL_LIBRARIES)
  set(found "")
  foreach(library IN LISTS libraries)
    get_target_property(source_dir ${library} LORIMEL_SOURCE_DIR)
    if(source_dir STREQUAL dir OR source_dir MATCHES "^${dir}/")
      list(APPEND found ${library})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
