# The Windows build's ZIP writer (libzip), QR Code encoder (libqrencode), what the virtual
# printer's drawing core needs for velpra.exe replay and preview (FreeType for the bitmap fonts,
# libpng for the pictures, which Kestrin's screenshot uses too, zint for bar codes and PDF417)
# and Kestrin's mail library (libcurl). Debian packages none of them for MinGW, so they are
# cross-built here, as static libraries, from the original tarballs of their Debian source
# packages: fetched with apt-get into the build tree and checked against the package index's
# sha256 by debian-source.sh. zlib for MinGW is packaged (libz-mingw-w64-dev). The targets
# velpra_dep_zip, velpra_dep_qrencode, velpra_dep_freetype, velpra_dep_png, velpra_dep_zint and
# velpra_dep_curl carry each library with its include folder, definitions and own
# dependencies, and each can be linked on its own.
#
# The native build uses the -dev packages instead (see velpra/log and velpra/qrfile).
if(NOT WIN32 OR NOT CMAKE_CROSSCOMPILING)
  return()
endif()

include(ExternalProject)
include(${CMAKE_CURRENT_LIST_DIR}/RebuildOnKeyChange.cmake)

set(VELPRA_DEBIAN_SOURCES ${CMAKE_BINARY_DIR}/debian-sources)
set(VELPRA_DEPS_PREFIX ${CMAKE_BINARY_DIR}/deps)

# Cross-building these libraries is most of a fresh build's time, and every clone of the
# tree (CI takes a new one each run) would build the same bytes again. So each finished
# library is kept outside the clone, in a folder named after everything that decides its
# bytes (see velpra_dependency_key), and a later configure that finds that folder complete
# links it instead of building it. An empty VELPRA_DEPS_CACHE keeps everything in the build
# tree, as before.
if(DEFINED ENV{VELPRA_DEPS_CACHE})
  set(velpra_default_deps_cache $ENV{VELPRA_DEPS_CACHE})
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(velpra_default_deps_cache $ENV{XDG_CACHE_HOME}/velpra-deps)
elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
  set(velpra_default_deps_cache $ENV{HOME}/.cache/velpra-deps)
else()
  set(velpra_default_deps_cache "")
endif()
set(VELPRA_DEPS_CACHE "${velpra_default_deps_cache}" CACHE PATH
    "Folder outside the tree where cross-built libraries are kept and shared between clones (empty: none)")

find_library(VELPRA_MINGW_ZLIB NAMES libz.a REQUIRED)
find_path(VELPRA_MINGW_ZLIB_INCLUDE zlib.h REQUIRED)

# velpra_debian_tarball(PACKAGE OUT_PATH OUT_SHA256)
function(velpra_debian_tarball package out_path out_sha256)
  execute_process(
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/debian-source.sh ${package} ${VELPRA_DEBIAN_SOURCES}/${package}
    OUTPUT_VARIABLE found RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Could not get the Debian source of ${package} (see the message above)")
  endif()
  separate_arguments(found UNIX_COMMAND "${found}")
  list(GET found 0 path)
  list(GET found 1 sha256)
  message(STATUS "Debian source of ${package}: ${path}")
  set(${out_path} ${path} PARENT_SCOPE)
  set(${out_sha256} ${sha256} PARENT_SCOPE)
endfunction()

# Arguments shared by both cross-builds: the project's own toolchain, static, release.
set(velpra_dep_args
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
  -DCMAKE_INSTALL_LIBDIR=lib
  -DCMAKE_INSTALL_INCLUDEDIR=include
  -DBUILD_SHARED_LIBS=OFF)

# One library from Debian source: velpra_debian_dependency(TARGET PACKAGE LIBRARY ... ARGS ...)
function(velpra_debian_dependency target package library)
  cmake_parse_arguments(D "" "" "ARGS;DEFINITIONS;LINK;PATCH_COMMAND;BUILD_COMMAND;INSTALL_COMMAND" ${ARGN})
  # Steps a package replaces with its own (e.g. building one target of several).
  set(steps)
  foreach(step PATCH_COMMAND BUILD_COMMAND INSTALL_COMMAND)
    if(D_${step})
      list(APPEND steps ${step} ${D_${step}})
    endif()
  endforeach()
  velpra_debian_tarball(${package} tarball sha256)
  set(archive_name ${CMAKE_STATIC_LIBRARY_PREFIX}${library}${CMAKE_STATIC_LIBRARY_SUFFIX})
  set(unpacked ${CMAKE_BINARY_DIR}/deps-build/${package}/src/${target}_build)
  velpra_dependency_key(key ${package} ${sha256} ${library} ${D_ARGS} ${steps})
  set(entry "")
  if(VELPRA_DEPS_CACHE)
    set(entry ${VELPRA_DEPS_CACHE}/${package}-${key})
  endif()
  if(entry AND EXISTS ${entry}/complete)
    # Built before, by this clone or another: link the kept copy. Its unpacked source stands
    # where the build would have left it, for the licence texts the packaging copies out.
    set(prefix ${entry}/install)
    if(NOT EXISTS ${unpacked})
      get_filename_component(parent ${unpacked} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${entry}/source ${unpacked} SYMBOLIC)
    endif()
    message(STATUS "${package}: the copy built earlier, ${entry}")
    velpra_dependency_target(${target} ${prefix} ${prefix}/lib/${archive_name} "${D_LINK}" "${D_DEFINITIONS}")
    set(${target}_PREFIX ${prefix} PARENT_SCOPE)
    return()
  endif()
  set(prefix ${VELPRA_DEPS_PREFIX}/${package})
  set(archive ${prefix}/lib/${archive_name})
  ExternalProject_Add(${target}_build
    URL ${tarball}
    URL_HASH SHA256=${sha256}
    DOWNLOAD_EXTRACT_TIMESTAMP TRUE
    PREFIX ${CMAKE_BINARY_DIR}/deps-build/${package}
    INSTALL_DIR ${prefix}
    CMAKE_ARGS ${velpra_dep_args} ${D_ARGS}
    ${steps}
    BUILD_BYPRODUCTS ${archive}
    LOG_DOWNLOAD TRUE LOG_CONFIGURE TRUE LOG_BUILD TRUE LOG_INSTALL TRUE LOG_OUTPUT_ON_FAILURE TRUE)
  # Without this, a tree that built the library before a patch or toolchain change would keep
  # the old build, and its keep step would file it under the new key for every other clone.
  velpra_rebuild_when_key_changes(${target}_build ${CMAKE_BINARY_DIR}/deps-build/${package}-key.txt ${key})
  if(entry)
    # Once installed, the library and its unpacked source are copied into the shared folder.
    ExternalProject_Add_Step(${target}_build keep
      COMMAND ${CMAKE_COMMAND} -DSOURCE=<SOURCE_DIR> -DINSTALL=<INSTALL_DIR> -DENTRY=${entry}
              -P ${PROJECT_SOURCE_DIR}/cmake/keep-dependency.cmake
      DEPENDEES install)
  endif()
  velpra_dependency_target(${target} ${prefix} ${archive} "${D_LINK}" "${D_DEFINITIONS}")
  add_dependencies(${target} ${target}_build)
  set(${target}_PREFIX ${prefix} PARENT_SCOPE)
endfunction()

# The interface target a library is linked through, wherever its files are.
function(velpra_dependency_target target prefix archive link definitions)
  # The include folder must exist when the build files are generated.
  file(MAKE_DIRECTORY ${prefix}/include)
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${prefix}/include)
  target_link_libraries(${target} INTERFACE ${archive} ${link})
  target_compile_definitions(${target} INTERFACE ${definitions})
endfunction()

# velpra_dependency_key(OUT PACKAGE SHA256 LIBRARY ARGS...): a name for one build of a library
# that changes whenever its bytes could: the source tarball, the arguments and steps given
# here (this file, the patch files, the toolchain files, each by content, not by where the
# clone lies), the compilers' versions, MinGW's zlib and CMake's own version.
function(velpra_dependency_key out)
  string(REPLACE "${PROJECT_SOURCE_DIR}" "<source>" args "${ARGN};${velpra_dep_args}")
  string(REPLACE "${CMAKE_BINARY_DIR}" "<build>" args "${args}")
  set(text "velpra-deps-1;${args};${CMAKE_VERSION};${CMAKE_C_COMPILER};${CMAKE_C_COMPILER_VERSION};${CMAKE_CXX_COMPILER_VERSION}")
  foreach(file ${CMAKE_CURRENT_FUNCTION_LIST_FILE} ${PROJECT_SOURCE_DIR}/cmake/RebuildOnKeyChange.cmake
               ${CMAKE_TOOLCHAIN_FILE}
               ${PROJECT_SOURCE_DIR}/cmake/mingw-common.cmake ${PROJECT_SOURCE_DIR}/cmake/freetype-modules.h
               ${PROJECT_SOURCE_DIR}/cmake/curl-smtp-quit.cmake ${VELPRA_MINGW_ZLIB})
    file(SHA256 ${file} digest)
    string(APPEND text ";${digest}")
  endforeach()
  string(SHA256 digest "${text}")
  string(SUBSTRING ${digest} 0 16 digest)
  set(${out} ${digest} PARENT_SCOPE)
endfunction()

velpra_debian_dependency(velpra_dep_zip libzip zip
  ARGS
    -DZLIB_LIBRARY=${VELPRA_MINGW_ZLIB} -DZLIB_INCLUDE_DIR=${VELPRA_MINGW_ZLIB_INCLUDE}
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF
    -DENABLE_WINDOWS_CRYPTO=OFF
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  DEFINITIONS ZIP_STATIC
  LINK ${VELPRA_MINGW_ZLIB} advapi32)

# Without its thread library: it would only lock its own tables, which the library's call
# lock already keeps to one caller, and a lock of that library makes it keep a record of the
# calling thread that an unload of velpra.dll does not give back.
velpra_debian_dependency(velpra_dep_qrencode qrencode qrencode
  ARGS -DWITH_TOOLS=OFF -DWITH_TESTS=OFF -DWITHOUT_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON)

# FreeType reads only the three gzip-compressed PCF bitmap faces of the virtual printer, so its
# module list is cut down to the PCF driver (a bitmap face needs no rasteriser) and every
# optional library but zlib is left out.
velpra_debian_dependency(velpra_dep_freetype freetype freetype
  ARGS
    -DZLIB_LIBRARY=${VELPRA_MINGW_ZLIB} -DZLIB_INCLUDE_DIR=${VELPRA_MINGW_ZLIB_INCLUDE}
    -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON
    -DFT_DISABLE_BROTLI=ON
  PATCH_COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/cmake/freetype-modules.h
                <SOURCE_DIR>/include/freetype/config/ftmodule.h
  LINK ${VELPRA_MINGW_ZLIB})
file(MAKE_DIRECTORY ${velpra_dep_freetype_PREFIX}/include/freetype2)
target_include_directories(velpra_dep_freetype SYSTEM INTERFACE ${velpra_dep_freetype_PREFIX}/include/freetype2)

velpra_debian_dependency(velpra_dep_png libpng1.6 png16
  ARGS
    -DZLIB_LIBRARY=${VELPRA_MINGW_ZLIB} -DZLIB_INCLUDE_DIR=${VELPRA_MINGW_ZLIB_INCLUDE}
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF
  LINK ${VELPRA_MINGW_ZLIB})

# Only the encoder is used (the module rows it returns); zint's own build always adds a DLL
# and its command-line program, so only the static library is built and copied out.
velpra_debian_dependency(velpra_dep_zint zint zint-static
  ARGS -DZINT_STATIC=ON -DZINT_USE_PNG=OFF -DZINT_USE_QT=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target zint-static
  INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory <INSTALL_DIR>/lib
          COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/backend/libzint-static.a <INSTALL_DIR>/lib/
          COMMAND ${CMAKE_COMMAND} -E copy <SOURCE_DIR>/backend/zint.h <INSTALL_DIR>/include/)

# libcurl for Kestrin's crash mail: SMTP only, over SChannel, Windows' own TLS, so that the
# program carries no TLS library and certificates are checked by the system's chain engine.
# Every other protocol and every optional dependency is left out: less code that a crash
# reporter drags along, no compression or IDN library to cross-build, no DLL beside Kestrin.
# Without proxy support the mail never follows an all_proxy variable, without netrc it
# never reads credentials from a file, and without the digest and NTLM mechanisms SASL
# offers the server only PLAIN and LOGIN, as the reporter always did.
velpra_debian_dependency(velpra_dep_curl curl curl
  ARGS
    -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_CURL_MANUAL=OFF -DBUILD_LIBCURL_DOCS=OFF
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_MBEDTLS=OFF -DCURL_USE_WOLFSSL=OFF
    -DCURL_USE_BEARSSL=OFF -DCURL_USE_NSS=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF
    -DCURL_USE_GSSAPI=OFF -DUSE_NGHTTP2=OFF -DUSE_NGTCP2=OFF -DUSE_QUICHE=OFF -DUSE_MSH3=OFF
    -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF
    -DCURL_USE_LIBPSL=OFF -DUSE_LIBRTMP=OFF -DENABLE_UNIX_SOCKETS=OFF
    -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DCURL_CA_FALLBACK=OFF
    -DHTTP_ONLY=OFF -DCURL_DISABLE_HTTP=ON -DCURL_DISABLE_FTP=ON -DCURL_DISABLE_FILE=ON
    -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DCURL_DISABLE_DICT=ON -DCURL_DISABLE_TELNET=ON
    -DCURL_DISABLE_TFTP=ON -DCURL_DISABLE_RTSP=ON -DCURL_DISABLE_POP3=ON -DCURL_DISABLE_IMAP=ON
    -DCURL_DISABLE_GOPHER=ON -DCURL_DISABLE_MQTT=ON -DCURL_DISABLE_SMB=ON
    -DCURL_DISABLE_PROXY=ON -DCURL_DISABLE_NETRC=ON -DCURL_DISABLE_COOKIES=ON
    -DCURL_DISABLE_HSTS=ON -DCURL_DISABLE_ALTSVC=ON -DCURL_DISABLE_DOH=ON
    -DCURL_DISABLE_CRYPTO_AUTH=ON -DCURL_DISABLE_NTLM=ON -DCURL_DISABLE_KERBEROS_AUTH=ON
    -DCURL_DISABLE_NEGOTIATE_AUTH=ON -DCURL_DISABLE_HTTP_AUTH=ON
    -DCURL_DISABLE_GETOPTIONS=ON -DCURL_DISABLE_PROGRESS_METER=ON -DCURL_DISABLE_SOCKETPAIR=ON
  # QUIT after a failed session too (see the script).
  PATCH_COMMAND ${CMAKE_COMMAND} -P ${PROJECT_SOURCE_DIR}/cmake/curl-smtp-quit.cmake
  DEFINITIONS CURL_STATICLIB
  # crypt32.dll is left to the program: Kestrin delay-loads it from the system folder.
  # secur32.dll is loaded by libcurl itself, from the system folder.
  LINK ws2_32 advapi32)
