# xxHash (Debian: libxxhash-dev), used header-only with XXH_INLINE_ALL for the library's one
# name hash (vartab/name_hash.h): no library of it is linked, so it serves any target. For a
# cross build its header alone is copied into the build tree, since its directory (/usr/include)
# must not come onto a cross compiler's include path.
find_path(XXHASH_INCLUDE_DIR xxhash.h CMAKE_FIND_ROOT_PATH_BOTH)
if(NOT XXHASH_INCLUDE_DIR)
  message(FATAL_ERROR "xxHash not found. Run `bash .ci/setup` to install what the build needs "
                      "(on Debian: apt-get install libxxhash-dev).")
endif()
if(CMAKE_CROSSCOMPILING)
  file(COPY ${XXHASH_INCLUDE_DIR}/xxhash.h DESTINATION ${CMAKE_BINARY_DIR}/xxhash)
  set(XXHASH_INCLUDE_DIR ${CMAKE_BINARY_DIR}/xxhash)
endif()
