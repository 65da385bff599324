# orcarutl.def from the export list the linker wrote (cmake -P with EXPORTS, DEF, DLL): the
# LIBRARY line that names the DLL, then the linker's EXPORTS section as it is.
file(READ ${EXPORTS} exports)
if(NOT exports MATCHES "^EXPORTS\n" OR NOT exports MATCHES "\n +USRUTL_CUSRUTL @[0-9]+ DATA\n")
  message(FATAL_ERROR "${EXPORTS}: not the export list of orcarutl.dll:\n${exports}")
endif()
file(WRITE ${DEF}.fresh "LIBRARY \"${DLL}\"\n${exports}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${DEF}.fresh ${DEF})
file(REMOVE ${DEF}.fresh)
