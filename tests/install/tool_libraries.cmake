# The installed vartab finds the libraries of the installed tree by itself (cmake -P): the
# diagnostic build by default, the production build with --production, and each by --library.
# A model that calls by a misspelt name tells which one ran: only the diagnostic build prints
# its line. On Windows the installed vartab.exe runs under EMULATOR.
#   PREFIX the installed tree; LIBDIR its library directory; TOOL bin/vartab[.exe];
#   MODEL the model (the test suite's mixer); WORK a directory of this test's own;
#   PRODUCTION, DIAGNOSTIC the two libraries relative to PREFIX.
cmake_minimum_required(VERSION 3.25)
unset(ENV{LD_LIBRARY_PATH})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(model_name ${MODEL} NAME)
file(COPY ${MODEL} DESTINATION ${WORK})
file(WRITE ${WORK}/block.json "{\"inlets\": {\"material\": 2}, \"values\": {\"F\": [1, 3]}}\n")
set(line "orcarutl: USRUTL_GET_REAL_PARAM('Fout', 1): no variable of that name")

foreach(choice default production diagnostic-file production-file)
  set(extra "")
  set(expect_line TRUE)
  if(choice STREQUAL "production")
    set(extra --production)
    set(expect_line FALSE)
  elseif(choice STREQUAL "diagnostic-file")
    set(extra --library ${PREFIX}/${DIAGNOSTIC})
  elseif(choice STREQUAL "production-file")
    set(extra --library ${PREFIX}/${PRODUCTION})
    set(expect_line FALSE)
  endif()
  execute_process(COMMAND ${EMULATOR} ${PREFIX}/${TOOL} run ${model_name} --block block.json
                          --config MIXCFG --routine MIXTYP ${extra}
                  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  string(FIND "${err}" "${line}" at)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "MIXTYP called 1 time"
     OR (expect_line AND at EQUAL -1) OR (NOT expect_line AND NOT err STREQUAL ""))
    message(FATAL_ERROR "vartab run (${choice}) gave ${rc}:\n${out}\n${err}")
  endif()
  message(STATUS "${choice}: as expected")
endforeach()
