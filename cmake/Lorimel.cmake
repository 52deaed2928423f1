# Shared build rules for the project's libraries, programs and test suites.

set(LORIMEL_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

# Precompiled headers: standard and Qt headers only, never project headers.
set(LORIMEL_PCH_HEADERS
  <memory> <functional> <optional> <vector> <mutex>
  <QString> <QStringList> <QVariant> <QVariantMap> <QList> <QHash> <QDateTime> <QUrl> <QByteArray> <QObject>)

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

# lorimel_library(NAME DIRECTORY [EXCLUDE dir...] DEPENDS targets...)
# Builds every .cpp below DIRECTORY into one static library; headers are found from
# the project root ("Platform/Foundation/Notifications.h") and from the directory itself.
function(lorimel_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${dir}/${excluded}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  lorimel_rescan_moc_on_new_files(${name} "${sources}")
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${dir})
  target_compile_options(${name} PRIVATE ${LORIMEL_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  if(NOT TARGET lorimel_pch)
    add_library(lorimel_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    target_link_libraries(lorimel_pch PUBLIC Qt6::Core)
    target_precompile_headers(lorimel_pch PUBLIC ${LORIMEL_PCH_HEADERS})
  endif()
  target_precompile_headers(${name} REUSE_FROM lorimel_pch)
endfunction()

# lorimel_test(NAME DIRECTORY LIBS targets...)
# One test executable per subsystem from every .cpp below DIRECTORY, run headless.
function(lorimel_test name dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  lorimel_rescan_moc_on_new_files(${name} "${sources}")
  target_compile_options(${name} PRIVATE ${LORIMEL_WARNINGS})
  target_link_libraries(${name} PRIVATE LorimelTestSupport ${ARG_LIBS})
  target_precompile_headers(${name} REUSE_FROM lorimel_pch)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LORIMEL_RESOURCES_DIR=${PROJECT_SOURCE_DIR}/Resources"
    TEST_PREFIX "${name}.")
endfunction()
