# GoogleTest from the distribution's sources, built the same way for both targets.
enable_testing()
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Where every test binary writes its GoogleTest XML, so ./run test can count test cases.
set(VELPRA_RESULTS_DIR ${CMAKE_BINARY_DIR}/test-results)
file(MAKE_DIRECTORY ${VELPRA_RESULTS_DIR})

# The loopback net of this build's tests: a test that listens takes its addresses in
# 127.<group>.<net>.<host>, so the suites of the three builds can run at the same time
# (./run test runs both Windows suites at once): 1 native, 2 32-bit Windows, 3 64-bit Windows.
if(NOT WIN32)
  set(VELPRA_TEST_NET 1)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(VELPRA_TEST_NET 2)
else()
  set(VELPRA_TEST_NET 3)
endif()

# A test binary's TIMEOUT guards against a hang and is sized for the native and x86_64 runs.
# The 32-bit Windows suite may run through the i386 emulator (where the kernel refuses 32-bit
# programs) beside the x86_64 suite, and there a binary takes about five times as long
# (log_rotation_test: 56 s under 64-bit Wine, past its 300 s emulated beside the other
# suite). Its binaries' guards are four times longer; the script tests set their own, already
# sized for the emulator.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(VELPRA_GTEST_TIMEOUT_SCALE 4)
else()
  set(VELPRA_GTEST_TIMEOUT_SCALE 1)
endif()

# velpra_add_gtest(name SOURCES ... LIBS ... [ENV k=v ...] [TIMEOUT s])
# One CTest test per binary: under Wine each process start costs about a second, so
# running every case in its own process would make the Windows run crawl.
function(velpra_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  velpra_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main)
  # Under Wine the Linux root is drive Z:, and a path without a drive would be taken as
  # relative to the test's folder.
  set(results ${VELPRA_RESULTS_DIR}/${name}.xml)
  if(WIN32)
    set(results Z:${results})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_output=xml:${results}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${VELPRA_GTEST_TIMEOUT_SCALE}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_ENV)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
  velpra_under_wine(${name})
endfunction()

# A Windows test runs in the build's own Wine prefix, after the test that makes it.
function(velpra_under_wine name)
  if(WIN32)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "VELPRA_WINEPREFIX=${VELPRA_WINEPREFIX}")
    set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED wineprefix)
  endif()
endfunction()
