# Compiles through ccache when the machine has it (./run installs it). The cache lies outside
# the clone (ccache's own folder in the user's home), so a fresh clone, as CI takes one each
# run, compiles only what differs from the last build on this machine. For one clone's
# objects to serve another at a different path, paths inside the tree are hashed relative to
# it (CCACHE_BASEDIR) and the working folder is left out of the hash (CCACHE_NOHASHDIR); the
# debug information then names files relative to the tree too, instead of the path of
# whichever clone compiled them first. VELPRA_CCACHE=OFF builds without it.
option(VELPRA_CCACHE "Compile through ccache when it is installed" ON)
if(VELPRA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(VELPRA_CCACHE_PROGRAM ccache)
  if(VELPRA_CCACHE_PROGRAM)
    set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
                 ${VELPRA_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.>)
  endif()
endif()
