# Strips an installed binary and keeps its debug information beside it (cmake -P, from the
# install script, with OBJCOPY, STRIP, FILE and DO_STRIP): FILE.debug holds the debug sections,
# and FILE, stripped, names FILE.debug in its .gnu_debuglink section, where debuggers look for
# it (beside the binary). `cmake --install --strip` (DO_STRIP) has stripped FILE already: there
# is no debug information left to keep, and nothing is done.
if(DO_STRIP)
  return()
endif()
foreach(step "${OBJCOPY};--only-keep-debug;${FILE};${FILE}.debug"
             "${STRIP};${FILE}"
             "${OBJCOPY};--add-gnu-debuglink=${FILE}.debug;${FILE}")
  execute_process(COMMAND ${step} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "splitting the debug information of ${FILE} failed:\n${err}")
  endif()
endforeach()
