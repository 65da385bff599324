# orcarutl_glob(VAR patterns...): the sources matching the patterns, re-read at every build,
# so that a new file of a topic joins its target without editing this build. Platform files are
# taken on their platform only: *_windows.* on Windows, *_posix.* elsewhere.
function(orcarutl_glob var)
  set(patterns "")
  foreach(p IN LISTS ARGN)
    list(APPEND patterns "${PROJECT_SOURCE_DIR}/${p}")
  endforeach()
  file(GLOB files CONFIGURE_DEPENDS ${patterns})
  if(WIN32)
    list(FILTER files EXCLUDE REGEX "_posix\\.[^/]*$")
  else()
    list(FILTER files EXCLUDE REGEX "_windows\\.[^/]*$")
  endif()
  list(SORT files)
  set(${var} ${files} PARENT_SCOPE)
endfunction()
