# The public interface is what the umbrella header ZELCore.h reaches: the
# headers it includes and, in turn, the headers those include. Everything else
# in Source/ is internal and is not installed. Include paths are written from
# the root of Source/, as the library writes them.
function(zelcore_public_headers source_dir out_var)
  set(found "")
  set(pending "ZELCore.h")
  while(pending)
    list(POP_FRONT pending header)
    # list(FIND), not IN_LIST: the install script runs without the project's policies.
    list(FIND found "${header}" seen)
    if(NOT seen EQUAL -1)
      continue()
    endif()
    if(NOT EXISTS "${source_dir}/${header}")
      message(FATAL_ERROR "The public interface includes \"${header}\", which is not in ${source_dir}.")
    endif()
    list(APPEND found "${header}")
    file(STRINGS "${source_dir}/${header}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      list(APPEND pending "${included}")
    endforeach()
  endwhile()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()
