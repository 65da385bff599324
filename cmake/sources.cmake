# orcarutl_glob(VAR patterns...): the sources matching the patterns, re-read at every build,
# so that a new file of a topic joins its target without editing this build. Platform files are
# taken on their platform only: *_windows.* on Windows, *_posix.* elsewhere. This is the one
# place where the build chooses files by platform.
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

# The system libraries a platform piece's file of this platform needs beyond the compiler's
# defaults.
if(WIN32)
  set(ORCARUTL_PLATFORM_LIBRARIES_random bcrypt) # BCryptGenRandom
  set(ORCARUTL_PLATFORM_LIBRARIES_sockets ws2_32) # setsockopt
else()
  set(ORCARUTL_PLATFORM_LIBRARIES_shared_library ${CMAKE_DL_LIBS}) # dlopen
endif()

# orcarutl_platform(VAR pieces...): the sources of pieces of the platform layer (platform/<piece>.h)
# for the target being built: the piece's file of this platform (<piece>_posix.cpp or
# <piece>_windows.cpp) and its platform-neutral part (<piece>.cpp) where it has one; and in
# VAR_LIBRARIES the system libraries those files need, for the target to link. Each target
# names the pieces it uses and compiles them with its own flags, so the pieces the library uses
# are library code.
function(orcarutl_platform var)
  set(patterns "")
  set(libraries "")
  foreach(piece IN LISTS ARGN)
    list(APPEND patterns platform/${piece}.cpp platform/${piece}_posix.cpp
                platform/${piece}_windows.cpp)
    list(APPEND libraries ${ORCARUTL_PLATFORM_LIBRARIES_${piece}})
  endforeach()
  orcarutl_glob(files ${patterns})
  set(${var} ${files} PARENT_SCOPE)
  set(${var}_LIBRARIES ${libraries} PARENT_SCOPE)
endfunction()
