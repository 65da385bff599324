# Writes a configuration source from a TABLE file (cmake -P, at build time):
#   cmake -DTOOL=<vartab> [-DEMULATOR=<runner>] -DTABLE=<table file> -DNAME=<function name>
#         -DOUTPUT=<source.f> -DVERSION_INCLUDE=<file.fi> -P orcarutl-configuration.cmake
#
# `vartab new` writes the source with the version (IVRSN) it makes from the rows alone, so the
# version is the one `vartab new` gives the same table by hand: it changes exactly when the
# layout changes (a row's name, type, dimension, depth or io, a row added, removed or moved),
# and not for comments, spacing, the header line or the function's name. EMULATOR (a list: a
# program and its arguments) runs a tool built for another machine, as a cross build names it
# in CMAKE_CROSSCOMPILING_EMULATOR. VERSION_INCLUDE receives a Fortran include file with the
# version as the PARAMETER <NAME>_VERSION, for the model's USRUTL_SETCONFIG version check; the
# outputs are rewritten only when their text changes.
foreach(v TOOL TABLE NAME OUTPUT VERSION_INCLUDE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "orcarutl-configuration.cmake needs -D${v}=...")
  endif()
endforeach()

# The tool's output goes to a file, not to a pipe: the background programs that an emulator
# may start with its first program (wine's) keep what they inherit open, and a build that reads
# this script's output would wait for them.
get_filename_component(directory ${OUTPUT} DIRECTORY)
get_filename_component(version_directory ${VERSION_INCLUDE} DIRECTORY)
file(MAKE_DIRECTORY ${directory} ${version_directory})
set(fresh ${OUTPUT}.fresh)
execute_process(COMMAND ${EMULATOR} ${TOOL} new ${TABLE} -o ${fresh} --name ${NAME}
                RESULT_VARIABLE rc OUTPUT_FILE ${fresh}.out ERROR_FILE ${fresh}.err)
set(err "")
if(EXISTS ${fresh}.err)
  file(READ ${fresh}.err err)
endif()
file(REMOVE ${fresh}.out ${fresh}.err)
if(NOT rc EQUAL 0)
  file(REMOVE ${fresh})
  message(FATAL_ERROR "vartab new ${TABLE} failed (${rc}):\n${err}")
endif()
file(STRINGS ${fresh} line REGEX "^ +DATA IVRSN/-?[0-9]+/")
if(NOT line MATCHES "DATA IVRSN/(-?[0-9]+)/")
  file(REMOVE ${fresh})
  message(FATAL_ERROR "vartab new ${TABLE} wrote no DATA IVRSN line")
endif()
set(version ${CMAKE_MATCH_1})
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${fresh} ${OUTPUT})
file(REMOVE ${fresh})
string(TOUPPER "${NAME}_VERSION" parameter)
file(WRITE ${VERSION_INCLUDE}.fresh
     "! The version of ${NAME}, made from its rows.\n"
     "      INTEGER ${parameter}\n      PARAMETER (${parameter} = ${version})\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VERSION_INCLUDE}.fresh
                        ${VERSION_INCLUDE})
file(REMOVE ${VERSION_INCLUDE}.fresh)
