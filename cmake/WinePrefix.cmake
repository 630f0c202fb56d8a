# The Windows tests run under Wine in a prefix inside this build tree. It is created once,
# at build time, so that parallel tests never race to create it.
set(VELPRA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
add_custom_command(
  OUTPUT ${VELPRA_WINEPREFIX}/.velpra-ready
  COMMAND ${CMAKE_COMMAND} -E env VELPRA_WINEPREFIX=${VELPRA_WINEPREFIX}
          ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh --boot
  COMMAND ${CMAKE_COMMAND} -E touch ${VELPRA_WINEPREFIX}/.velpra-ready
  COMMENT "Creating the Wine prefix for the Windows tests")
add_custom_target(wineprefix ALL DEPENDS ${VELPRA_WINEPREFIX}/.velpra-ready)
