# The Windows tests run under Wine in a prefix inside this build tree. The prefix is a test
# fixture, not a build product: building needs no Wine (some machines cannot run the 32-bit
# loader at all), and the tests that need the prefix wait for the one test that makes it,
# so parallel tests never race to create it.
set(VELPRA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)

# Linux tools (the virtual printer, its test peer, the native velpra command) are built by
# the native build only; the Windows tests start them from this tree under Wine, so build the
# native preset first.
set(VELPRA_NATIVE_BUILD_DIR ${PROJECT_SOURCE_DIR}/build/native CACHE PATH
    "native build tree whose Linux tools the Windows tests start under Wine")

# The loader cmake/wine-run.sh starts for this build's programs: 64-bit programs go to
# Wine's 64-bit loader directly (the `wine` script would start the 32-bit loader whenever it
# is installed, which some machines cannot run), 32-bit programs through the `wine` script.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  find_program(VELPRA_WINE64_LOADER wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  if(NOT VELPRA_WINE64_LOADER)
    find_program(VELPRA_WINE64_LOADER wine64)
  endif()
  if(NOT VELPRA_WINE64_LOADER)
    # Not needed to build; the tests will say that the loader is missing.
    set(VELPRA_WINE64_LOADER /usr/lib/wine/wine64)
  endif()
  set(loader ${VELPRA_WINE64_LOADER})
else()
  set(loader wine)
endif()
file(WRITE ${CMAKE_BINARY_DIR}/wine-loader "${loader}\n")

# velpra_wine_prefix(FIXTURE PREFIX [KEEP_SERVER] [COMMAND ...]): a test that boots PREFIX
# (once; a ready prefix is reused) and then runs the optional set-up COMMAND in it. Tests
# that run in the prefix name FIXTURE in their FIXTURES_REQUIRED. KEEP_SERVER keeps one Wine
# server for the prefix from the set-up until a clean-up test after the last such test.
function(velpra_wine_prefix fixture prefix)
  cmake_parse_arguments(P "KEEP_SERVER" "" "COMMAND" ${ARGN})
  set(run "VELPRA_WINEPREFIX='${prefix}' '${PROJECT_SOURCE_DIR}/cmake/wine-run.sh'")
  set(script "set -e; ${run} --boot")
  if(P_COMMAND)
    string(APPEND script "; ${P_COMMAND}")
  endif()
  if(P_KEEP_SERVER)
    string(APPEND script "; ${run} --serve")
    add_test(NAME ${fixture}_cleanup COMMAND sh -c "${run} --stop")
    set_tests_properties(${fixture}_cleanup PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 60 LABELS fixture)
  endif()
  add_test(NAME ${fixture}_setup COMMAND sh -c "${script}")
  # Labelled fixture: ./run test counts a set-up that fails, but not one that works.
  set_tests_properties(${fixture}_setup PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 300 LABELS fixture)
endfunction()

# The console tests' prefix keeps its server for the whole run. The dialog tests' prefix
# (tests/kestrin) does not: each dialog test stops its server to get a fresh desktop on its
# own display.
velpra_wine_prefix(wineprefix ${VELPRA_WINEPREFIX} KEEP_SERVER)
