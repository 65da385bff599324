# Renames the Fortran names of compiled objects as a Fortran compiler that names routines in
# upper case without an underscore would have named them: gfortran's "usrutl_getint_" becomes
# "USRUTL_GETINT", "blkmod_" becomes "BLKMOD" (cmake -P, with NM, OBJCOPY, OUT_DIR and OBJECTS,
# a list of object files; "x.f.o" goes to OUT_DIR as "x.f.obj", whatever the object ending).
file(MAKE_DIRECTORY ${OUT_DIR})
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${NM} ${object} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} ${object} failed")
  endif()
  string(REGEX MATCHALL "[ \t][UTDB] [a-z][a-z0-9_]*_\n" names "${listing}")
  set(map "")
  foreach(entry IN LISTS names)
    string(REGEX REPLACE "^[ \t][UTDB] ([a-z][a-z0-9_]*)_\n$" "\\1" base "${entry}")
    string(TOUPPER "${base}" upper)
    string(APPEND map "${base}_ ${upper}\n")
  endforeach()
  get_filename_component(file ${object} NAME)
  string(REGEX REPLACE "\\.[^.]*$" "" stem "${file}")
  file(WRITE ${OUT_DIR}/${stem}.map "${map}")
  execute_process(COMMAND ${OBJCOPY} --redefine-syms=${OUT_DIR}/${stem}.map ${object}
                          ${OUT_DIR}/${stem}.obj RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJCOPY} ${object} failed")
  endif()
endforeach()
