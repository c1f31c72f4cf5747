# GoogleTest: Debian's packaged library on Linux; on Windows built from the source that
# Debian ships in /usr/src/googletest, and run under wine.
if(WIN32)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Newer GoogleTest sources define these aliases themselves.
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# The checkout as the tests see it: relative to the build folder, as every path the build
# hands to a test (support/BuildPaths.h), so no compiled test holds the checkout's folder.
file(RELATIVE_PATH VARNOX_SOURCE_FROM_BUILD ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})

# varnox_add_gtest(target SOURCES... [LIBS ...] [LABELS ...])
# Linux: every test case is its own CTest test. Windows: the whole executable is one
# CTest test run under wine (listing the cases would start wine once per discovery).
function(varnox_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  # One translation unit per test executable: the GoogleTest headers are parsed once,
  # not once per file, which is most of a test file's compile time. In every build, the
  # file-by-file asan build too: compiled one by one the test programs cost the asan build
  # some 530 s more compile time (docs/benchmarks.md), for faults (a test source leaning on
  # the include of the file before it) that show at once when the unity grouping changes.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  varnox_warnings(${target})
  if(WIN32)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES LABELS "${ARG_LABELS}")
  else()
    # A case that skips itself (a tool it needs is missing) shows as skipped, not passed.
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${ARG_LABELS}" SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
endfunction()
