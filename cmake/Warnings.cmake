# High warning levels, treated as errors, for our own targets only (third-party code
# such as GoogleTest keeps its own flags).
set(VELPRA_WARNINGS
  -Wall -Wextra -Wpedantic -Werror
  -Wshadow -Wconversion -Wsign-conversion -Wformat=2 -Wcast-qual
  -Wnull-dereference -Wdouble-promotion -Wundef)

function(velpra_warnings target)
  target_compile_options(${target} PRIVATE ${VELPRA_WARNINGS})
  if(VELPRA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
