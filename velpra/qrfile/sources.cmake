list(APPEND VELPRA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/bmp_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qr_bmp_file.cpp)

# libqrencode: Debian's libqrencode-dev natively; for the Windows build it is cross-built
# from the Debian source package (cmake/DebianSourceDeps.cmake).
if(VELPRA_PLATFORM STREQUAL "win32")
  list(APPEND VELPRA_CORE_LIBS velpra_dep_qrencode)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VELPRA_LIBQRENCODE REQUIRED IMPORTED_TARGET libqrencode)
  list(APPEND VELPRA_CORE_LIBS PkgConfig::VELPRA_LIBQRENCODE)
endif()
