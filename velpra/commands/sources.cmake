list(APPEND VELPRA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/barcode_builders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/barcode_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/barcodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/send.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_builders.cpp)
