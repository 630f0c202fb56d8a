list(APPEND VELPRA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dispatch_pending.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_logs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/teardown_pending.cpp)
