list(APPEND VELPRA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tag_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interpret_tags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_tagged_text.cpp)

# The interpreter under libFuzzer, when the compiler can build it (fuzz/tags_interpret_fuzz.cpp):
# the whole library compiled a second time with the fuzzer's coverage and the sanitizers.
# Deferred to the end of velpra/CMakeLists.txt, once every subsystem has listed its sources
# and libraries, whose imported targets are visible only in that folder.
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  function(velpra_add_tags_fuzz)
    add_executable(tags_fuzz ${PROJECT_SOURCE_DIR}/fuzz/tags_interpret_fuzz.cpp ${VELPRA_CORE_SOURCES}
                             ${VELPRA_PLATFORM_SOURCES} ${VELPRA_CLOCK_SOURCES})
    target_include_directories(tags_fuzz PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
    target_compile_definitions(tags_fuzz PRIVATE VELPRA_BUILDING)
    target_compile_options(tags_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(tags_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(tags_fuzz PRIVATE ${VELPRA_CORE_LIBS} ${VELPRA_PLATFORM_LIBS})
    velpra_warnings(tags_fuzz)
  endfunction()
  cmake_language(DEFER CALL velpra_add_tags_fuzz)
endif()
