# The version orcarutl-configuration.cmake gives a configuration function (cmake -P with TOOL,
# EMULATOR, SCRIPT, WORK) is the one `vartab new` writes for the same table by itself, pinned to
# its value; it changes exactly when the rows change: not for comments, spacing, the header or
# the function's name; for a changed io, a changed name, a row moved.
cmake_minimum_required(VERSION 3.25)

function(version_of out name text)
  file(WRITE ${WORK}/table.csv "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DTOOL=${TOOL} "-DEMULATOR=${EMULATOR}"
                          -DTABLE=${WORK}/table.csv -DNAME=${name} -DOUTPUT=${WORK}/config.f
                          -DVERSION_INCLUDE=${WORK}/version.fi -P ${SCRIPT}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the script failed:\n${err}")
  endif()
  file(STRINGS ${WORK}/version.fi line REGEX "PARAMETER")
  string(REGEX REPLACE ".*= ([0-9]+)\\).*" "\\1" v "${line}")
  file(STRINGS ${WORK}/config.f data REGEX "DATA IVRSN/")
  if(NOT data MATCHES "/${v}/")
    message(FATAL_ERROR "the source holds ${data}, the include file ${v}")
  endif()
  # The tool alone, as an author runs it by hand.
  execute_process(COMMAND ${EMULATOR} ${TOOL} new ${WORK}/table.csv -o ${WORK}/by_hand.f
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  file(STRINGS ${WORK}/by_hand.f by_hand REGEX "DATA IVRSN/")
  if(NOT rc EQUAL 0 OR NOT by_hand STREQUAL data)
    message(FATAL_ERROR "vartab new wrote ${by_hand} (${rc} ${err}), the script ${data}")
  endif()
  set(${out} ${v} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK})
version_of(base USRCFG "name,type,dimension,depth,io\nV,Real,Scalar,0,Input Only\nC,Real,Components,0,Output Only\n")
version_of(same USRCFG "# reformatted\n\nV ,  Real , Scalar, 0, Input Only\n# a comment between rows\nC, Real, Components, 0, Output Only\n")
version_of(renamed OTHERF "V,Real,Scalar,0,Input Only\nC,Real,Components,0,Output Only\n")
version_of(io USRCFG "V,Real,Scalar,0,Input Only\nC,Real,Components,0,Both\n")
version_of(name USRCFG "W,Real,Scalar,0,Input Only\nC,Real,Components,0,Output Only\n")
version_of(moved USRCFG "C,Real,Components,0,Output Only\nV,Real,Scalar,0,Input Only\n")
# Sources written before carry this number: the definition stays the same on every platform.
if(NOT base EQUAL 2023980704)
  message(FATAL_ERROR "the version of the table is ${base}, not 2023980704")
endif()
if(NOT same EQUAL base OR NOT renamed EQUAL base)
  message(FATAL_ERROR "the layout is the same, the versions are not: ${base} ${same} ${renamed}")
endif()
foreach(v io name moved)
  if(${v} EQUAL base)
    message(FATAL_ERROR "the layout changed (${v}), the version did not: ${base}")
  endif()
endforeach()
message(STATUS "versions: ${base} (same layout), ${io} ${name} ${moved} (changed)")
