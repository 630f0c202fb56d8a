# What an integrator receives. Included once from the top-level CMakeLists.txt, after the
# library's own folder.
#
# Windows builds: the version resources of velpra.dll, velpra.exe and kestrin-mailsetup.exe,
# and beside the build the files that tools/dist/make-dist.sh packs: package/velpra.dll,
# package/velpra.exe, package/kestrin.exe, package/kestrin-mailsetup.exe and
# package/kestrin-setup.dll (the package's custom actions), the tested programs with their
# debug information taken out; velpra.dll.debug and the like (that information, which each
# stripped file names in its .gnu_debuglink section, so a crash address still resolves),
# package/velpra.def and package/libvelpra.dll.a (MinGW's import library, under the name its
# -lvelpra looks for).
#
# Native build: `cmake --install` puts the library, velpra.h, a CMake package
# (find_package(velpra) gives velpra::velpra) and velpra.pc in place; `cpack` makes a .deb
# from the same rules.
if(WIN32)
  configure_file(${PROJECT_SOURCE_DIR}/velpra/api/velpra.rc.in ${CMAKE_BINARY_DIR}/velpra.rc @ONLY)
  target_sources(velpra PRIVATE ${CMAKE_BINARY_DIR}/velpra.rc)
  # The two programs without resources of their own get a version resource too: Windows
  # Installer treats a file without one as the user's and keeps it in place of the package's.
  foreach(program velpra_cli:velpra:Velpra:Velpra\ -\ receipt\ printer\ tool
                  kestrin-mailsetup:kestrin-mailsetup:Kestrin:Kestrin\ -\ crash\ mail\ setup)
    string(REPLACE ":" ";" program "${program}")
    list(GET program 0 target)
    list(GET program 1 RC_NAME)
    list(GET program 2 RC_PRODUCT)
    list(GET program 3 RC_DESCRIPTION)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/program_version.rc.in ${CMAKE_BINARY_DIR}/${target}-version.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/${target}-version.rc)
  endforeach()

  set(VELPRA_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
  # Both steps run in the build folder: the debug link stores the file name only, and the
  # debugger and addr2line look for it beside the program they are given. --strip-all takes
  # the symbol table too: Wine's debug helper names no function from what --strip-debug
  # would keep, and the .debug file holds both.
  set(velpra_shipped)
  foreach(shipped velpra:velpra.dll velpra_cli:velpra.exe kestrin:kestrin.exe
                  kestrin-mailsetup:kestrin-mailsetup.exe kestrin-setup:kestrin-setup.dll)
    string(REPLACE ":" ";" shipped "${shipped}")
    list(GET shipped 0 target)
    list(GET shipped 1 file)
    add_custom_command(
      OUTPUT ${CMAKE_BINARY_DIR}/${file}.debug ${VELPRA_PACKAGE_DIR}/${file}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VELPRA_PACKAGE_DIR}
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${file}.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${file}.debug
              $<TARGET_FILE:${target}> ${VELPRA_PACKAGE_DIR}/${file}
      DEPENDS ${target} $<TARGET_FILE:${target}>
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      COMMENT "Splitting the debug information off ${file}")
    list(APPEND velpra_shipped ${CMAKE_BINARY_DIR}/${file}.debug ${VELPRA_PACKAGE_DIR}/${file})
  endforeach()
  # Both import libraries are written after every link of the DLL (velpra/CMakeLists.txt);
  # velpra.lib is shipped from the build folder itself.
  add_custom_command(
    OUTPUT ${VELPRA_PACKAGE_DIR}/libvelpra.dll.a
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/libvelpra.dll.a ${VELPRA_PACKAGE_DIR}/libvelpra.dll.a
    DEPENDS velpra $<TARGET_FILE:velpra>
    COMMENT "Copying the import library for MinGW")
  # The .def the DLL was linked with (the 32-bit one binds the names to decorated symbols,
  # the 64-bit one is derived from it), for clients that make their own import library.
  get_target_property(velpra_sources velpra SOURCES)
  list(FILTER velpra_sources INCLUDE REGEX "\\.def$")
  get_filename_component(velpra_def "${velpra_sources}" ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR}/velpra)
  add_custom_command(
    OUTPUT ${VELPRA_PACKAGE_DIR}/velpra.def
    COMMAND ${CMAKE_COMMAND} -E copy ${velpra_def} ${VELPRA_PACKAGE_DIR}/velpra.def
    DEPENDS ${velpra_def}
    COMMENT "Copying the export definitions")
  add_custom_target(velpra_package ALL DEPENDS
    ${velpra_shipped} ${VELPRA_PACKAGE_DIR}/libvelpra.dll.a ${VELPRA_PACKAGE_DIR}/velpra.def)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# An install needs only the library built, not every test and tool of the tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set_target_properties(velpra PROPERTIES PUBLIC_HEADER ${PROJECT_SOURCE_DIR}/include/velpra.h)
target_include_directories(velpra INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS velpra EXPORT velpraTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(velpra_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/velpra)
install(EXPORT velpraTargets NAMESPACE velpra:: DESTINATION ${velpra_cmake_dir})
file(WRITE ${CMAKE_BINARY_DIR}/velpraConfig.cmake
  "# find_package(velpra) gives the imported target velpra::velpra (library and velpra.h).\n"
  "include(\"\${CMAKE_CURRENT_LIST_DIR}/velpraTargets.cmake\")\n")
write_basic_package_version_file(${CMAKE_BINARY_DIR}/velpraConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/velpraConfig.cmake ${CMAKE_BINARY_DIR}/velpraConfigVersion.cmake
  DESTINATION ${velpra_cmake_dir})

# The pkg-config file finds its prefix from its own place, so the same file serves any
# --prefix and the .deb's /usr.
file(RELATIVE_PATH velpra_pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
file(WRITE ${CMAKE_BINARY_DIR}/velpra.pc
  "prefix=\${pcfiledir}/${velpra_pc_to_prefix}\n"
  "libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}\n"
  "includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}\n"
  "\n"
  "Name: velpra\n"
  "Description: Receipt-printer library (ESC/GS/DLE printers on serial, USB and TCP 9100)\n"
  "Version: ${PROJECT_VERSION}\n"
  "Libs: -L\${libdir} -lvelpra\n"
  "Cflags: -I\${includedir}\n")
install(FILES ${CMAKE_BINARY_DIR}/velpra.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velpra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velpra")
set(CPACK_PACKAGE_CONTACT "Velpra developers <velpra@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "receipt-printer library for point-of-sale clients")
set(CPACK_PACKAGE_DESCRIPTION "A flat C interface of 59 functions that drives one thermal receipt \
printer over a serial port, USB or TCP port 9100, with daily diagnostic logs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# The run-time dependencies (libqrencode, libzip, the C++ runtime) come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
