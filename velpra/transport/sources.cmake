# Each transport's algorithm is portable and shared by both builds; beneath it, one seam
# file per platform (unit tests link the scripted fakes of tests/support/transport instead).
list(APPEND VELPRA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ethernet_port.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipv4_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/receive_pause_${VELPRA_PLATFORM}.cpp
  ${CMAKE_CURRENT_LIST_DIR}/serial_port.cpp
  ${CMAKE_CURRENT_LIST_DIR}/usb_port.cpp)
list(APPEND VELPRA_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/net_${VELPRA_PLATFORM}.cpp
  ${CMAKE_CURRENT_LIST_DIR}/serial_${VELPRA_PLATFORM}.cpp
  ${CMAKE_CURRENT_LIST_DIR}/usb_${VELPRA_PLATFORM}.cpp)
# Null seams: no serial port and no USB printer at all, for a program that embeds the engine
# without any device (the command-line tool's preview, which supplies its own network seam).
list(APPEND VELPRA_NULL_SEAM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/serial_null.cpp
  ${CMAKE_CURRENT_LIST_DIR}/usb_null.cpp)
if(WIN32)
  list(APPEND VELPRA_PLATFORM_LIBS ws2_32 setupapi)
endif()
