list(APPEND VELPRA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tag_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interpret_tags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_tagged_text.cpp)

