# Shared build rules for the project's libraries, programs and test suites.

set(LORIMEL_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

# Unity builds join a library's sources into a few translation units; turn them off
# (-DLORIMEL_UNITY=OFF, or LORIMEL_UNITY=0 scripts/build) to check that every file
# includes what it uses.
option(LORIMEL_UNITY "Build each library from a few joined translation units" ON)
set(LORIMEL_UNITY_BATCH 16 CACHE STRING "Sources joined into one unity translation unit")

# Precompiled headers: standard and Qt headers only, never project headers. The
# widget layers share a second one with the Qt Widgets headers they all use.
set(LORIMEL_PCH_HEADERS
  <memory> <functional> <optional> <vector> <mutex>
  <QString> <QStringList> <QVariant> <QVariantMap> <QList> <QHash> <QDateTime> <QUrl> <QByteArray> <QObject>)
set(LORIMEL_WIDGETS_PCH_HEADERS ${LORIMEL_PCH_HEADERS}
  <QWidget> <QLabel> <QPainter> <QBoxLayout> <QMouseEvent> <QPointer> <QTimer> <QColor> <QFont> <QImage>)

function(lorimel_make_pch)
  if(TARGET lorimel_pch)
    return()
  endif()
  add_library(lorimel_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(lorimel_pch PUBLIC Qt6::Core)
  target_precompile_headers(lorimel_pch PUBLIC ${LORIMEL_PCH_HEADERS})
  add_library(lorimel_widgets_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(lorimel_widgets_pch PUBLIC Qt6::Widgets)
  target_precompile_headers(lorimel_widgets_pch PUBLIC ${LORIMEL_WIDGETS_PCH_HEADERS})
endfunction()

# The precompiled header and moc step a target needs: the widget header for targets
# that link Qt Widgets, AUTOMOC only where a file declares Q_OBJECT.
function(lorimel_target_setup name sources widgets)
  lorimel_make_pch()
  if(widgets)
    target_precompile_headers(${name} REUSE_FROM lorimel_widgets_pch)
  else()
    target_precompile_headers(${name} REUSE_FROM lorimel_pch)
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
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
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
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE LorimelTestSupport ${ARG_LIBS})
  lorimel_target_setup(${name} "${sources}" ${ARG_WIDGETS})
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
