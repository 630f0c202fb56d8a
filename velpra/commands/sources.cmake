list(APPEND VELPRA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/barcode_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pending_work.cpp
  ${CMAKE_CURRENT_LIST_DIR}/send.cpp)
