# orcarutl_glob(VAR patterns...): the sources matching the patterns, re-read at every build,
# so that a new file of a topic joins its target without editing this build.
function(orcarutl_glob var)
  set(patterns "")
  foreach(p IN LISTS ARGN)
    list(APPEND patterns "${PROJECT_SOURCE_DIR}/${p}")
  endforeach()
  file(GLOB files CONFIGURE_DEPENDS ${patterns})
  list(SORT files)
  set(${var} ${files} PARENT_SCOPE)
endfunction()
