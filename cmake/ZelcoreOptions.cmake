# Compiler flags shared by every target of the tree.
add_library(zelcore_warnings INTERFACE)
target_compile_options(zelcore_warnings INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(ZELCORE_WERROR)
  target_compile_options(zelcore_warnings INTERFACE -Werror)
endif()

if(ZELCORE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ZELCORE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZELCORE_FUZZ needs clang (configure with CXX=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
