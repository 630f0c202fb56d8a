# The exported functions and their call frame: the library's face, kept apart from the
# engine below it so that a program can embed the engine without the export names.
list(APPEND VELPRA_API_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/call_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/call_lock_${VELPRA_PLATFORM}.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_barcode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_compatibility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_port.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_print.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_qrfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_status.cpp)
