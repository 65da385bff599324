# Writes a configuration source from a TABLE file (cmake -P, at build time):
#   cmake -DTOOL=<vartab> -DTABLE=<table file> -DNAME=<function name> -DOUTPUT=<source.f>
#         -DVERSION_INCLUDE=<file.fi> -P orcarutl-configuration.cmake
#
# The version (IVRSN) is made from the rows alone: from the DATA IVARIABLES lines that `vartab
# new` writes for them. So it changes exactly when the layout changes (a row's name, type,
# dimension, depth or io, a row added, removed or moved), and not for comments, spacing, the
# header line or the function's name. VERSION_INCLUDE receives a Fortran include file with the
# version as the PARAMETER <NAME>_VERSION, for the model's USRUTL_SETCONFIG version check; the
# outputs are rewritten only when their text changes.
foreach(v TOOL TABLE NAME OUTPUT VERSION_INCLUDE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "orcarutl-configuration.cmake needs -D${v}=...")
  endif()
endforeach()

function(run_tool version output)
  execute_process(COMMAND ${TOOL} new ${TABLE} -o ${output} --name ${NAME}
                          --config-version ${version}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vartab new ${TABLE} failed:\n${err}")
  endif()
endfunction()

set(draft ${OUTPUT}.draft)
run_tool(1 ${draft})
file(STRINGS ${draft} lines)
file(REMOVE ${draft})
set(rows "")
set(in_rows FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^ +DATA IVARIABLES/")
    set(in_rows TRUE)
  elseif(line MATCHES "^ +DATA IVRSN/")
    set(in_rows FALSE)
  endif()
  if(in_rows)
    string(APPEND rows "${line}\n")
  endif()
endforeach()
string(SHA256 hash "${rows}")
string(SUBSTRING ${hash} 0 7 hex)
math(EXPR version "0x${hex} + 1") # 1 .. 2^28: never 0, which asks for no version check

set(fresh ${OUTPUT}.fresh)
run_tool(${version} ${fresh})
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${fresh} ${OUTPUT})
file(REMOVE ${fresh})
string(TOUPPER "${NAME}_VERSION" parameter)
file(WRITE ${VERSION_INCLUDE}.fresh
     "! The version of ${NAME}, made from its rows.\n"
     "      INTEGER ${parameter}\n      PARAMETER (${parameter} = ${version})\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VERSION_INCLUDE}.fresh
                        ${VERSION_INCLUDE})
file(REMOVE ${VERSION_INCLUDE}.fresh)
