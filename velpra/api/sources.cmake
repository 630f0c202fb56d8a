list(APPEND VELPRA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/call_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/call_lock_${VELPRA_PLATFORM}.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_barcode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_compatibility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_port.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_print.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_qrfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_status.cpp)
