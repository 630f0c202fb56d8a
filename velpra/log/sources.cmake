list(APPEND VELPRA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/day_archive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hex_dump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_separator_${VELPRA_PLATFORM}.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rotation.cpp
  # The switch, the log's files and the file seam of the ZIP writer are real on both
  # builds: the tests read the actual registry (Wine) or environment, write actual files
  # and archives, and put a journal in front of the log's files where they need one.
  ${CMAKE_CURRENT_LIST_DIR}/log_files_${VELPRA_PLATFORM}.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rotation_switch_${VELPRA_PLATFORM}.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_file_source_${VELPRA_PLATFORM}.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_writer.cpp)
# The real clock stands apart from the other seams, so tests that use the real devices can
# still pin the date.
list(APPEND VELPRA_CLOCK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/clock_system_${VELPRA_PLATFORM}.cpp)

# The ZIP writer is libzip: Debian's libzip-dev natively; for the Windows build it is
# cross-built from the Debian source package (cmake/DebianSourceDeps.cmake).
if(VELPRA_PLATFORM STREQUAL "win32")
  list(APPEND VELPRA_CORE_LIBS velpra_dep_zip advapi32)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VELPRA_LIBZIP REQUIRED IMPORTED_TARGET libzip)
  list(APPEND VELPRA_CORE_LIBS PkgConfig::VELPRA_LIBZIP)
endif()
